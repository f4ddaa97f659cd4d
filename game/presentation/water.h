#pragma once
#include "platform/core/World.h"

namespace fl {

struct Material;

// Scrolls the texture of its object's own material along the texture's second axis,
// `scrollSpeed` units per second of game time.
class water : public Behaviour {
  public:
    Material* waterMaterial = nullptr; // the object's renderer's own material, taken at start
    float scrollSpeed = 1;

    void onStart() override;
    void onFrame() override;

    static void describe(Schema<water>& s);
};

} // namespace fl
