#pragma once
#include "platform/ui/Control.h"

namespace fl {

class UiSystem;

// A button: a press that begins and ends over it fires `onClick`, when it is interactable.
class Button final : public Control {
  public:
    BindingList onClick;

    // A finger that went down on it (while interactable) is still down.
    bool pressed() const { return pressCount_ > 0; }
    // Runs every binding of onClick in order, each inside the dispatch guard.
    void fireClick();

    static void describe(Schema<Button>& s);

  private:
    friend class UiSystem;
    int pressCount_ = 0;
};

} // namespace fl
