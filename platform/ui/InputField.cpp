/*
 * Keeps a typed string, cut on whole UTF-8 characters, in step with its label and listeners. Edits
 * by Backspace go through setText too, so one place applies the limit, updates the label and
 * notifies.
 */
#include "platform/ui/InputField.h"

namespace fl {

namespace {
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
// Byte length of the first `limit` UTF-8 characters of s.
size_t prefixBytes(const std::string& s, int limit) {
    int n = 0;
    // Stops at the first byte of the character past the limit: for "aéb" and limit 2 that is byte
    // 3.
    for (size_t i = 0; i < s.size(); ++i)
        if (!continuation(s[i]) && n++ == limit) return i;
    return s.size();
}
} // namespace

void InputField::setText(std::string t) {
    if (characterLimit > 0) t.resize(prefixBytes(t, characterLimit));
    // Compared after the cut, so typing into a full field notifies nobody.
    if (t == text) return;
    text = std::move(t);
    if (Label* l = textLabel.tryGet()) l->setText(text);
    fireAll(onValueChanged, OpArg(text));
}

void InputField::backspace() {
    if (text.empty()) return;
    // Steps back over continuation bytes, so both bytes of "é" go together.
    size_t end = text.size() - 1;
    while (end > 0 && continuation(text[end])) --end;
    setText(text.substr(0, end));
}

void InputField::endEdit() {
    if (!focused_) return;
    focused_ = false;
    fireAll(onEndEdit, OpArg(text));
}

void InputField::describe(Schema<InputField>& s) {
    describeControl(s);
    s.field("text", &InputField::text);
    s.field("characterLimit", &InputField::characterLimit);
    s.field("textLabel", &InputField::textLabel);
    s.field("onValueChanged", &InputField::onValueChanged);
    s.field("onEndEdit", &InputField::onEndEdit);
    s.op("setText", &InputField::setText);
}

} // namespace fl
