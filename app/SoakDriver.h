#pragma once
#include "platform/core/Subsystem.h"

#include <cstdint>
#include <functional>
#include <random>

namespace fl {

// A tester who never tires: at step 1 of a frame, every 0.2 to 1.5 s of the run, it does one
// thing a player could do, drawn from a seeded generator: a click (as a play script does it) on
// one of the active buttons on screen, the back key, closing the advert on screen, or switching
// the mission's autopilot on or off. The same seed and game give the same session.
class SoakDriver : public Subsystem {
  public:
    explicit SoakDriver(uint64_t seed) : rng_(seed) {}
    void pollInput(World& world) override;

    std::function<bool(World&, bool on)> drive; // the play script's `drive on|off`
    std::function<bool(World&)> closeAd;        // the play script's `close-ad`
    std::function<bool()> adShowing;

    struct Counts {
        int clicks = 0, refused = 0, backKeys = 0, adsClosed = 0, drives = 0;
    };
    const Counts& counts() const { return counts_; }

  private:
    void act(World& world);
    bool clickSomething(World& world);

    std::mt19937_64 rng_;
    double next_ = 0.5;
    Counts counts_;
};

} // namespace fl
