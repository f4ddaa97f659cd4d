/*
 * Describes a label's text, colour and size, with setText as a callable operation.
 */
#include "platform/ui/Label.h"

namespace fl {

void Label::describe(Schema<Label>& s) {
    describeElement(s);
    s.field("text", &Label::text);
    s.field("color", &Label::color);
    s.field("fontSize", &Label::fontSize);
    s.op("setText", &Label::setText);
}

} // namespace fl
