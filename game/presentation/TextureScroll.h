#pragma once
#include "platform/core/World.h"

#include <glm/vec2.hpp>

namespace fl {

struct Material;

// Scrolls the texture of its object's own material along `axis`, `scrollSpeed` units per second
// of game time. The scenes name it by two classes, one per axis (doomoffset, water).
class TextureScroll : public Behaviour {
  public:
    Material* waterMaterial = nullptr; // the object's renderer's own material, taken at start
    float scrollSpeed;

    void onStart() override;
    void onFrame() override;

  protected:
    TextureScroll(glm::vec2 axis, float speed) : scrollSpeed(speed), axis_(axis) {}
    template <class T> static void describeScroll(Schema<T>& s) {
        s.field("scrollSpeed", &T::scrollSpeed);
    }

  private:
    glm::vec2 axis_;
};

} // namespace fl
