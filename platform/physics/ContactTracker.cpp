/*
 * Turns the collider pairs seen in each physics step into one event per new touch. observe()
 * checks a pair against the sorted list left by the last endStep(), and endStep() merges the
 * step's pairs into that list. Events queued by began() wait until dispatch() hands them to the
 * world.
 */
#include "platform/physics/ContactTracker.h"

#include "platform/core/World.h"

#include <algorithm>

namespace fl {

uint64_t ContactTracker::key(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

bool ContactTracker::wasTouching(uint64_t k) const {
    auto it = std::lower_bound(touching_.begin(), touching_.end(), k,
                               [](const Touch& t, uint64_t x) { return t.key < x; });
    return it != touching_.end() && it->key == k;
}

bool ContactTracker::touching(uint32_t a, uint32_t b) const {
    return wasTouching(key(a, b));
}

void ContactTracker::beginStep(double dt) {
    stepTime_ += dt;
    seen_.clear();
}

bool ContactTracker::observe(uint32_t a, uint32_t b, bool penetrating) {
    const uint64_t k = key(a, b);
    const bool was = wasTouching(k);
    if (!was && !penetrating) return false;
    // One step can bring several manifolds for the same pair, and touching_ does not change until
    // endStep(), so seen_ is searched too and only the first one begins the pair.
    const bool begins = !was && std::find(seen_.begin(), seen_.end(), k) == seen_.end();
    seen_.push_back(k);
    return begins;
}

void ContactTracker::endStep() {
    std::sort(seen_.begin(), seen_.end());
    seen_.erase(std::unique(seen_.begin(), seen_.end()), seen_.end());
    // Merge: seen now, or still within the grace.
    touchingNext_.clear();
    auto old = touching_.begin();
    for (uint64_t k : seen_) {
        // Both lists are sorted by key, so one pass merges them in order. With the grace of 0.1, a
        // pair last seen at 1.00 is kept at 1.08 and dropped at 1.12.
        for (; old != touching_.end() && old->key < k; ++old)
            if (stepTime_ - old->lastSeen < kSeparationGrace) touchingNext_.push_back(*old);
        if (old != touching_.end() && old->key == k) ++old;
        touchingNext_.push_back({k, stepTime_});
    }
    for (; old != touching_.end(); ++old)
        if (stepTime_ - old->lastSeen < kSeparationGrace) touchingNext_.push_back(*old);
    touching_.swap(touchingNext_);
}

void ContactTracker::began(SceneObject& a, SceneObject& b, bool zone) {
    events_.push_back({Ref<SceneObject>(a), Ref<SceneObject>(b), zone});
}

void ContactTracker::dispatch(World& world) {
    // The swap lets a handler queue new events without disturbing this loop; they wait for the
    // next dispatch().
    dispatching_.swap(events_);
    for (const Event& e : dispatching_) {
        for (int side = 0; side < 2; ++side) {
            SceneObject* self = (side == 0 ? e.a : e.b).tryGet();
            SceneObject* other = (side == 0 ? e.b : e.a).tryGet();
            if (!self || !other) break;
            if (e.zone)
                world.dispatchZoneEntered(*self, *other);
            else
                world.dispatchContact(*self, *other);
        }
    }
    dispatching_.clear();
}

} // namespace fl
