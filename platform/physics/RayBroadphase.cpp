#include "platform/physics/RayBroadphase.h"

#include <LinearMath/btAabbUtil2.h>
#include <algorithm>
#include <cmath>

namespace fl {
namespace {

constexpr float kPerColumn = 1 / 8.0f; // columns eight metres wide: a wheel's ray meets one
constexpr int kWideColumns = 4;        // a box over more columns than this on either axis is wide
constexpr uint32_t kBuckets = 1024;    // columns share buckets by a hash of their place
constexpr int kMostRayColumns = 16;    // a longer ray looks at every proxy
constexpr float kColumnSlack =
    1e-3f; // and a part in 10^5: far more than the rounding of the tree's test
constexpr uint32_t kMostIds = 1u << 22;

uint32_t bucket(int32_t column, int32_t row) {
    return (static_cast<uint32_t>(column) * 73856093u ^ static_cast<uint32_t>(row) * 19349663u) &
           (kBuckets - 1);
}

// The column of `v`; false when it is too far out (or not a number) to file.
bool columnOf(float v, int32_t& out) {
    const float at = v * kPerColumn;
    if (!(at > -1e6f && at < 1e6f)) return false;
    out = static_cast<int32_t>(at);
    if (static_cast<float>(out) > at) --out; // rounded towards zero: down instead
    return true;
}

// The columns and rows from (x0, z0) to (x1, z1); false when they cannot be filed.
bool spanOf(float x0, float z0, float x1, float z1, int32_t s[4]) {
    auto slack = [](float v) { return kColumnSlack + std::abs(v) * 1e-5f; };
    return columnOf(x0 - slack(x0), s[0]) && columnOf(x1 + slack(x1), s[1]) &&
           columnOf(z0 - slack(z0), s[2]) && columnOf(z1 + slack(z1), s[3]);
}

} // namespace

RayBroadphase::Entry* RayBroadphase::entryOf(const btBroadphaseProxy* proxy) {
    const auto id = static_cast<uint32_t>(proxy->m_uniqueId);
    if (id >= placeOfId_.size() || placeOfId_[id] == 0) return nullptr;
    return &entries_[placeOfId_[id] - 1];
}

btBroadphaseProxy* RayBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                              int shapeType, void* userPtr,
                                              int collisionFilterGroup, int collisionFilterMask,
                                              btDispatcher* dispatcher) {
    btBroadphaseProxy* made =
        btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                      collisionFilterMask, dispatcher);
    uint32_t place;
    if (!free_.empty()) {
        place = free_.back();
        free_.pop_back();
    } else {
        place = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[place];
    e = Entry{};
    e.proxy = static_cast<btDbvtProxy*>(made);
    const auto id = static_cast<uint32_t>(made->m_uniqueId);
    if (id < kMostIds) {
        if (id >= placeOfId_.size())
            placeOfId_.resize(std::max<size_t>(id + 1, 2 * placeOfId_.size()));
        placeOfId_[id] = place + 1;
        file(place);
    } else {
        // Not to be found again by its id: looked at by every ray.
        e.wide = true;
        wide_.push_back(place);
    }
    return made;
}

void RayBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (Entry* e = entryOf(proxy)) {
        forget(static_cast<uint32_t>(e - entries_.data()));
        placeOfId_[static_cast<uint32_t>(proxy->m_uniqueId)] = 0;
    } else {
        for (uint32_t place = 0; place < entries_.size(); ++place)
            if (entries_[place].proxy == proxy) forget(place);
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void RayBroadphase::forget(uint32_t place) {
    unfile(place);
    entries_[place].proxy = nullptr;
    free_.push_back(place);
}

void RayBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                            const btVector3& aabbMax, btDispatcher* dispatcher) {
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    Entry* e = entryOf(proxy);
    if (!e) return;
    // Mostly the box is still within the columns it is filed in (or it is wide).
    const btDbvtVolume& v = e->proxy->leaf->volume;
    if (v.Mins().x() >= e->inside[0] && v.Mins().z() >= e->inside[1] &&
        v.Maxs().x() <= e->inside[2] && v.Maxs().z() <= e->inside[3])
        return;
    const auto place = static_cast<uint32_t>(e - entries_.data());
    unfile(place);
    file(place);
}

void RayBroadphase::file(uint32_t place) {
    Entry& e = entries_[place];
    const btDbvtVolume& v = e.proxy->leaf->volume;
    int32_t* s = e.span;
    if (!spanOf(v.Mins().x(), v.Mins().z(), v.Maxs().x(), v.Maxs().z(), s) ||
        s[1] - s[0] >= kWideColumns || s[3] - s[2] >= kWideColumns) {
        e.wide = true;
        std::fill(e.inside, e.inside + 2, -INFINITY); // it may shrink and stay wide
        std::fill(e.inside + 2, e.inside + 4, INFINITY);
        wide_.push_back(place);
        return;
    }
    // Where the box may go and still be filed in these columns (or fewer), with room to spare
    // for the slack spanOf adds.
    auto within = [](int32_t column, float side) {
        const float edge = static_cast<float>(column) / kPerColumn;
        return edge + side * 2 * (kColumnSlack + std::abs(edge) * 1e-5f);
    };
    e.inside[0] = within(s[0], 1);
    e.inside[1] = within(s[2], 1);
    e.inside[2] = within(s[1] + 1, -1);
    e.inside[3] = within(s[3] + 1, -1);
    if (buckets_.empty()) buckets_.resize(kBuckets);
    e.wide = false;
    for (int32_t r = s[2]; r <= s[3]; ++r)
        for (int32_t c = s[0]; c <= s[1]; ++c) {
            std::vector<uint32_t>& b = buckets_[bucket(c, r)];
            if (std::find(b.begin(), b.end(), place) == b.end()) b.push_back(place);
        }
}

void RayBroadphase::unfile(uint32_t place) {
    Entry& e = entries_[place];
    auto drop = [place](std::vector<uint32_t>& list) {
        auto it = std::find(list.begin(), list.end(), place);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    };
    if (e.wide) {
        drop(wide_);
        return;
    }
    const int32_t* s = e.span;
    for (int32_t r = s[2]; r <= s[3]; ++r)
        for (int32_t c = s[0]; c <= s[1]; ++c) drop(buckets_[bucket(c, r)]);
}

void RayBroadphase::touched(const btVector3& from, const btVector3& to,
                            const btVector3& inverseDirection, const unsigned int signs[3],
                            btScalar lambdaMax, std::vector<btBroadphaseProxy*>& out) {
    out.clear();
    // btDbvt::rayTestInternal's test of a leaf. btDbvtBroadphase::rayTest takes an empty box
    // off its bounds, which leaves every number as it is.
    auto look = [&](btDbvtProxy * p) __attribute__((always_inline)) {
        const btDbvtVolume& v = p->leaf->volume;
        const btVector3 bounds[2] = {v.Mins(), v.Maxs()};
        btScalar tmin = 1;
        if (btRayAabb2(from, inverseDirection, signs, bounds, tmin, 0, lambdaMax)) out.push_back(p);
    };
    int32_t s[4];
    if (!spanOf(std::min(from.x(), to.x()), std::min(from.z(), to.z()), std::max(from.x(), to.x()),
                std::max(from.z(), to.z()), s) ||
        int64_t{s[1] - s[0] + 1} * (s[3] - s[2] + 1) > kMostRayColumns || buckets_.empty()) {
        for (Entry& e : entries_)
            if (e.proxy) look(e.proxy);
        return;
    }
    for (uint32_t place : wide_) look(entries_[place].proxy);
    // A proxy over several columns (or two columns that share a bucket) is met more than once.
    if (++ray_ == 0) {
        for (Entry& e : entries_) e.seen = 0;
        ray_ = 1;
    }
    for (int32_t r = s[2]; r <= s[3]; ++r)
        for (int32_t c = s[0]; c <= s[1]; ++c)
            for (uint32_t place : buckets_[bucket(c, r)]) {
                Entry& e = entries_[place];
                if (e.seen == ray_) continue;
                e.seen = ray_;
                look(e.proxy);
            }
}

} // namespace fl
