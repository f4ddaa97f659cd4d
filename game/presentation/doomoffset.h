#pragma once
#include "platform/core/World.h"

namespace fl {

struct Material;

// Scrolls the texture of its object's own material along the texture's first axis,
// `scrollSpeed` units per second of game time.
class doomoffset : public Behaviour {
  public:
    Material* waterMaterial = nullptr; // the object's renderer's own material, taken at start
    float scrollSpeed = 0.5;

    void onStart() override;
    void onFrame() override;

    static void describe(Schema<doomoffset>& s);
};

} // namespace fl
