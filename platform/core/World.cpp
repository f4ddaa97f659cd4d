/*
 * Runs the frame in a fixed order and carries objects from creation to release. Objects enter
 * through adopt(); their behaviours get onCreate and onEnabled from wake() or componentAttached(),
 * then sit in a queue that runStarts() empties at step 3 of a frame that is not held. From then on
 * eachLive() calls their frame hooks. destroy() only queues, and flushDestroyed() does the work at
 * the end of the frame, so objects stay in memory while frame hooks run. Version counters tell the
 * cached passes and look-ups when to refill.
 */
#include "platform/core/World.h"

#include "platform/core/Blueprint.h"
#include "platform/core/MainThread.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace fl {

World::World() {
    MainThread::claim();
    Log::flushRepeats(); // errors are counted per world
}

World::~World() {
    // The order below matters: behaviours_ holds raw pointers into components that objects_ owns,
    // and the layers go last, so they still exist while component destructors run.
    Log::flushRepeats();
    // Everything goes, persistent objects too; hooks are not called on the way out.
    scheduler_ = Scheduler{};
    behaviours_.clear();
    objects_.clear();
    subsystems_.clear();
}

void World::logError(const Component* c, std::string_view op, std::string_view what) {
    std::string who = c ? c->className() : std::string("engine");
    // Hooks and repeating calls meet the same fault every frame or period: once, then counted.
    Log::recurringError(who + "." + std::string(op) + ": " + std::string(what));
}

// For a missing reference, searches the fields from the component's own class up through its bases
// and names the first one that holds the failed handle. With no component or no matching field,
// the exception's own text is logged.
void World::logCaught(const Component* c, std::string_view op, const std::exception& e) {
    auto* missing = dynamic_cast<const MissingReference*>(&e);
    if (missing && c)
        for (const ClassInfo* ci = c->classInfo(); ci; ci = ci->base)
            for (const FieldInfo& f : ci->fields)
                if (f.holds && f.holds(*c, missing->handle())) {
                    logError(c, op,
                             "missing reference: the " + missing->typeName() + " in field \"" +
                                 f.name + "\" is not set or no longer exists");
                    return;
                }
    logError(c, op, e.what());
}

SceneObject& World::adopt(std::unique_ptr<SceneObject> obj, SceneObject* parent) {
    MainThread::check("creating an object");
    // Checked before anything is stored, and the name is read here because obj is empty after the
    // move below.
    checkChange(*this, {Change::CreateObject, parent, obj->name()});
    SceneObject& ref = *obj;
    objects_.push_back(std::move(obj));
    ++structureVersion_;
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
        // A child takes its parent's template flag, so whatever is created under a template stays
        // inactive with it.
        ref.template_ = parent->template_;
        ref.poseChanged();
        ref.scaleChanged();
    }
    ref.adopted_ = true;
    ref.activeInHierarchy_ =
        ref.activeSelf_ && !ref.template_ && (!parent || parent->activeInHierarchy_);
    return ref;
}

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    SceneObject& o = adopt(std::make_unique<SceneObject>(*this, std::move(name)), parent);
    // Waking waits for endBatch(). Outside a batch there is nothing to wake yet: behaviours added
    // later wake in componentAttached().
    if (batchDepth_ > 0) batch_.push_back(&o);
    return o;
}

SceneObject& World::createTemplate(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    obj->template_ = true;
    return adopt(std::move(obj), parent);
}

void World::componentAttached(SceneObject& obj, Component& c) {
    // Makes the lists cached by findComponents() stale, for components that are not behaviours
    // too.
    ++componentCount_;
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b) return;
    // Invariant: behaviours_[b->slot_] == b. eachLive() resumes from this index and destroyNow()
    // clears it.
    b->slot_ = behaviours_.size();
    behaviours_.push_back(b);
    ++behaviourVersion_;
    // Left with created_ false, so wake() picks it up when the batch ends or the object is
    // activated.
    if (batchDepth_ > 0 || !obj.activeInHierarchy_) return;
    // Added to a live, active object: it wakes at once.
    b->created_ = true;
    guard(b, "onCreate", [&] { b->onCreate(); });
    behaviourEnabledChanged(*b);
}

void World::beginBatch() {
    ++batchDepth_;
}

void World::endBatch() {
    if (--batchDepth_ > 0) return;
    std::vector<SceneObject*> batch;
    // Swapped out first: a hook run by wake() may open a batch of its own, which then fills a
    // fresh list and wakes it separately.
    batch.swap(batch_);
    std::vector<Ref<SceneObject>> refs(batch.begin(), batch.end());
    for (auto& r : refs)
        if (SceneObject* o = r.tryGet()) wake(*o);
}

// onCreate for every behaviour of the object (disabled ones too), then onEnabled for the
// enabled ones, then each is queued to start.
void World::wake(SceneObject& obj) {
    if (!obj.activeInHierarchy_ || obj.destroying_) return;
    // Walked by index with the size read again, since a hook may add components. One added here
    // has already woken in componentAttached(), and created_ makes this loop skip it.
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(obj.components_[i].get());
        if (!b || b->created_) continue;
        b->created_ = true;
        guard(b, "onCreate", [&] { b->onCreate(); });
        // The hook switched the object off. Behaviours not reached keep created_ false and get
        // their onCreate at the next activation.
        if (!obj.activeInHierarchy_) return;
    }
    // A second loop, so that every behaviour on the object has had onCreate before any gets
    // onEnabled from here.
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(obj.components_[i].get());
        if (b && b->created_) behaviourEnabledChanged(*b);
        if (!obj.activeInHierarchy_) return;
    }
}

// Compares the present state with the last one the behaviour was told of, so calling it again
// without a change does nothing, and onEnabled and onDisabled strictly alternate. A behaviour that
// never heard onEnabled never hears onDisabled.
void World::behaviourEnabledChanged(Behaviour& b) {
    SceneObject& o = b.object();
    bool live = b.enabled_ && o.activeInHierarchy_ && !o.destroying_ && b.created_;
    if (live && !b.enabledNotified_) {
        // Set before the hook: if the hook turns the behaviour off, a nested call sees true here
        // and sends the matching onDisabled.
        b.enabledNotified_ = true;
        guard(&b, "onEnabled", [&] { b.onEnabled(); });
        if (!b.started_) queueStart(b);
    } else if (!live && b.enabledNotified_) {
        b.enabledNotified_ = false;
        guard(&b, "onDisabled", [&] { b.onDisabled(); });
    }
}

void World::queueStart(Behaviour& b) {
    if (b.startQueued_ || b.started_) return;
    b.startQueued_ = true;
    startQueue_.push_back(Ref<Behaviour>(b));
}

void World::activated(const std::vector<SceneObject*>& turnedOn) {
    if (batchDepth_ > 0) return; // the batch wakes them
    std::vector<Ref<SceneObject>> refs(turnedOn.begin(), turnedOn.end());
    for (auto& r : refs)
        if (SceneObject* o = r.tryGet()) wake(*o);
}

void World::deactivated(const std::vector<SceneObject*>& turnedOff) {
    // Takes effect at once, even inside a batch, unlike activated(). Refs let the loop pass over
    // an object that is gone by its turn.
    std::vector<Ref<SceneObject>> refs(turnedOff.begin(), turnedOff.end());
    for (auto& r : refs) {
        SceneObject* o = r.tryGet();
        if (!o) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(o->components_[i].get());
            if (!b) continue;
            scheduler_.stopAllOf(*b);
            behaviourEnabledChanged(*b);
        }
    }
}

void World::runStarts() {
    // The size is read on each turn, so a behaviour queued by another's onStart starts in this
    // same run.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i].tryGet();
        if (!b) continue;
        // Cleared even if the behaviour is off now, or queueStart() would refuse it when it is
        // enabled again.
        b->startQueued_ = false;
        if (b->started_ || !b->isActiveAndEnabled()) continue;
        b->started_ = true;
        // Makes the cached passes refill, so the behaviour gets its frame hooks from this frame
        // on.
        ++behaviourVersion_;
        guard(b, "onStart", [&] { b->onStart(); });
    }
    startQueue_.clear();
}

namespace {
// The index into passes_ for a hook bit; a bit that is none of the first three gets 3, the
// overlay's pass.
int passIndex(uint8_t hook) {
    return hook == kHookFixedStep ? 0 : hook == kHookFrame ? 1 : hook == kHookLateFrame ? 2 : 3;
}
} // namespace

void World::refreshPass(uint8_t hook) {
    Pass& p = passes_[passIndex(hook)];
    p.live.clear();
    for (Behaviour* b : behaviours_) {
        if (!b || !b->started_ || !b->enabled_) continue;
        if (!b->object_->activeInHierarchy_ || b->object_->destroying_) continue;
        // Classes that do not override the hook are left out of its pass. Without class info that
        // can't be known, so the behaviour stays in.
        if (b->classInfo() && (b->classInfo()->hooksLeftOut & hook)) continue;
        p.live.push_back(b);
    }
    p.structureVersion = structureVersion_;
    p.behaviourVersion = behaviourVersion_;
}

// `hook`: one of the frame's HookBits, whose pass walks the behaviours live for it while nothing
// changes; 0: every behaviour is looked at.
template <class F> void World::eachLive(uint8_t hook, const char* op, F&& f) {
    // Behaviours added during the pass have not started, so they wait for the next frame. While
    // a pass runs the list keeps its slots (gone ones read nullptr), so nothing is met twice.
    const size_t n = behaviours_.size();
    // While this is above 0, destroyNow() leaves nullptr gaps instead of moving slots under the
    // walk.
    ++passDepth_;
    {
        HookScope in(*this);
        size_t from = 0; // where a walk over every slot begins
        if (hook) {
            const Pass& p = passes_[passIndex(hook)];
            if (p.structureVersion != structureVersion_ || p.behaviourVersion != behaviourVersion_)
                refreshPass(hook);
            const uint64_t structure = structureVersion_, behaviours = behaviourVersion_;
            // Leaves the full walk below empty unless a hook changes something.
            from = n;
            for (size_t i = 0; i < p.live.size(); ++i) {
                Behaviour* b = p.live[i];
                if (!b->started_ || !b->enabled_) continue;
                const SceneObject& o = *b->object_;
                if (!o.activeInHierarchy_ || o.destroying_) continue;
                guardInScope(b, op, [&] { f(*b); });
                // A hook changed what is live: the rest of the pass looks at every later slot,
                // as it stands when reached.
                if (structureVersion_ != structure || behaviourVersion_ != behaviours) {
                    // With n = 10, if the hook in slot 4 creates an object, the walk goes on over
                    // slots 5 to 9, and the new behaviours from slot 10 up are not met. Reading
                    // slot_ after the hook is fine, as destroy() only queues.
                    from = b->slot_ + 1;
                    break;
                }
            }
        }
        for (size_t i = from; i < n; ++i) {
            Behaviour* b = behaviours_[i];
            if (!b || !b->started_ || !b->enabled_) continue;
            const SceneObject& o = *b->object_;
            if (!o.activeInHierarchy_ || o.destroying_) continue;
            if (hook && b->classInfo() && (b->classInfo()->hooksLeftOut & hook)) continue;
            guardInScope(b, op, [&] { f(*b); });
        }
    }
    if (--passDepth_ == 0 && behavioursHaveGaps_) compactBehaviours();
}

void World::compactBehaviours() {
    // Keeps creation order, which is the order hooks are called in; the slots are then renumbered
    // to match.
    std::erase(behaviours_, nullptr);
    for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->slot_ = i;
    behavioursHaveGaps_ = false;
}

void World::frame(float realDelta) {
    MainThread::check("running a frame");
    PhaseScope framing(*this, Phase::Input); // between frames again once it returns
    // Written as a negation so that NaN becomes 0 as well as negative values.
    if (!(realDelta >= 0)) realDelta = 0;
    // Asked once, so every step of this frame agrees even if the answer changes midway.
    held_ = hold_ && hold_();
    const float sceneDelta = held_ ? 0.0f : realDelta;
    time_.unscaledDeltaTime = sceneDelta;
    // The clamp comes before the scale: a delta of 0.5 at timeScale 2 gives 1/3 * 2, about 0.67,
    // while unscaledDeltaTime stays 0.5.
    time_.deltaTime = std::min(sceneDelta, Time::kMaxDelta) * time_.timeScale;
    time_.unscaledTime += realDelta;
    time_.sceneRealTime += sceneDelta;
    time_.time += time_.deltaTime;
    ++time_.frameCount;

    for (auto& s : subsystems_) s->pollInput(*this); // 1
    if (!held_) {
        phase_ = Phase::SceneSwitch;
        for (auto& s : subsystems_) s->switchScene(*this); // 2
        phase_ = Phase::Start;
        runStarts(); // 3
        // After runStarts(), so a behaviour hears a held touch only once its onStart has run.
        if (!heldTouches_.empty()) deliverHeldTouches();
        phase_ = Phase::FixedStep;
        fixedAccumulator_ += time_.deltaTime; // 4
        const double step = Time::kFixedStep;
        // A step's hooks and events see the step's delta, as the physics does.
        const float frameDelta = time_.deltaTime;
        // A scaled delta of 0.05 on an empty accumulator runs two steps and carries about 0.01
        // over. The small tolerance lets a sum that rounding left just short of a step still
        // count. At timeScale 1 the clamp allows at most 17 steps in a frame. time_.time does not
        // move between them.
        while (fixedAccumulator_ + 1e-9 >= step) {
            fixedAccumulator_ -= step;
            time_.deltaTime = Time::kFixedStep;
            eachLive(kHookFixedStep, "onFixedStep", [](Behaviour& b) { b.onFixedStep(); });
            for (auto& s : subsystems_) s->fixedStep(*this, Time::kFixedStep);
        }
        time_.deltaTime = frameDelta;
        phase_ = Phase::Frame;
        eachLive(kHookFrame, "onFrame", [](Behaviour& b) { b.onFrame(); }); // 5
    }
    phase_ = Phase::Scheduled;
    // Runs in held frames too. With no component to name, errors are logged under "engine".
    MainThread::runPosted([this](const std::function<void()>& work) { // 6
        guard(nullptr, "posted work", work);
    });
    if (!held_) scheduler_.run(time_, *this);
    for (auto& s : subsystems_)
        if (!held_ || s->runsWhileHeld()) s->update(*this);
    phase_ = Phase::LateFrame;
    if (!held_) eachLive(kHookLateFrame, "onLateFrame", [](Behaviour& b) { b.onLateFrame(); }); // 7
    if (windowed_) {                                                                            // 8
        phase_ = Phase::Render;
        for (auto& s : subsystems_) s->render(*this);
        overlayPass();
    }
    phase_ = Phase::EndOfFrame;
    // Held frames flush as well, but the scaled clock stands, so a delayed destruction does not
    // come due during a hold.
    flushDestroyed(); // 9
    for (auto& s : subsystems_) s->endFrame(*this);
}

void World::overlayPass() {
    eachLive(kHookOverlay, "onOverlay", [](Behaviour& b) { b.onOverlay(); });
}

void World::dispatchAppPause(bool paused) {
    eachLive(0, "onAppPause", [paused](Behaviour& b) { b.onAppPause(paused); });
}

void World::dispatchZoneEntered(SceneObject& self, SceneObject& other) {
    dispatchTouch(self, other, true);
}

void World::dispatchContact(SceneObject& self, SceneObject& other) {
    dispatchTouch(self, other, false);
}

void World::dispatchTouch(SceneObject& self, SceneObject& other, bool zone) {
    Ref<SceneObject> otherRef(other), selfRef(self);
    HookScope in(*this);
    // Liveness first: a hook may have destroyed either object.
    for (size_t i = 0; selfRef.alive() && otherRef.alive() && i < self.components_.size(); ++i) {
        // Null for a component that is not a behaviour.
        Behaviour* b = self.components_[i]->behaviour_;
        if (!b || !b->isActiveAndEnabled()) continue;
        if (!b->started_) {
            // Made this step (in a trigger, in onFixedStep or in an event): the pair is touching
            // from now on, so it hears of it once it has started.
            if (b->startQueued_) heldTouches_.push_back({Ref<Behaviour>(b), otherRef, zone});
            continue;
        }
        if (zone)
            guardInScope(b, "onZoneEntered", [&] { b->onZoneEntered(other); });
        else
            guardInScope(b, "onContact", [&] { b->onContact(other); });
    }
}

void World::deliverHeldTouches() {
    std::vector<HeldTouch> held;
    // Emptied first, because a receiver that is still waiting is put back into heldTouches_ below.
    held.swap(heldTouches_);
    for (const HeldTouch& h : held) {
        Behaviour* b = h.receiver.tryGet();
        SceneObject* other = h.other.tryGet();
        // A touch is dropped for good if either side is gone or the receiver is off by now.
        if (!b || !other || !b->isActiveAndEnabled()) continue;
        if (!b->started_) { // still waiting (enabled again before it could start)
            if (b->startQueued_) heldTouches_.push_back(h);
            continue;
        }
        guard(b, h.zone ? "onZoneEntered" : "onContact",
              [&] { h.zone ? b->onZoneEntered(*other) : b->onContact(*other); });
    }
}

// True means the operation exists, not that it succeeded: a wrong argument or an exception is
// logged and still gives true.
bool World::callOp(Component& c, std::string_view op, const OpArg& arg) {
    const OpInfo* info = c.classInfo() ? c.classInfo()->op(op) : nullptr;
    if (!info) return false;
    if (info->kind == OpKind::Sequence) {
        auto* b = dynamic_cast<Behaviour*>(&c);
        if (!b) return false;
        guard(&c, op, [&] { b->startSequence(info->name); });
        return true;
    }
    OpArg a = arg;
    // A control may carry an int for an operation that takes a float, and vice versa.
    if (info->kind == OpKind::Float && std::holds_alternative<int>(a))
        a = static_cast<float>(std::get<int>(a));
    // Rounds to the nearest int, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    if (info->kind == OpKind::Int && std::holds_alternative<float>(a))
        a = static_cast<int>(std::lround(std::get<float>(a)));
    // An operation without a parameter accepts any argument and ignores its kind.
    bool fits = (info->kind == OpKind::None) ||
                (info->kind == OpKind::Int && std::holds_alternative<int>(a)) ||
                (info->kind == OpKind::Float && std::holds_alternative<float>(a)) ||
                (info->kind == OpKind::String && std::holds_alternative<std::string>(a));
    if (!fits) {
        logError(&c, op, "called with the wrong kind of argument");
        return true;
    }
    guard(&c, op, [&] { info->call(c, a); });
    return true;
}

SceneObject& World::instantiate(const SceneObject& original, SceneObject* parent) {
    return instantiate(original, original.position(), original.rotation(), parent);
}

SceneObject& World::instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                                SceneObject* parent) {
    MainThread::check("instantiating");
    // The scene builder's path: the same flags, in the same order, as a scene file gives.
    checkChange(*this, {Change::Instantiate, parent, original.name()});
    const Blueprint bp = Blueprint::of(original);
    beginBatch();
    SceneObject* root = nullptr;
    try {
        root = bp.build(*this, parent).front();
        // Set before the batch ends, so the copy's onCreate hooks already see the final pose.
        root->setPose(position, rotation);
    } catch (...) {
        // Without this batchDepth_ would never return to 0 and nothing would wake again. If this
        // is the outermost batch, objects built before the throw are woken here.
        endBatch();
        throw;
    }
    endBatch();
    return *root;
}

// Only adds a request. An object may be queued several times, also with a delay and then without:
// the earliest due request wins and later ones find it gone.
void World::destroy(SceneObject& object, float delay) {
    checkChange(*this, {Change::Destroy, &object});
    if (object.destroying_) return;
    if (delay > 0) {
        // Due by the scaled clock: asked at time 10 with delay 2, it goes in the first flush where
        // time is at least 12. The -1 below means due at the next flush.
        pendingDestroy_.push_back({Ref<SceneObject>(object), time_.time + delay});
        return;
    }
    pendingDestroy_.push_back({Ref<SceneObject>(object), -1});
}

void World::destroy(const Ref<SceneObject>& object, float delay) {
    if (SceneObject* o = object.tryGet()) destroy(*o, delay);
}

// destroying_ is set only when destruction is carried out, so an object passed to destroy() this
// frame is still found until the flush.
SceneObject* World::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroying_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroying_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

SceneObject* World::find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroying_ && o->name_ == name) return o.get();
    return nullptr;
}

// What onDestroyed destroys goes in the same flush, not a frame later: sweeps until no hook
// asks for more.
void World::flushDestroyed() {
    constexpr int kMaxSweeps = 16;
    for (int sweep = 0; !pendingDestroy_.empty(); ++sweep) {
        std::vector<SceneObject*> roots;
        std::vector<PendingDestroy> later;
        for (auto& p : pendingDestroy_) {
            SceneObject* o = p.object.tryGet();
            // Drops requests for objects that have already gone, including with a parent.
            if (!o || o->destroying_) continue;
            if (p.at >= 0 && p.at > time_.time) {
                later.push_back(p);
                continue;
            }
            roots.push_back(o);
        }
        if (roots.empty()) {
            // Only delayed requests are left; they wait for a later frame.
            pendingDestroy_ = std::move(later);
            return;
        }
        // Sweeps 0 to 15 destroy; the next one stops here and leaves pendingDestroy_ untouched, so
        // no request is lost.
        if (sweep == kMaxSweeps) {
            Log::error("engine.destroy: onDestroyed hooks keep destroying objects; " +
                       std::to_string(roots.size()) + " go at the end of the next frame");
            return;
        }
        // Stored before destroyNow(), because onDestroyed hooks append their own requests to this
        // list.
        pendingDestroy_ = std::move(later);
        destroyNow(std::move(roots));
    }
}

// Works in three stages: mark every object of the subtrees, run the hooks while all of them are
// still in memory, then unlink and free.
void World::destroyNow(std::vector<SceneObject*> roots) {
    PhaseScope going(*this, Phase::Destroying);
    std::vector<SceneObject*> all;
    std::function<void(SceneObject*)> collect = [&](SceneObject* o) {
        // Lets the roots contain duplicates, or an object together with its own ancestor.
        if (o->destroying_) return;
        o->destroying_ = true;
        all.push_back(o);
        for (auto* c : o->children_) collect(c);
    };
    for (auto* r : roots) collect(r);
    if (all.empty()) return;
    // Raised before the hooks run, so cached passes and look-ups refill without the marked objects
    // and hold no pointer to them once they are freed.
    ++structureVersion_;
    for (auto* o : all)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(o->components_[i].get());
            if (!b) continue;
            scheduler_.stopAllOf(*b);
            scheduler_.cancelInvoke(*b, {});
            // A behaviour whose onCreate never ran, such as one on an object that was never
            // active, gets no onDestroyed.
            if (b->created_) guard(b, "onDestroyed", [&] { b->onDestroyed(); });
        }
    for (auto* o : all) {
        // Only the top of a subtree has to leave a surviving parent's list; the others go along
        // with their parents.
        if (o->parent_ && !o->parent_->destroying_) std::erase(o->parent_->children_, o);
        for (auto& c : o->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours_[b->slot_] = nullptr;
    }
    // The objects are freed here, so no pointer in behaviours_ may still lead to them.
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroying_; });
    behavioursHaveGaps_ = true;
    if (passDepth_ == 0) compactBehaviours();
}

void World::replaceScene(const std::string& name, const std::function<void()>& build) {
    checkChange(*this, {Change::ReplaceScene, nullptr, name});
    // onDestroyed may create objects; they go too, until a sweep finds nothing new.
    constexpr int kMaxSweeps = 16;
    for (int sweep = 0;; ++sweep) {
        std::vector<SceneObject*> roots;
        // Roots only, as children go with them. A child of a persistent object therefore stays,
        // whatever its own flag says.
        for (auto& o : objects_)
            if (!o->parent_ && !o->persistent_ && !o->destroying_) roots.push_back(o.get());
        if (roots.empty()) break;
        if (sweep == kMaxSweeps) {
            Log::error("engine.replaceScene: onDestroyed hooks keep creating objects; " +
                       std::to_string(roots.size()) +
                       " stay. Create them after the switch (in onCreate of the new scene)");
            break;
        }
        // Destroys at once instead of queueing, so the old scene is gone before build() runs.
        destroyNow(roots);
    }
    sceneName_ = name;
    // Lasts until the function returns, so the hooks that endBatch() wakes also run in the
    // Building phase.
    PhaseScope building(*this, Phase::Building);
    beginBatch();
    try {
        build();
    } catch (...) {
        // Closes the batch before passing the error on, as in instantiate(); what was built so far
        // stays in the world.
        endBatch();
        throw;
    }
    endBatch();
}

} // namespace fl
