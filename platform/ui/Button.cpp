#include "platform/ui/Button.h"

namespace fl {

void Button::fireClick() {
    // By index and by copy: an operation may change the list it was called from.
    for (size_t i = 0; i < onClick.size(); ++i) {
        Binding b = onClick[i];
        b.fire();
    }
}

void Button::describe(Schema<Button>& s) {
    describeControl(s);
    s.field("onClick", &Button::onClick);
}

} // namespace fl
