/*
 * Types a message on a label and takes it back, one whole character per step. Both directions walk
 * the same list of prefix lengths from prefixEnds(), forwards or backwards, each working on its
 * own copy of the message.
 */
#include "game/presentation/Typing.h"

#include "game/presentation/TextSteps.h"
#include "platform/ui/Label.h"

#include <vector>

namespace fl {
namespace {
// Where each prefix of `s` ends, from the empty one to the whole text.
std::vector<size_t> prefixEnds(const std::string& s) {
    // Byte offsets, not character counts: a one-byte letter followed by a two-byte one gives 0, 1,
    // 3.
    std::vector<size_t> ends{0};
    for (size_t at = 0; at < s.size();) {
        at += firstCharLength(std::string_view(s).substr(at));
        ends.push_back(at);
    }
    return ends;
}
} // namespace

void Typing::describe(Schema<Typing>& s) {
    s.field("message", &Typing::message)
        .field("startdelay", &Typing::startdelay)
        .field("typingDelay", &Typing::typingDelay);
    s.sequence("TypeIn", &Typing::TypeIn)
        .sequence("TypeOff", &Typing::TypeOff)
        .sequence("clearText", &Typing::clearText);
}

void Typing::onCreate() {
    textComp = object().find<Label>();
}

void Typing::Typer(std::string msg, float startTime) {
    message = std::move(msg);
    startdelay = startTime;
    startSequence("TypeIn", TypeIn());
}

Sequence Typing::TypeIn() {
    co_await seconds(startdelay);
    // Copied after the delay, so a message set during the wait is the one typed, and a change
    // while typing does not disturb the offsets.
    const std::string text = message;
    for (size_t end : prefixEnds(text)) {
        textComp->setText(text.substr(0, end));
        co_await seconds(typingDelay);
    }
}

Sequence Typing::TypeOff() {
    const std::string text = message;
    const std::vector<size_t> ends = prefixEnds(text);
    // Starts with the full text and ends at offset 0, which leaves the label empty.
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        textComp->setText(text.substr(0, *it));
        co_await seconds(typingDelay);
    }
}

Sequence Typing::clearText() {
    co_await seconds(7);
    object().get<Label>().setText("");
    stopSequence("clearText");
}

} // namespace fl
