#pragma once
#include "platform/core/Ref.h"

#include <cstdint>
#include <vector>

namespace fl {

class SceneObject;
class World;

// Which collider pairs touch, step by step, and the events of the pairs that began touching.
// Colliders are named by id (a collider that leaves the simulation comes back with a new one, so
// its old pairs no longer match it).
//
// A pair begins when it is seen with a point at distance <= 0 and was not touching before. It
// stays touching while it is seen at all (a point inside the contact margin is enough), and
// through gaps shorter than kSeparationGrace: Bullet drops a compound child's manifold the
// moment the bounds part, so a body resting or rattling on the ground would otherwise touch it
// anew every few steps.
class ContactTracker {
  public:
    static constexpr double kSeparationGrace = 0.1;

    // A step of `dt` seconds starts; then observe() for every manifold, then endStep().
    void beginStep(double dt);
    // Pair (a, b) is in a manifold with points; `penetrating`: one of them at distance <= 0.
    // True when the pair begins touching with this (the first time it is seen in the step).
    bool observe(uint32_t a, uint32_t b, bool penetrating);
    // Pairs seen in the step, or still within their grace, touch from now on.
    void endStep();
    bool touching(uint32_t a, uint32_t b) const;
    size_t touchingCount() const { return touching_.size(); }

    // Events of the step, in the order the pairs began: `a` is the trigger's object when one
    // side is a trigger (`zone`).
    void began(SceneObject& a, SceneObject& b, bool zone);
    // Both sides hear of each pair, the trigger's side first. A pair whose object went during
    // an earlier dispatch of the batch is skipped; World::dispatch* re-checks between
    // behaviours.
    void dispatch(World& world);
    size_t pendingEvents() const { return events_.size(); }

  private:
    static uint64_t key(uint32_t a, uint32_t b);
    bool wasTouching(uint64_t key) const;

    // Sorted by key (low id << 32 | high id), with the step time they were last seen touching.
    struct Touch {
        uint64_t key;
        double lastSeen;
    };
    std::vector<Touch> touching_, touchingNext_;
    std::vector<uint64_t> seen_; // this step's
    double stepTime_ = 0;
    struct Event {
        Ref<SceneObject> a, b;
        bool zone;
    };
    std::vector<Event> events_, dispatching_;
};

} // namespace fl
