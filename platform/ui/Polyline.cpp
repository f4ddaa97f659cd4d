/*
 * Declares the shared element fields, then the line's own; `points` is not among them.
 */
#include "platform/ui/Polyline.h"

namespace fl {

void Polyline::describe(Schema<Polyline>& s) {
    describeElement(s);
    s.field("width", &Polyline::width);
    s.field("color", &Polyline::color);
    s.field("filled", &Polyline::filled);
}

} // namespace fl
