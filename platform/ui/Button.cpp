/*
 * Runs the click bindings through the control's shared firing loop and describes them.
 */
#include "platform/ui/Button.h"

namespace fl {

void Button::fireClick() {
    fireAll(onClick);
}

void Button::describe(Schema<Button>& s) {
    describeControl(s);
    s.field("onClick", &Button::onClick);
}

} // namespace fl
