#pragma once
#include "platform/ui/Control.h"

namespace fl {

// A value between minValue and maxValue, dragged along the rect's width. onValueChanged runs
// whenever the value changes, whoever changes it (code, a tween, a drag), and never when it is
// set to the value it has; bindings without a fixed argument receive the new value as a float.
class Slider : public Control {
  public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    BindingList onValueChanged;

    // Clamped to the range (and rounded with wholeNumbers); notifies when it changed.
    void setValue(float v);
    // The value is clamped again to the new range, which notifies when that moves it.
    void setMinValue(float m);
    void setMaxValue(float m);
    float normalizedValue() const; // 0 at minValue, 1 at maxValue
    void setNormalizedValue(float t);

    static void describe(Schema<Slider>& s);

  private:
    float constrain(float v) const;
};

} // namespace fl
