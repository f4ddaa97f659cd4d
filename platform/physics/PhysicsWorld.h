#pragma once
#include "platform/core/Subsystem.h"
#include "platform/physics/ContactTracker.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btTransform;
struct btBroadphasePair;
struct btDispatcherInfo;
struct btOverlapFilterCallback;

namespace fl {

class Collider;
class RayBroadphase;
class RigidBody;
class SceneObject;
class World;

struct RaycastHit {
    SceneObject* object = nullptr; // the object carrying the collider that was hit
    Collider* collider = nullptr;
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
};

// The physics layer: a Bullet world that RigidBody and collider components put themselves into
// (found with World::service<PhysicsWorld>() when they are attached).
//
// Each fixed step: the scene's changes are synced in (new, changed, moved or (de)activated
// components; kinematic bodies take their objects' poses), Bullet runs one step of `dt`, dynamic
// bodies write their poses back, then the pairs that began touching in that step are reported:
// onZoneEntered when either collider is a trigger, onContact otherwise, to the behaviours of
// both objects (the trigger's side first). Pairs that began in the same step go out in the order
// of their colliders (the earlier attached first, by the pair's first and then second collider;
// a collider that came back into the simulation counts as attached then). The contact pass of a
// step sees the poses it starts from, the ones onFixedStep saw.
//
// A pair is two colliders, so `other` is always the object carrying the other collider; for a
// body made of child colliders that is the child that touched, and the body's own object hears
// only of its own collider's pairs. A pair needs a body on at least one side: static against
// static never reports, nor kinematic against static or kinematic without a trigger. A trigger
// pair neither of whose objects has a behaviour that hears onZoneEntered is not searched at all
// (no one could hear it), so for a listener added later while the pair overlaps, it begins then.
// Touching ends when the pair has been apart for 0.1 s, or when either side leaves the simulation;
// so a bounce or a rattle is one touch. A pair whose object went during the batch is skipped; one
// whose object an earlier hook deactivated still reaches the other side. A behaviour that has not
// started yet (made in this step) hears of its pairs right after its onStart.
class PhysicsWorld : public Subsystem {
  public:
    // Takes in the components already attached to `world`'s objects.
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One Bullet step of `dt`, then write-back, then the step's new pairs are dispatched.
    void fixedStep(World& world, float dt) override;

    // Brings Bullet up to date with the scene now (each step does it first); for queries made
    // right after building or moving colliders by code. Any time between steps.
    void sync();

    // The nearest collider along the ray within maxDistance (triggers only when asked), as the
    // world stood after the last step or sync(). The ray passes through what belongs to
    // `passThrough` and the objects below it (a body counts as its own object's).
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      bool hitTriggers = false,
                                      const SceneObject* passThrough = nullptr) const;

    // Bullet's closest-hit ray test (btCollisionWorld::rayTest) with the same objects, filter and
    // closest hit, except that the objects come from the broadphase's grid and the meshes are
    // searched by the grid of their triangles rather than by their trees: a short ray costs the
    // few things and triangles near it. The callback is handed the closest hit only (for a
    // closest-hit callback the same end as Bullet's string of ever nearer ones). Main thread,
    // and not from inside a ray's own callback (the grids' answers are kept in buffers).
    void rayTest(const btVector3& from, const btVector3& to,
                 btCollisionWorld::RayResultCallback& callback) const;

    glm::vec3 gravity() const;
    void setGravity(glm::vec3 g);
    uint64_t stepCount() const { return steps_; }

    // For the vehicle kit (actions such as the raycast vehicle live in this world).
    btDiscreteDynamicsWorld& bulletWorld() const { return *dynamics_; }

  private:
    friend class Collider;
    friend class RigidBody;
    class Dynamics;

    // A kinematic body's velocity for the step, as Bullet works it out, the first time it is
    // needed: by the solver for a body in a manifold, by a raycast vehicle for its chassis, by
    // RigidBody's velocity getters and setters, or before the body leaves the simulation.
    static bool deferVelocity(btRigidBody& body, float dt);
    // Bullet's pair processing, except for trigger pairs that no behaviour on either side hears.
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    static bool heard(const btCollisionObject* o);
    static void settleVelocity(RigidBody& b);

    void add(Collider& c);
    void remove(Collider& c);
    void add(RigidBody& b);
    void remove(RigidBody& b);

    void syncCollider(Collider& c, RigidBody* owner);
    RigidBody* bodyAbove(const Collider& c) const;
    void buildCollider(Collider& c, RigidBody* owner);
    void unbuildCollider(Collider& c);
    void syncBody(RigidBody& b);
    void rebuildBody(RigidBody& b);
    void addBodyToWorld(RigidBody& b);
    void removeBodyFromWorld(RigidBody& b);
    void placeTriggers(RigidBody& b);
    void writeBack();
    void collectPairs(float dt);
    void renewIds(Collider& c);
    void wakeTouching(const btCollisionObject* o);
    Collider* colliderOf(const btCollisionObject* o, int childIndex) const;
    static btTransform childTransform(const Collider& c, glm::vec3 com);

    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    World* world_;
    std::vector<Collider*> colliders_; // attach order
    std::vector<RigidBody*> bodies_;   // attach order
    // Those on active objects, in the same order, each collider with the body it joins; the rest
    // can change only when the world's structure does, or when a component comes or goes.
    struct LiveCollider {
        Collider* collider;
        RigidBody* owner;
    };
    std::vector<LiveCollider> liveColliders_;
    std::vector<RigidBody*> liveBodies_;
    uint64_t liveVersion_ = 0;
    bool liveStale_ = true;
    uint32_t nextId_ = 1;
    int manifoldMark_ = 0; // each object's user index 3 holds it after the step it was in one
    uint64_t steps_ = 0;
    RayBroadphase* rayTree_ = nullptr;                   // broadphase_, with its grid for rays
    mutable std::vector<int> rayTriangles_;              // the grid's answer, kept for the next ray
    mutable std::vector<btBroadphaseProxy*> rayProxies_; // the broadphase's, likewise
    struct BeganPair {
        uint64_t key; // lower collider id << 32 | higher
        Collider* a;  // the trigger, when there is one
        Collider* b;
        bool zone;
    };
    std::vector<BeganPair> began_; // the step's, until they are sorted

    ContactTracker contacts_;
};

} // namespace fl
