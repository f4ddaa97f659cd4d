/*
 * Keeps a number within two bounds and reports its changes. Changes of bounds and normalized input
 * all end in setValue, so constraining and notifying happen in one place.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace fl {

float Slider::constrain(float v) const {
    // The bounds may be reversed: with minValue 10 and maxValue 0, a normalized 0.25 gives 7.5.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    if (std::isnan(v)) return;
    v = constrain(v);
    if (v == value) return;
    value = v;
    fireAll(onValueChanged, OpArg(v));
}

void Slider::setMinValue(float m) {
    minValue = wholeNumbers ? std::round(m) : m;
    // Raising the minimum to 5 while value is 3 moves it to 5 and notifies.
    setValue(value);
}

void Slider::setMaxValue(float m) {
    maxValue = wholeNumbers ? std::round(m) : m;
    setValue(value);
}

float Slider::normalizedValue() const {
    // An empty range would otherwise divide by zero.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t)) return;
    setValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue));
}

void Slider::describe(Schema<Slider>& s) {
    describeControl(s);
    s.field("minValue", &Slider::minValue);
    s.field("maxValue", &Slider::maxValue);
    s.field("value", &Slider::value);
    s.field("wholeNumbers", &Slider::wholeNumbers);
    s.field("onValueChanged", &Slider::onValueChanged);
    s.op("setValue", &Slider::setValue);
}

} // namespace fl
