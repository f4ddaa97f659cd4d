#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

class Label;

// Reveals the label's authored text one character every 0.03 s, from empty, each time its
// object is enabled.
class UiTextAnimatorScript : public Behaviour {
  public:
    Ref<Label> txt;
    std::string story;

    void onCreate() override;
    void onEnabled() override;

    void TextOff();
    Sequence PlayText();

    static void describe(Schema<UiTextAnimatorScript>& s);
};

} // namespace fl
