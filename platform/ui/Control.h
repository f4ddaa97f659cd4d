#pragma once
#include "platform/ui/UiElement.h"

namespace fl {

// An element the player works: a press on it, or on any element of its object's subtree, goes to
// it. A control that is not interactable still takes the press (nothing under it gets it) but
// does nothing with it.
class Control : public UiElement {
  public:
    bool interactable = true;

    // Interactable and enabled; whether its object is active is visible()'s business.
    bool isInteractable() const { return interactable && enabled; }
    void setInteractable(bool on) { interactable = on; }

  protected:
    // Fires each binding of `list` with `value`, by index and by copy: an operation may change
    // the list it was called from.
    static void fireAll(const BindingList& list, const OpArg& value = {}) {
        for (size_t i = 0; i < list.size(); ++i) {
            const Binding b = list[i];
            b.fire(value);
        }
    }
    template <class T> static void describeControl(Schema<T>& s) {
        describeElement(s);
        s.field("interactable", &Control::interactable);
    }
};

} // namespace fl
