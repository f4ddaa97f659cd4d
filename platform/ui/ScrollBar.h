#pragma once
#include "platform/ui/Control.h"

namespace fl {

// A scroll position from 0 to 1 with a handle that is `size` (0 to 1) of the bar long. Dragging
// centres the handle on the finger, along the width (or the height when vertical: 0 at the top).
// onValueChanged runs whenever the value changes, with the new value as a float.
class ScrollBar : public Control {
  public:
    float value = 0;
    float size = 0.2f;
    bool vertical = false;
    BindingList onValueChanged;

    void setValue(float v); // clamped to 0..1; notifies when it changed
    void setSize(float s) { size = s < 0 ? 0 : (s > 1 ? 1 : s); }

    static void describe(Schema<ScrollBar>& s);
};

} // namespace fl
