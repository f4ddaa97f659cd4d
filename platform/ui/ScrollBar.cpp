/*
 * Holds a clamped scroll position and tells its listeners when it moves.
 */
#include "platform/ui/ScrollBar.h"

#include <algorithm>
#include <cmath>

namespace fl {

void ScrollBar::setValue(float v) {
    // std::clamp would let NaN through, and NaN never equals value, so every call would notify.
    if (std::isnan(v)) return;
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == value) return;
    value = v;
    fireAll(onValueChanged, OpArg(v));
}

void ScrollBar::describe(Schema<ScrollBar>& s) {
    describeControl(s);
    s.field("value", &ScrollBar::value);
    s.field("size", &ScrollBar::size);
    s.field("vertical", &ScrollBar::vertical);
    s.field("onValueChanged", &ScrollBar::onValueChanged);
    s.op("setValue", &ScrollBar::setValue);
}

} // namespace fl
