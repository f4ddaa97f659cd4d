#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Schema.h"
#include "platform/core/World.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RayBroadphase.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TriangleGrid.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <typeinfo>

namespace fl {
namespace {

// Broadphase groups. Every mask takes kQuery, the group Bullet's own ray callbacks use, so a
// plain ray test (the raycast vehicle's) sees every collider.
enum : int {
    kQuery = 1,
    kStatic = 2,
    kKinematic = 4,
    kDynamic = 8,
    kStaticTrigger = 16,
    kBodyTrigger = 32,
    kAll = kQuery | kStatic | kKinematic | kDynamic | kStaticTrigger | kBodyTrigger,
    kTriggers = kStaticTrigger | kBodyTrigger,
};
// A pair needs a body on at least one side: static and kinematic things never meet each other
// except through a trigger.
constexpr int kMaskStatic = kQuery | kDynamic | kBodyTrigger;
// Both sides must accept each other, so a change to one mask usually needs its counterpart. A
// kinematic body meets a static trigger because this mask has kStaticTrigger and the trigger's has
// kKinematic; two kinematic bodies never pair, as kKinematic is missing here.
constexpr int kMaskKinematic = kQuery | kDynamic | kStaticTrigger | kBodyTrigger;
constexpr int kMaskStaticTrigger = kQuery | kKinematic | kDynamic | kBodyTrigger;

// What a Bullet object's user pointer is.
enum : int { kIsCollider = 1, kIsBody = 2 };

// Group and mask, then: the parts of one body (its compound, its triggers) never pair up.
// userIndex2 is the owning body's id, 0 for static colliders.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // Id 0 means no owning body, so it is let through first; otherwise two objects without a
        // body would look like parts of the same one.
        int owner0 = o0->getUserIndex2();
        return owner0 == 0 || owner0 != o1->getUserIndex2();
    }
};

// Exact comparison with no tolerance, so the smallest move counts as a change. 0 and -0 are equal,
// and NaN differs even from itself.
bool sameBits(glm::vec3 a, glm::vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool sameBits(glm::quat a, glm::quat b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The pose of `o` in the frame of its ancestor `top` (scaled by `top`'s scale but not rotated),
// from local transforms only, so it does not drift as `top` moves.
void poseUnder(const SceneObject& o, const SceneObject& top, glm::vec3& pos, glm::quat& rot) {
    glm::mat4 m(1);
    glm::quat q(1, 0, 0, 0);
    // Walks up from `o` and puts each parent's transform on the left, stopping before `top`. The
    // rotation is gathered in its own quaternion because the matrix also holds scale. With `top`
    // scaled by 2, a child at local x 1 ends up at x 2.
    for (const SceneObject* x = &o; x && x != &top; x = x->parent()) {
        m = glm::translate(glm::mat4(1), x->localPosition()) * glm::mat4_cast(x->localRotation()) *
            glm::scale(glm::mat4(1), x->localScale()) * m;
        q = x->localRotation() * q;
    }
    pos = top.lossyScale() * glm::vec3(m[3]);
    rot = glm::normalize(q);
}

// btCollisionWorld::rayTestSingle's triangle callback for meshes: the hit's normal turned into
// the world, reported with the triangle's number.
struct MeshRayHit : btTriangleRaycastCallback {
    btCollisionWorld::RayResultCallback& result;
    const btCollisionObject* object;
    const btTransform& world;

    MeshRayHit(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& r,
               const btCollisionObject* o, const btTransform& w)
        : btTriangleRaycastCallback(from, to, r.m_flags), result(r), object(o), world(w) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part,
                       int triangle) override {
        btCollisionWorld::LocalShapeInfo shape;
        shape.m_shapePart = part;
        shape.m_triangleIndex = triangle;
        const btVector3 normalInWorld = world.getBasis() * normal;
        btCollisionWorld::LocalRayResult hit(object, &shape, normalInWorld, fraction);
        return result.addSingleResult(hit, true);
    }
};

// What btCollisionWorld::rayTest does with each object the broadphase finds along the ray, with
// the same set-up of the ray (so the broadphase finds the same objects in the same order).
struct GridRayCallback : btBroadphaseRayCallback {
    btTransform from, to;
    btCollisionWorld::RayResultCallback& result;
    std::vector<int>& scratch;

    GridRayCallback(const btVector3& a, const btVector3& b, btCollisionWorld::RayResultCallback& r,
                    std::vector<int>& s)
        : result(r), scratch(s) {
        from.setIdentity();
        from.setOrigin(a);
        to.setIdentity();
        to.setOrigin(b);
        btVector3 dir = b - a;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dir.dot(b - a);
    }

    // One object's part of btCollisionWorld::rayTest, reported to `into`.
    void test(btCollisionObject* o, btCollisionWorld::RayResultCallback& into) const {
        const btCollisionShape* shape = o->getCollisionShape();
        const TriangleGrid* grid = nullptr;
        if (o->getUserIndex() == kIsCollider &&
            shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
            grid = static_cast<const Collider*>(o->getUserPointer())->triangleGrid();
        if (!grid) {
            btCollisionWorld::rayTestSingle(from, to, o, shape, o->getWorldTransform(), into);
            return;
        }
        // What rayTestSingle does with a concave shape, given the triangles of the grid's
        // columns under the ray instead of the mesh tree's: the ray into the mesh's frame, then
        // Bullet's own test of each triangle, so that the arithmetic of every hit is Bullet's.
        const btTransform& world = o->getWorldTransform();
        const btTransform toMesh = world.inverse();
        const btVector3 a = toMesh * from.getOrigin(), b = toMesh * to.getOrigin();
        MeshRayHit hits(a, b, into, o, world);
        hits.m_hitFraction = into.m_closestHitFraction;
        btVector3 lo = a, hi = a;
        lo.setMin(b);
        hi.setMax(b);
        const float l[3] = {lo.x(), lo.y(), lo.z()}, h[3] = {hi.x(), hi.y(), hi.z()};
        const bool near = grid->eachCandidate(l, h, scratch, [&](int t) {
            float c[3][3];
            grid->corners(t, c);
            btVector3 corners[3] = {btVector3(c[0][0], c[0][1], c[0][2]),
                                    btVector3(c[1][0], c[1][1], c[1][2]),
                                    btVector3(c[2][0], c[2][1], c[2][2])};
            hits.processTriangle(corners, 0, t);
        });
        if (!near) // a long ray
            static_cast<const btConcaveShape*>(shape)->processAllTriangles(&hits, lo, hi);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == btScalar(0.f)) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(o->getBroadphaseHandle())) return true;
        test(o, result);
        return true;
    }
};

// One object's closest hit along a ray, held back until every object has been tried. Each
// object starts from the caller's limit, so its closest hit is the one it gives in any order.
struct ObjectHit : btCollisionWorld::RayResultCallback {
    const btCollisionWorld::RayResultCallback* asked;
    btCollisionWorld::LocalRayResult hit{nullptr, nullptr, btVector3(0, 0, 0), 0};
    btCollisionWorld::LocalShapeInfo part{};
    bool hasPart = false;
    bool normalInWorld = false;

    explicit ObjectHit(const btCollisionWorld::RayResultCallback& a) : asked(&a) { restart(); }
    void restart() {
        m_closestHitFraction = asked->m_closestHitFraction;
        m_collisionObject = nullptr;
        m_collisionFilterGroup = asked->m_collisionFilterGroup;
        m_collisionFilterMask = asked->m_collisionFilterMask;
        m_flags = asked->m_flags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return asked->needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        hit = r;
        hasPart = r.m_localShapeInfo != nullptr;
        if (hasPart) part = *r.m_localShapeInfo;
        normalInWorld = inWorld;
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
    void handTo(btCollisionWorld::RayResultCallback& callback) {
        hit.m_localShapeInfo = hasPart ? &part : nullptr;
        callback.addSingleResult(hit, normalInWorld);
    }
};

} // namespace

// Bullet's world, except that the velocity Bullet derives for each kinematic body at the start
// of a step (from the pose it moved from to the pose it stands at) is worked out only for the
// bodies something reads it of: a mission moves tens of cars that touch nothing. Worked out, it
// is Bullet's own arithmetic on the same two poses, so it is the same to the bit.
class PhysicsWorld::Dynamics final : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void solveConstraints(btContactSolverInfo& info) override {
        if (getNumConstraints() > 0) {
            settleAll();
        } else {
            const int manifolds = m_dispatcher1->getNumManifolds();
            for (int i = 0; i < manifolds; ++i) {
                const btPersistentManifold* m = m_dispatcher1->getManifoldByIndexInternal(i);
                settle(m->getBody0());
                settle(m->getBody1());
            }
        }
        btDiscreteDynamicsWorld::solveConstraints(info);
    }

  protected:
    void saveKinematicState(btScalar dt) override {
        deferred_.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
            if (!body || body->getActivationState() == ISLAND_SLEEPING ||
                !body->isKinematicObject())
                continue;
            if (deferVelocity(*body, dt))
                deferred_.push_back(body);
            else
                body->saveKinematicState(dt);
        }
    }

    // The actions run next. A raycast vehicle reads its own chassis (Bullet's stands its wheels
    // on a fixed body, whatever the rays hit); anything else may read anything.
    void integrateTransforms(btScalar dt) override {
        btDiscreteDynamicsWorld::integrateTransforms(dt);
        for (int a = 0; a < m_actions.size(); ++a) {
            btActionInterface* action = m_actions[a];
            if (typeid(*action) != typeid(btRaycastVehicle)) {
                settleAll();
                return;
            }
            settle(static_cast<btRaycastVehicle*>(action)->getRigidBody());
        }
    }

  private:
    static void settle(const btCollisionObject* o) {
        if (o->getUserIndex() != kIsBody) return;
        auto* b = static_cast<RigidBody*>(o->getUserPointer());
        if (b->velocityPending_) settleVelocity(*b);
    }
    void settleAll() {
        for (btRigidBody* body : deferred_) settle(body);
    }

    std::vector<btRigidBody*> deferred_; // this step's kinematic bodies, velocities deferred
};

bool PhysicsWorld::deferVelocity(btRigidBody& body, float dt) {
    if (body.getUserIndex() != kIsBody || body.getActivationState() != DISABLE_DEACTIVATION ||
        dt == 0)
        return false;
    auto& b = *static_cast<RigidBody*>(body.getUserPointer());
    // Bullet takes the velocity from the pose the body had when it last worked one out; one that
    // was not needed last step still counts from the pose of then.
    b.velocityFrom_ = b.velocityPending_ ? b.velocityTo_ : body.getInterpolationWorldTransform();
    b.velocityTo_ = body.getWorldTransform();
    b.velocityStep_ = dt;
    b.velocityPending_ = true;
    return true;
}

void PhysicsWorld::settleVelocity(RigidBody& b) {
    b.velocityPending_ = false;
    btRigidBody& body = *b.body_;
    body.setInterpolationWorldTransform(b.velocityFrom_);
    const btTransform now = body.getWorldTransform();
    const bool moved = std::memcmp(&now, &b.velocityTo_, sizeof now) != 0;
    if (moved) body.setWorldTransform(b.velocityTo_); // placed for the next step already
    body.saveKinematicState(b.velocityStep_);
    if (moved) body.setWorldTransform(now);
}

// The objects whose boxes the ray passes come from the broadphase's grid rather than its trees,
// and each gives its closest hit on its own; the nearest of those is the answer. Only where two
// objects are hit at the very same distance does the trees' order decide (the first one wins),
// so then the trees are walked as Bullet walks them.
namespace {
// A behaviour on `o` may hear onZoneEntered (any unregistered one may).
bool hearsZones(const SceneObject& o) {
    for (const auto& c : o.components()) {
        if (const ClassInfo* info = c->classInfo()) {
            if (!(info->hooksLeftOut & kHookZoneEntered)) return true;
        } else if (dynamic_cast<const Behaviour*>(c.get())) {
            return true;
        }
    }
    return false;
}
} // namespace

bool PhysicsWorld::heard(const btCollisionObject* o) {
    if (o->getUserIndex() == kIsCollider)
        return hearsZones(static_cast<const Collider*>(o->getUserPointer())->object());
    if (o->getUserIndex() != kIsBody) return true;
    for (const Collider* c : static_cast<const RigidBody*>(o->getUserPointer())->solids_)
        if (c && hearsZones(c->object())) return true;
    return false;
}

// A trigger pair only tells behaviours that it began; when neither side has one that listens
// (a car passing a coin, a bare trigger box on the vehicle over the land), Bullet's contact
// search for it is skipped. Pairs that push each other are always searched.
void PhysicsWorld::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    auto trigger = [](const btCollisionObject* o) {
        return o->getUserIndex() == kIsCollider &&
               static_cast<const Collider*>(o->getUserPointer())->builtTrigger_;
    };
    if ((trigger(o0) || trigger(o1)) && !heard(o0) && !heard(o1)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void PhysicsWorld::rayTest(const btVector3& from, const btVector3& to,
                           btCollisionWorld::RayResultCallback& callback) const {
    GridRayCallback ray(from, to, callback, rayTriangles_);
    if (callback.m_closestHitFraction == btScalar(0.f)) return;
    rayTree_->touched(from, to, ray.m_rayDirectionInverse, ray.m_signs, ray.m_lambda_max,
                      rayProxies_);
    ObjectHit best(callback), probe(callback);
    bool tied = false;
    for (btBroadphaseProxy* proxy : rayProxies_) {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!callback.needsCollision(o->getBroadphaseHandle())) continue;
        probe.restart();
        ray.test(o, probe);
        if (!probe.hasHit()) continue;
        if (!best.hasHit() || probe.m_closestHitFraction < best.m_closestHitFraction) {
            best = probe;
            tied = false;
        } else if (probe.m_closestHitFraction == best.m_closestHitFraction) {
            tied = true;
        }
    }
    if (tied) {
        broadphase_->rayTest(from, to, ray);
        return;
    }
    if (best.hasHit()) best.handTo(callback);
}

// The pose of a collider's shape in its body's centre-of-mass frame.
btTransform PhysicsWorld::childTransform(const Collider& c, glm::vec3 com) {
    // A collider at (1, 0, 0) with no rotation or offset, in a body whose centre of mass is (0,
    // -0.5, 0), gets its shape at (1, 0.5, 0).
    return btTransform(bt::quat(c.builtRot_),
                       bt::vec(c.builtPos_ + c.builtRot_ * c.shapeOffset_ - com));
}

PhysicsWorld::PhysicsWorld(World& world) : world_(&world) {
    // A mission has some tens of touching pairs: Bullet's default pools (4096 manifolds and
    // algorithms, about 4 MB) sit mostly unused, and a pool that runs out falls back to the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    dispatcher_->setNearCallback(&PhysicsWorld::nearCallback);
    auto broadphase = std::make_unique<RayBroadphase>();
    // A moving box's leaf is stretched half its size ahead of it, so a car at speed goes back
    // into the tree every few steps instead of every step; and only a box that went back looks
    // for new pairs, then and there, rather than both trees against each other every step
    // (Bullet's deferred collide). Each measured best on a whole mission, 0.5 of 0 to 4.
    broadphase->m_deferedcollide = false;
    broadphase->setVelocityPrediction(0.5);
    rayTree_ = broadphase.get();
    broadphase_ = std::move(broadphase);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<Dynamics>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                           config_.get());
    filter_ = std::make_unique<PairFilter>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    // Static colliders refresh their bounds when they are moved, not every step.
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->setGravity(btVector3(0, -9.81f, 0));

    for (auto& o : world.objects())
        for (auto& c : o->components()) {
            if (auto* b = dynamic_cast<RigidBody*>(c.get()); b && !b->physics_) add(*b);
            if (auto* k = dynamic_cast<Collider*>(c.get()); k && !k->physics_) add(*k);
        }
}

PhysicsWorld::~PhysicsWorld() {
    // Bodies leave Bullet first, so none is still in the world when its colliders give up their
    // shapes.
    for (RigidBody* b : bodies_) {
        if (b->inWorld_) removeBodyFromWorld(*b);
        b->physics_ = nullptr;
    }
    for (Collider* c : colliders_) {
        unbuildCollider(*c);
        c->physics_ = nullptr;
    }
    // unbuildCollider() above still edits these lists and moves shapes into retired_, so they are
    // emptied only once all colliders are done.
    for (RigidBody* b : bodies_) {
        b->solids_.clear();
        b->triggers_.clear();
        b->retired_.clear();
    }
}

glm::vec3 PhysicsWorld::gravity() const {
    return bt::vec(dynamics_->getGravity());
}

void PhysicsWorld::setGravity(glm::vec3 g) {
    dynamics_->setGravity(bt::vec(g));
    for (RigidBody* b : bodies_)
        if (b->inWorld_) b->body_->activate(true);
}

// Registration. Destructors call remove(), so it touches only this layer's own records: the
// object (and its parents) may be half gone already.

void PhysicsWorld::add(Collider& c) {
    liveStale_ = true;
    c.physics_ = this;
    c.id_ = nextId_++;
    colliders_.push_back(&c);
}

// A collider that left the simulation starts afresh when it comes back: its old pairs (still in
// their grace) no longer match it.
void PhysicsWorld::renewIds(Collider& c) {
    c.id_ = nextId_++;
}

void PhysicsWorld::remove(Collider& c) {
    liveStale_ = true;
    unbuildCollider(c);
    std::erase(colliders_, &c);
    c.physics_ = nullptr;
}

void PhysicsWorld::add(RigidBody& b) {
    liveStale_ = true;
    b.physics_ = this;
    b.id_ = nextId_++;
    b.body_->setUserPointer(&b);
    b.body_->setUserIndex(kIsBody);
    b.body_->setUserIndex2(static_cast<int>(b.id_));
    bodies_.push_back(&b);
}

void PhysicsWorld::remove(RigidBody& b) {
    liveStale_ = true;
    if (b.inWorld_) removeBodyFromWorld(b);
    // Its colliders fall back to static (or to a body above) at the next sync.
    for (Collider* c : b.solids_)
        if (c) {
            c->shape_.reset();
            c->owner_ = nullptr;
            c->built_ = false;
        }
    for (Collider* c : b.triggers_) {
        if (c->own_ && c->own_->getBroadphaseHandle())
            dynamics_->removeCollisionObject(c->own_.get());
        c->own_.reset();
        c->shape_.reset();
        c->owner_ = nullptr;
        c->built_ = false;
    }
    b.solids_.clear();
    b.triggers_.clear();
    b.retired_.clear();
    std::erase(bodies_, &b);
    b.physics_ = nullptr;
}

// Sync: colliders first (they join, leave or change bodies), then bodies (rebuilt, re-added,
// moved), then the triggers that ride on bodies.

// Components on inactive objects are out of the simulation and stay out until the structure
// changes, so a step visits the live ones only; after a change every one is visited once (those
// that went inactive leave) and the live lists are made again.
void PhysicsWorld::sync() {
    if (liveStale_ || liveVersion_ != world_->structureVersion()) {
        liveColliders_.clear();
        liveBodies_.clear();
        // Most of them are the other levels' (inactive, out of the simulation): nothing to do.
        for (Collider* c : colliders_) {
            const SceneObject& o = c->object();
            const bool live = o.activeInHierarchy() && !o.isTemplate();
            if (!live && !c->built_) continue;
            RigidBody* owner = live ? bodyAbove(*c) : nullptr;
            syncCollider(*c, owner);
            if (live) liveColliders_.push_back({c, owner});
        }
        for (RigidBody* b : bodies_) {
            const SceneObject& o = b->object();
            const bool live = o.activeInHierarchy() && !o.isTemplate();
            if (!live && !b->inWorld_) continue;
            syncBody(*b);
            if (live) liveBodies_.push_back(b);
        }
        liveVersion_ = world_->structureVersion();
        liveStale_ = false;
        return;
    }
    for (const LiveCollider& c : liveColliders_) syncCollider(*c.collider, c.owner);
    for (RigidBody* b : liveBodies_) syncBody(*b);
}

// The nearest RigidBody of this world on the collider's object or a parent.
RigidBody* PhysicsWorld::bodyAbove(const Collider& c) const {
    if (!c.canJoinBody()) return nullptr;
    for (const SceneObject* x = &c.object(); x; x = x->parent())
        if (RigidBody* b = x->find<RigidBody>(); b && b->physics_ == this) return b;
    return nullptr;
}

void PhysicsWorld::syncCollider(Collider& c, RigidBody* owner) {
    SceneObject& o = c.object();
    bool wanted = c.enabled_ && o.activeInHierarchy() && !o.isTemplate();
    if (!wanted) {
        if (c.built_) {
            unbuildCollider(c);
            renewIds(c);
        }
        return;
    }
    // Nothing on the way up changed since the last sync: the pose and scale are the ones built.
    // On a body the pose counts up to the body's object (exclusive), the scale all the way.
    uint64_t poseStamp = 0, scaleStamp = 0;
    const SceneObject* top = owner ? &owner->object() : nullptr;
    const SceneObject* x = &o;
    for (; x && x != top; x = x->parent()) {
        poseStamp = std::max(poseStamp, x->poseStamp());
        scaleStamp = std::max(scaleStamp, x->scaleStamp());
    }
    for (; x; x = x->parent()) scaleStamp = std::max(scaleStamp, x->scaleStamp());
    const bool sameScale = c.built_ && scaleStamp == c.seenScale_;
    const bool samePose = sameScale && poseStamp == c.seenPose_;
    glm::vec3 scale = sameScale ? c.builtScale_ : o.lossyScale();
    Collider::ShapeKey key = c.shapeKey();
    bool same = c.built_ && c.owner_ == owner && c.builtTrigger_ == c.isTrigger &&
                c.builtKey_ == key && sameBits(c.builtScale_, scale) &&
                sameBits(c.builtCenter_, c.center);
    c.seenScale_ = scaleStamp;
    c.seenPose_ = poseStamp;
    if (!same) {
        if (c.built_) unbuildCollider(c);
        c.built_ = true;
        c.builtKey_ = key;
        c.builtScale_ = scale;
        c.builtCenter_ = c.center;
        c.builtTrigger_ = c.isTrigger;
        buildCollider(c, owner);
        c.seenScale_ = scaleStamp;
        c.seenPose_ = poseStamp;
        return;
    }
    if (!c.shape_ || samePose) return; // no shape (the data made none; waits for a change)
    glm::vec3 pos;
    glm::quat rot;
    if (owner) {
        poseUnder(o, owner->object(), pos, rot);
        if (sameBits(pos, c.builtPos_) && sameBits(rot, c.builtRot_)) return;
        c.builtPos_ = pos;
        c.builtRot_ = rot;
        if (c.builtTrigger_ || owner->dirty_) return; // placed each step / at the rebuild
        auto it = std::find(owner->solids_.begin(), owner->solids_.end(), &c);
        owner->compound_->updateChildTransform(static_cast<int>(it - owner->solids_.begin()),
                                               childTransform(c, owner->builtCom_));
        owner->body_->activate(true);
        return;
    }
    pos = o.position();
    rot = o.rotation();
    if (sameBits(pos, c.builtPos_) && sameBits(rot, c.builtRot_)) return;
    c.builtPos_ = pos;
    c.builtRot_ = rot;
    btTransform t =
        bt::pose(pos, rot) * btTransform(btQuaternion::getIdentity(), bt::vec(c.shapeOffset_));
    wakeTouching(c.own_.get());
    c.own_->setWorldTransform(t);
    c.own_->setInterpolationWorldTransform(t);
    dynamics_->updateSingleAabb(c.own_.get());
}

void PhysicsWorld::buildCollider(Collider& c, RigidBody* owner) {
    SceneObject& o = c.object();
    Collider::Built made = c.makeShape(c.builtScale_);
    c.shape_ = std::move(made.shape);
    // `center` is in unscaled local units: with a scale of 2, a center.y of 0.5 moves the shape by
    // 1. The shape's own offset comes already scaled from makeShape().
    c.shapeOffset_ = made.offset + c.builtScale_ * c.center;
    c.owner_ = nullptr;
    if (!c.shape_) return;
    if (owner) {
        c.owner_ = owner;
        poseUnder(o, owner->object(), c.builtPos_, c.builtRot_);
        if (!c.builtTrigger_) {
            owner->solids_.push_back(&c);
            // A solid collider gets no Bullet object of its own. sync() handles bodies after
            // colliders, so the compound takes it in during the same pass.
            owner->dirty_ = true;
            return;
        }
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(c.shape_.get());
        // Overlaps are still reported, but nothing is pushed. Staying active matters too: Bullet
        // skips pairs in which both sides sleep, and refreshes only active objects' bounds here,
        // while this trigger moves with its body.
        obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
        obj->forceActivationState(DISABLE_DEACTIVATION);
        obj->setUserPointer(&c);
        obj->setUserIndex(kIsCollider);
        obj->setUserIndex2(static_cast<int>(owner->id_));
        c.own_ = std::move(obj);
        owner->triggers_.push_back(&c);
        // For a body that is not in the world yet, addBodyToWorld() places and adds the trigger
        // later.
        if (owner->inWorld_) {
            c.own_->setWorldTransform(owner->body_->getWorldTransform() *
                                      childTransform(c, owner->builtCom_));
            dynamics_->addCollisionObject(c.own_.get(), kBodyTrigger, kAll);
        }
        return;
    }
    c.builtPos_ = o.position();
    c.builtRot_ = o.rotation();
    btTransform t = bt::pose(c.builtPos_, c.builtRot_) *
                    btTransform(btQuaternion::getIdentity(), bt::vec(c.shapeOffset_));
    if (c.builtTrigger_) {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(c.shape_.get());
        obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
        obj->setWorldTransform(t);
        obj->setUserPointer(&c);
        obj->setUserIndex(kIsCollider);
        obj->setUserIndex2(0);
        dynamics_->addCollisionObject(obj.get(), kStaticTrigger, kMaskStaticTrigger);
        // A bare collision object starts out active. Asleep, its bounds are not recomputed every
        // step; syncCollider() does that when it moves. Static rigid bodies get this state from
        // addRigidBody().
        obj->forceActivationState(ISLAND_SLEEPING);
        c.own_ = std::move(obj);
    } else {
        // A rigid body of no mass rather than a bare collision object: the raycast vehicle
        // drives only on rigid bodies.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape_.get());
        // With no motion state given, Bullet takes the body's pose from here.
        info.m_startWorldTransform = t;
        auto body = std::make_unique<btRigidBody>(info);
        body->setUserPointer(&c);
        body->setUserIndex(kIsCollider);
        body->setUserIndex2(0);
        dynamics_->addRigidBody(body.get(), kStatic, kMaskStatic);
        c.own_ = std::move(body);
    }
}

void PhysicsWorld::unbuildCollider(Collider& c) {
    c.seenPose_ = c.seenScale_ = ~0ull;
    if (RigidBody* b = c.owner_) {
        if (!c.builtTrigger_) {
            // The body keeps simulating with the shape until its rebuild, but reports nothing
            // for it.
            auto it = std::find(b->solids_.begin(), b->solids_.end(), &c);
            if (it != b->solids_.end()) *it = nullptr;
            if (c.shape_) b->retired_.push_back(std::move(c.shape_));
            b->dirty_ = true;
        } else {
            std::erase(b->triggers_, &c);
        }
    }
    if (c.own_ && c.own_->getBroadphaseHandle()) {
        wakeTouching(c.own_.get());
        if (auto* rb = btRigidBody::upcast(c.own_.get()))
            dynamics_->removeRigidBody(rb);
        else
            dynamics_->removeCollisionObject(c.own_.get());
    }
    c.own_.reset();
    c.shape_.reset();
    c.owner_ = nullptr;
    c.built_ = false;
}

void PhysicsWorld::syncBody(RigidBody& b) {
    SceneObject& o = b.object();
    if (!o.activeInHierarchy() || o.isTemplate()) {
        if (b.inWorld_) {
            removeBodyFromWorld(b);
            for (Collider* c : b.solids_)
                if (c) renewIds(*c);
            for (Collider* c : b.triggers_) renewIds(*c);
        }
        return;
    }
    // dirty_ covers changes to the solid colliders; the rest compares the body's own settings with
    // those of the last build. A rebuild also puts the body back into the world.
    if (b.dirty_ || b.builtMass_ != b.mass || !sameBits(b.builtCom_, b.centerOfMassOffset) ||
        b.builtKinematic_ != b.isKinematic) {
        rebuildBody(b);
    } else if (!b.inWorld_) {
        addBodyToWorld(b);
    } else if (b.builtKinematic_) {
        // Follow the object; Bullet derives the velocity that pushes dynamic bodies.
        b.body_->setWorldTransform(bt::pose(o.position(), o.rotation()) *
                                   btTransform(btQuaternion::getIdentity(), bt::vec(b.builtCom_)));
    } else if (!sameBits(o.position(), b.lastPos_) || !sameBits(o.rotation(), b.lastRot_)) {
        // Moved by code: teleport, velocity kept.
        btTransform t = bt::pose(o.position(), o.rotation()) *
                        btTransform(btQuaternion::getIdentity(), bt::vec(b.builtCom_));
        wakeTouching(b.body_.get());
        b.body_->setCenterOfMassTransform(t);
        b.lastPos_ = o.position();
        b.lastRot_ = o.rotation();
        // Recorded so that writeBack() sees no change, and leaves the object alone, unless the
        // step itself moves the body.
        b.lastBodyPos_ = bt::vec(t.getOrigin());
        b.lastBodyRot_ = bt::quat(t.getRotation());
        b.body_->activate(true);
        dynamics_->updateSingleAabb(b.body_.get());
    }
    if (b.builtDrag_ != b.drag || b.builtAngularDrag_ != b.angularDrag) {
        // Bullet scales the velocity by (1 - damping)^dt; this keeps 1 - drag × step per step.
        auto damping = [](float drag) {
            const float dt = 0.02f;
            float keep = std::clamp(1.0f - drag * dt, 0.0f, 1.0f);
            return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
        };
        b.body_->setDamping(damping(b.drag), damping(b.angularDrag));
        b.builtDrag_ = b.drag;
        b.builtAngularDrag_ = b.angularDrag;
    }
    if (b.builtNeverSleep_ != b.neverSleep) {
        b.builtNeverSleep_ = b.neverSleep;
        // Forced because Bullet's plain setter ignores a change away from DISABLE_DEACTIVATION.
        // Kinematic bodies are left out, since they stay in that state in any case.
        if (b.inWorld_ && !b.builtKinematic_)
            b.body_->forceActivationState(b.neverSleep ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    }
    placeTriggers(b);
}

void PhysicsWorld::rebuildBody(RigidBody& b) {
    // The body is out of the world while its shape, mass and flags change, so contacts cached for
    // the old shape are dropped. addBodyToWorld() enters it again with the group and mask of its
    // current kind.
    if (b.inWorld_) removeBodyFromWorld(b);
    // Empty slots can go only here, where a new compound is filled in the same order and the child
    // indices match again.
    std::erase(b.solids_, nullptr);
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids_.size()));
    glm::vec3 com = b.centerOfMassOffset;
    for (Collider* c : b.solids_) compound->addChildShape(childTransform(*c, com), c->shape_.get());
    // The body is pointed at the new compound before the old one is destroyed by the assignment
    // below, and only then may the retired shapes that the old one used be freed.
    b.body_->setCollisionShape(compound.get());
    b.compound_ = std::move(compound);
    b.retired_.clear();

    int flags = b.body_->getCollisionFlags();
    if (b.isKinematic) {
        b.body_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.body_->setMassProps(0, btVector3(0, 0, 0));
    } else {
        float mass = b.mass;
        if (!(mass > 0)) {
            Log::error("RigidBody on \"" + b.object().name() + "\": mass " +
                       std::to_string(b.mass) + " must be above 0; using 0.001");
            mass = 0.001f;
        }
        btVector3 inertia(0, 0, 0);
        // Without solid colliders the inertia stays zero, which Bullet stores as zero inverse
        // inertia, so torques do not turn the body.
        if (b.compound_->getNumChildShapes() > 0) b.compound_->calculateLocalInertia(mass, inertia);
        b.body_->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        b.body_->setMassProps(mass, inertia);
    }
    b.body_->updateInertiaTensor();
    // Keeps the mass as set, not the corrected one, so a mass of 0 is reported at a rebuild and
    // not at every sync.
    b.builtMass_ = b.mass;
    b.builtCom_ = com;
    b.builtKinematic_ = b.isKinematic;
    b.dirty_ = false;
    addBodyToWorld(b);
    // The held impulse needs the body's real mass, so it is applied after the first build, and
    // once only. A kinematic body drops it.
    if (!b.everBuilt_) {
        b.everBuilt_ = true;
        if (!b.builtKinematic_ && b.pendingImpulse_ != glm::vec3(0))
            b.body_->applyCentralImpulse(bt::vec(b.pendingImpulse_));
        b.pendingImpulse_ = glm::vec3(0);
    }
}

// Adds the body where its object stands now (the object may have moved while it was out).
void PhysicsWorld::addBodyToWorld(RigidBody& b) {
    SceneObject& o = b.object();
    btTransform t = bt::pose(o.position(), o.rotation()) *
                    btTransform(btQuaternion::getIdentity(), bt::vec(b.builtCom_));
    b.body_->setCenterOfMassTransform(t);
    b.lastPos_ = o.position();
    b.lastRot_ = o.rotation();
    b.lastBodyPos_ = bt::vec(t.getOrigin());
    b.lastBodyRot_ = bt::quat(t.getRotation());
    if (b.builtKinematic_) {
        dynamics_->addRigidBody(b.body_.get(), kKinematic, kMaskKinematic);
        b.body_->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        dynamics_->addRigidBody(b.body_.get(), kDynamic, kAll);
        b.body_->forceActivationState(b.neverSleep ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        // Starts the sleep timer afresh, so time spent at rest earlier does not put the body to
        // sleep soon after it returns.
        b.body_->setDeactivationTime(0);
        b.builtNeverSleep_ = b.neverSleep;
    }
    // Must be set before placeTriggers(), which does nothing for a body outside the world. The
    // triggers are placed before they are added, so their first bounds are computed at the right
    // spot.
    b.inWorld_ = true;
    placeTriggers(b);
    for (Collider* c : b.triggers_)
        if (c->own_ && !c->own_->getBroadphaseHandle())
            dynamics_->addCollisionObject(c->own_.get(), kBodyTrigger, kAll);
}

void PhysicsWorld::removeBodyFromWorld(RigidBody& b) {
    if (b.velocityPending_) settleVelocity(b);
    for (Collider* c : b.triggers_)
        if (c->own_ && c->own_->getBroadphaseHandle())
            dynamics_->removeCollisionObject(c->own_.get());
    wakeTouching(b.body_.get());
    dynamics_->removeRigidBody(b.body_.get());
    b.inWorld_ = false;
}

void PhysicsWorld::placeTriggers(RigidBody& b) {
    if (!b.inWorld_ || b.triggers_.empty()) return;
    const btTransform& body = b.body_->getWorldTransform();
    for (Collider* c : b.triggers_)
        c->own_->setWorldTransform(body * childTransform(*c, b.builtCom_));
}

void PhysicsWorld::fixedStep(World& world, float dt) {
    sync();
    // With 0 substeps Bullet advances by exactly `dt` in one go, without splitting or saving up
    // time itself.
    dynamics_->stepSimulation(dt, 0);
    ++steps_;
    writeBack();
    collectPairs(dt);
    // Handlers run last: the objects already have their new poses, and a handler that removes
    // colliders cannot disturb the walk over the manifolds.
    contacts_.dispatch(world);
}

void PhysicsWorld::writeBack() {
    for (RigidBody* b : bodies_) {
        if (!b->inWorld_ || b->builtKinematic_) continue;
        const btTransform& t = b->body_->getWorldTransform();
        glm::vec3 bodyPos = bt::vec(t.getOrigin());
        glm::quat bodyRot = bt::quat(t.getRotation());
        // A body that did not move, such as a sleeping one, leaves its object untouched.
        if (sameBits(bodyPos, b->lastBodyPos_) && sameBits(bodyRot, b->lastBodyRot_)) continue;
        b->lastBodyPos_ = bodyPos;
        b->lastBodyRot_ = bodyRot;
        SceneObject& o = b->object();
        // Undoes the centre-of-mass shift from addBodyToWorld(). Unrotated, with an offset of (0,
        // -0.5, 0), a body at y 0.5 gives an object at y 1.
        o.setPose(bodyPos - bodyRot * b->builtCom_, bodyRot);
        // Read back from the object and not copied from the values passed in, because syncBody()
        // compares with what these getters return.
        b->lastPos_ = o.position();
        b->lastRot_ = o.rotation();
    }
}

// Bodies asleep against something that moves or goes would otherwise hang in the air. Only
// objects in a manifold of the last step can be in one now (none are made between steps).
void PhysicsWorld::wakeTouching(const btCollisionObject* o) {
    if (o->getUserIndex3() != manifoldMark_) return;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        if (m->getBody0() == o)
            const_cast<btCollisionObject*>(m->getBody1())->activate();
        else if (m->getBody1() == o)
            const_cast<btCollisionObject*>(m->getBody0())->activate();
    }
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == kIsCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() != kIsBody) return nullptr;
    auto* b = static_cast<RigidBody*>(o->getUserPointer());
    // The slot may be null if the collider was unbuilt after the last rebuild, and callers then
    // skip the hit. An index outside the list, such as -1, falls back to the first collider still
    // there.
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->solids_.size())
        return b->solids_[static_cast<size_t>(childIndex)];
    for (Collider* c : b->solids_)
        if (c) return c;
    return nullptr;
}

// A manifold's pair is the two colliders of its first penetrating point (or of its first point).
void PhysicsWorld::collectPairs(float dt) {
    contacts_.beginStep(dt);
    ++manifoldMark_;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const_cast<btCollisionObject*>(m->getBody0())->setUserIndex3(manifoldMark_);
        const_cast<btCollisionObject*>(m->getBody1())->setUserIndex3(manifoldMark_);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        int at = -1;
        for (int p = 0; p < points && at < 0; ++p)
            if (m->getContactPoint(p).getDistance() <= 0) at = p;
        const btManifoldPoint& pt = m->getContactPoint(at < 0 ? 0 : at);
        Collider* a = colliderOf(m->getBody0(), pt.m_index0);
        Collider* b = colliderOf(m->getBody1(), pt.m_index1);
        if (!a || !b || a == b) continue;
        if (!contacts_.observe(a->id_, b->id_, at >= 0)) continue;
        bool zone = a->builtTrigger_ || b->builtTrigger_;
        if (zone && !a->builtTrigger_) std::swap(a, b);
        const uint64_t lo = std::min(a->id_, b->id_), hi = std::max(a->id_, b->id_);
        began_.push_back({lo << 32 | hi, a, b, zone});
    }
    contacts_.endStep();
    // The manifolds' order is Bullet's bookkeeping (when each pair was found, which went since):
    // the step's events go out in the order of their colliders instead, so an earlier or later
    // find of a pair does not reorder what the behaviours hear.
    std::sort(began_.begin(), began_.end(),
              [](const BeganPair& x, const BeganPair& y) { return x.key < y.key; });
    for (const BeganPair& p : began_) contacts_.began(p.a->object(), p.b->object(), p.zone);
    began_.clear();
}

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction,
                                                float maxDistance, bool hitTriggers,
                                                const SceneObject* passThrough) const {
    float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;
    glm::vec3 to = origin + direction / length * maxDistance;

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        bool triggers = false;
        const SceneObject* skip = nullptr;
        int child = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!triggers && (proxy->m_collisionFilterGroup & kTriggers)) return false;
            if (!skip) return true;
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const SceneObject* owner = nullptr;
            if (o->getUserIndex() == kIsCollider)
                owner = &static_cast<const Collider*>(o->getUserPointer())->object();
            else if (o->getUserIndex() == kIsBody)
                owner = &static_cast<const RigidBody*>(o->getUserPointer())->object();
            return !owner || (owner != skip && !owner->isDescendantOf(*skip));
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    } cb(bt::vec(origin), bt::vec(to));
    cb.triggers = hitTriggers;
    cb.skip = passThrough;
    rayTest(bt::vec(origin), bt::vec(to), cb);
    if (!cb.hasHit()) return std::nullopt;
    Collider* c = colliderOf(cb.m_collisionObject, cb.child);
    if (!c) return std::nullopt;
    RaycastHit hit;
    hit.collider = c;
    hit.object = &c->object();
    hit.point = bt::vec(cb.m_hitPointWorld);
    hit.normal = glm::normalize(bt::vec(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return hit;
}

} // namespace fl
