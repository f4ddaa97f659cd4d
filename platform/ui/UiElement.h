#pragma once
#include "platform/core/Component.h"
#include "platform/core/Schema.h"

#include <glm/glm.hpp>

namespace fl {

// Anything of the interface that has a place on the screen. `rect` is x, y, width, height in
// pixels of the 1920x1080 reference frame (origin top left, y down). The object's transform
// places it further: its world position offsets the rect (moving a parent group moves its
// children with it) and its scale grows the rect about its centre.
class UiElement : public Component {
  public:
    // The reference frame everything is laid out in; a point outside it is off the screen.
    static constexpr glm::vec2 kCanvas{1920, 1080};

    glm::vec4 rect{0, 0, 0, 0};
    bool blocksInput = true; // takes presses, and so covers whatever lies under it
    bool enabled = true;     // a disabled element is neither drawn nor hit
    // A scroll view's viewport: the elements below its object are seen, and can be pressed,
    // only within its rect.
    bool masksChildren = false;
    // Nothing a player needs (a background, an ornament): it may lie under an advert, and the
    // layout check lets it.
    bool decoration = false;
    // Hidden under a veil (the pause menu, the loading screen) whenever the adverts of the pause
    // and of leaving are up: only the adverts shown while playing must leave it clear.
    bool coveredWhenPaused = false;

    // Where the element is on the screen now, transform included.
    glm::vec4 screenRect() const;
    glm::vec2 center() const;
    bool contains(glm::vec2 point) const;
    // Whether a finger can reach `point` of this element: on the canvas and inside the viewport
    // of every masking element above it.
    bool reachable(glm::vec2 point) const;
    // Enabled, and its object active in hierarchy and not on its way out.
    bool visible() const;

    // A multiplier of the drawn alpha, apart from any colour; scene data does not set it.
    float renderAlpha() const { return renderAlpha_; }
    void setRenderAlpha(float alpha);
    // Moves the drawn alpha to `alpha` over `duration` seconds of scaled time (real time with
    // `ignoreTimeScale`), replacing a fade already running on this element.
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = false);

    static void describe(Schema<UiElement>& s) { describeElement(s); }

  protected:
    template <class T> static void describeElement(Schema<T>& s) {
        s.field("rect", &UiElement::rect);
        s.field("blocksInput", &UiElement::blocksInput);
        s.field("enabled", &UiElement::enabled);
        s.field("masksChildren", &UiElement::masksChildren);
        s.field("decoration", &UiElement::decoration);
        s.field("coveredWhenPaused", &UiElement::coveredWhenPaused);
    }

  private:
    float renderAlpha_ = 1;
};

} // namespace fl
