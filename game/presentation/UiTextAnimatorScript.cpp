/*
 * Saves the label's authored text on creation, then blanks the label and types the text back
 * whenever the object is enabled.
 */
#include "game/presentation/UiTextAnimatorScript.h"

#include "game/presentation/TextSteps.h"
#include "platform/ui/Label.h"

namespace fl {

void UiTextAnimatorScript::describe(Schema<UiTextAnimatorScript>& s) {
    s.op("TextOff", &UiTextAnimatorScript::TextOff)
        .sequence("PlayText", &UiTextAnimatorScript::PlayText);
}

void UiTextAnimatorScript::onCreate() {
    txt = object().find<Label>();
    // Must be taken before onEnabled() blanks the label, or there would be nothing left to reveal.
    story = txt->text;
}

void UiTextAnimatorScript::onEnabled() {
    txt->setText("");
    startSequence("PlayText", PlayText());
}

void UiTextAnimatorScript::TextOff() {
    object().setActive(false);
}

Sequence UiTextAnimatorScript::PlayText() {
    const std::string text = story;
    for (size_t at = 0; at < text.size();) {
        const size_t n = firstCharLength(std::string_view(text).substr(at));
        // Appends to what is shown, so it relies on the label having been emptied first.
        txt->text.append(text, at, n);
        at += n;
        co_await seconds(0.03f);
    }
}

} // namespace fl
