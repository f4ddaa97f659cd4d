#pragma once
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstdint>
#include <vector>

namespace fl {

// Bullet's dynamic tree broadphase, unchanged, that also files its proxies by the columns of a
// coarse grid over X and Z, so that a short ray (a wheel's, the camera's) looks at the few
// things around it instead of walking both trees. Things wider than a few columns (the
// level-wide meshes) are kept apart and looked at by every ray.
//
// A proxy is filed again whenever it is given new bounds that reach beyond its columns (one that
// shrinks may stay filed more widely than it needs); the tree itself only ever shrinks a proxy's
// box otherwise (when it moves to the fixed set), so the filing always covers it. Boxes are to
// be changed through setAabb only (setAabbForceUpdate, which is not virtual, would go unseen).
class RayBroadphase : public btDbvtBroadphase {
  public:
    // The proxies whose box in the tree the ray passes, by the tree's own test with the same
    // figures (a ray from `from`, btBroadphaseRayCallback's inverse direction, signs and
    // lambda_max): the very proxies btDbvtBroadphase::rayTest hands its callback, each once and
    // in no particular order, into `out`.
    void touched(const btVector3& from, const btVector3& to, const btVector3& inverseDirection,
                 const unsigned int signs[3], btScalar lambdaMax,
                 std::vector<btBroadphaseProxy*>& out);

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                   int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;

  private:
    struct Entry {
        btDbvtProxy* proxy = nullptr;   // none: a free place
        int32_t span[4] = {1, 0, 1, 0}; // first and last column, first and last row it is filed in
        float inside[4] = {}; // least x and z, greatest x and z the box may have in its columns
        bool wide = false;
        uint32_t seen = 0; // the last ray that looked at it
    };
    Entry* entryOf(const btBroadphaseProxy* proxy);
    void file(uint32_t place);
    void unfile(uint32_t place);
    void forget(uint32_t place);

    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> placeOfId_; // by the proxy's unique id: its place + 1, 0 for none
    std::vector<uint32_t> wide_;      // places of the wide ones
    std::vector<std::vector<uint32_t>> buckets_; // places filed in each bucket of columns
    uint32_t ray_ = 0;
};

} // namespace fl
