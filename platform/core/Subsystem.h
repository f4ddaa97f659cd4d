#pragma once

namespace fl {

class World;

// A platform layer that takes part in the frame (input, scenes, physics, tweens, rendering,
// preferences). Each step is called at its fixed place in World::frame.
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    virtual void pollInput(World&) {}        // 1: before anything else
    virtual void switchScene(World&) {}      // 2: a switch asked for last frame happens
    virtual void fixedStep(World&, float) {} // 4: after every onFixedStep of the step
    virtual void update(World&) {}           // 6: after delayed calls and sequences
    virtual void render(World&) {}           // 8: before the overlay pass
    virtual void endFrame(World&) {}         // 9: after destruction

    // While the world is held (World::holdWhile) the scene stands still: update() is called
    // only on the layers that answer true here, the device's own (the ad sandboxes, whose
    // advert is what holds the game). The other steps of a held frame: see World::frame.
    virtual bool runsWhileHeld() const { return false; }
};

} // namespace fl
