#pragma once
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Schema.h"
#include "platform/core/Subsystem.h"
#include "platform/core/World.h"
#include "platform/ui/Control.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiElement.h"

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

class Button;
class Input;
struct Touch;

// The interface's input side: turns the frame's touches into presses, clicks, drags and focus,
// and runs cross-fades. Add it to the world after Input, so that at step 1 it sees this frame's
// touches.
//
// Elements are stacked in drawing order: objects depth-first (roots in creation order, children
// over their parent, later siblings over earlier ones), components of one object in order. The
// topmost visible element that blocks input and contains a point takes a press there; the press
// goes to the nearest enabled control on its object or above it.
class UiSystem : public Subsystem {
  public:
    explicit UiSystem(World& world);

    // Step 1: presses begin on the element under the finger; a button clicks when the press ends
    // over it; sliders and scroll bars follow the finger that went down on them; the focused
    // input field takes the typed text.
    void pollInput(World&) override;
    // Step 6: cross-fades advance.
    void update(World&) override;

    // The topmost visible element that blocks input at `point`; nullptr when there is none.
    UiElement* hitTest(glm::vec2 point) const;
    // The control a press on `hit` goes to: the nearest enabled one on its object or a parent.
    static Control* controlFor(UiElement& hit);

    // Presses, as a play script does, the active button whose onClick calls `op` of a component
    // of class `className` (with argument `arg`, when one is given). On success a tap is injected
    // at the button's centre, so it clicks through the real path over the next two frames (down
    // at step 1 of the next frame, up and click at step 1 of the one after), and "" is returned.
    // Otherwise the reason it was refused, for the caller to log.
    std::string click(std::string_view className, std::string_view op, const OpArg& arg = {});

    InputField* focused() const { return focused_.tryGet(); }

    // Every visible element in drawing order (bottom first). `f` must not create, destroy,
    // activate or deactivate objects.
    template <class F> void forEachVisible(F&& f) const {
        for (const auto& o : world_.objects())
            if (!o->parent()) walk(*o, f);
    }

    // Used by UiElement::crossFadeAlpha.
    void startFade(UiElement& element, float alpha, float duration, bool realtime);

  private:
    struct Press {
        int touch;
        Ref<Control> control;
        bool holdsButton; // counted in the button's pressed()
    };
    struct Fade {
        Ref<UiElement> element;
        float from, to, duration, elapsed;
        bool realtime;
    };

    template <class F> static void walk(const SceneObject& o, F& f) {
        if (!o.activeInHierarchy() || o.destroying()) return;
        for (const auto& c : o.components())
            if (auto* e = dynamic_cast<UiElement*>(c.get()); e && e->enabled) f(*e);
        for (const SceneObject* child : o.children()) walk(*child, f);
    }

    void began(const Touch& t);
    void dragged(const Touch& t);
    void ended(const Touch& t, bool completed);
    void type(Input& in);
    void unfocus(bool notify);

    World& world_;
    std::vector<Press> presses_;
    std::vector<Fade> fades_;
    Ref<InputField> focused_;
};

} // namespace fl
