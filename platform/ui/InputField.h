#pragma once
#include "platform/core/Ref.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

#include <string>

namespace fl {

class UiSystem;

// A line of typed text. A click focuses it; while focused, typed text is appended (Backspace
// takes the last character back) and Enter, or a press anywhere else, ends the edit. The text is
// mirrored into `textLabel` when one is set.
class InputField : public Control {
  public:
    std::string text;
    int characterLimit = 0; // characters (not bytes); 0: no limit
    Ref<Label> textLabel;
    BindingList onValueChanged; // receives the new text
    BindingList onEndEdit;      // receives the text when an edit ends

    // Cut to the limit; notifies when the text changed.
    void setText(std::string t);
    bool focused() const { return focused_; }

    static void describe(Schema<InputField>& s);

  private:
    friend class UiSystem;
    void backspace();
    void endEdit(); // unfocuses and notifies onEndEdit
    bool focused_ = false;
};

} // namespace fl
