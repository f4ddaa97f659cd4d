#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRange.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Subsystem.h"
#include "platform/core/Time.h"
#include "platform/core/TypeSlot.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace fl {

// The running game: every scene object, the clock, the scheduler and the platform layers, and
// the frame that drives them.
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Objects.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // A template is never active and never found; instantiate() copies it.
    SceneObject& createTemplate(std::string name, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original, glm::vec3 position, glm::quat rotation,
                             SceneObject* parent = nullptr);
    // Destruction happens at the end of the frame (or after `delay` scaled seconds); destroying
    // twice is harmless.
    void destroy(SceneObject& object, float delay = 0);
    void destroy(const Ref<SceneObject>& object, float delay = 0);

    // Active objects only, in creation order.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // The same one at a time, without a list (for a look-up made several times a second); `f`
    // must not create, destroy, activate or deactivate objects.
    template <class F> void forEachWithTag(std::string_view tag, F&& f) const {
        for (auto& o : objects_)
            if (o->activeInHierarchy_ && !o->destroying_ && o->tag_ == tag) f(*o);
    }
    SceneObject* find(std::string_view name) const;
    template <class T> T* findComponent() const {
        for (auto& o : objects_)
            if (o->activeInHierarchy_ && !o->destroying_)
                if (T* t = o->find<T>()) return t;
        return nullptr;
    }
    // Kept per type until the structure changes or a component is added, so a look-up made
    // every frame walks the objects only when something changed.
    template <class T> std::vector<T*> findComponents(bool includeInactive = false) const {
        const std::vector<void*>& list = cachedComponents<T>(includeInactive).list;
        std::vector<T*> out;
        out.reserve(list.size());
        for (void* t : list) out.push_back(static_cast<T*>(t));
        return out;
    }
    // The same list without a copy, for a walk each frame that changes nothing in the scene (the
    // renderer's): it is the look-up's own list, so it holds only until an object is created,
    // destroyed, re-parented, switched on or off or given a component. A walk that may do any of
    // those (a hook, a bound operation) takes findComponents()'s copy.
    template <class T> ComponentRange<T> eachComponent(bool includeInactive = false) const {
        const Found& f = cachedComponents<T>(includeInactive);
        return ComponentRange<T>(f.list, f.refills);
    }
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    // Goes up whenever an object is created, destroyed, re-parented or changes its active flag
    // in hierarchy: a layer that keeps lists of live objects refreshes them when it moved.
    uint64_t structureVersion() const { return structureVersion_; }

    // Scenes: every non-persistent object goes (onDestroyed; objects those hooks create go too),
    // then `build` creates the new scene's objects; they wake up together, in creation order,
    // once it returns. Not from a hook (an engine error): a hook asks the SceneManager, which
    // switches at step 2 of the next frame.
    void replaceScene(const std::string& name, const std::function<void()>& build);
    const std::string& sceneName() const { return sceneName_; }
    // Objects created inside a batch wake up together when the outermost batch ends.
    void beginBatch();
    void endBatch();

    // Time.
    const Time& time() const { return time_; }
    void setTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }

    // One frame of `realDelta` seconds (see the order in World.cpp).
    void frame(float realDelta);

    // Something outside the game has the whole screen (a full-screen advert): each frame that
    // begins with `held` answering true is a held frame, in which the scene stands still (no
    // scene switch, starts, steps, frame hooks, delayed calls, sequences or tweens; the deltas
    // are 0 and the scaled clock stands) and only input, posted work, the device's layers
    // (Subsystem::runsWhileHeld), drawing and the end of the frame run. It goes on where it
    // stood with the first frame that is not held.
    void holdWhile(std::function<bool()> held) { hold_ = std::move(held); }
    bool held() const { return held_; }

    // The dispatch guard: runs `f`; an error is logged as "error: Class.op: what" and swallowed.
    // Everything a hook does runs inside one, so inHook() tells game code from the frame itself.
    template <class F> bool guard(const Component* c, std::string_view op, F&& f) {
        HookScope in(*this);
        return guardInScope(c, op, f);
    }
    bool inHook() const { return hookDepth_ > 0; }
    // The step the world is in; what each allows of the calls that create, destroy, move,
    // switch scenes or start sequences is the table in Lifecycle.cpp (and README.md beside it).
    Phase phase() const { return phase_; }
    // A run of dispatches (a pass, the scheduler's run) counts as hook code once, and guards
    // each dispatch with guardInScope.
    class HookScope {
      public:
        explicit HookScope(World& w) : w_(w) { ++w_.hookDepth_; }
        ~HookScope() { --w_.hookDepth_; }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;

      private:
        World& w_;
    };
    template <class F> bool guardInScope(const Component* c, std::string_view op, F&& f) {
        return guardNamed(
            c, [op] { return op; }, f);
    }
    // The operation's name is asked for only when there is an error to log.
    template <class N, class F> bool guardNamed(const Component* c, N&& name, F&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            logCaught(c, name(), e);
            return false;
        }
    }
    static void logError(const Component* c, std::string_view op, std::string_view what);
    // logError for what a guard caught; a missing reference names the field it was.
    static void logCaught(const Component* c, std::string_view op, const std::exception& e);

    // Operations by name (controls, delayed calls, play scripts). False when there is none.
    bool callOp(Component& c, std::string_view op, const OpArg& arg = {});

    // Event delivery from the platform layers.
    void dispatchZoneEntered(SceneObject& self, SceneObject& other);
    void dispatchContact(SceneObject& self, SceneObject& other);
    void dispatchAppPause(bool paused);
    void overlayPass();

    Scheduler& scheduler() { return scheduler_; }

    // Platform layers, one per type, called in the order they were added.
    template <class T> T& add(std::unique_ptr<T> s) {
        T& ref = *s;
        setService(TypeSlot::of<T>(), s.get());
        subsystems_.push_back(std::move(s));
        return ref;
    }
    // A service that takes no part in the frame (the preference store, the device); not owned.
    template <class T> void provide(T* service) { setService(TypeSlot::of<T>(), service); }
    template <class T> T* service() const {
        const size_t slot = TypeSlot::of<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
    }
    template <class T> T& get() const {
        if (T* t = service<T>()) return *t;
        throw EngineError("no " + typeName(typeid(T)) + " in this world");
    }

    // This frame is drawn to a window (step 8 runs).
    bool windowed() const { return windowed_; }
    void setWindowed(bool w) { windowed_ = w; }
    // The run shows the game on a screen, drawn frames or not (a window catches up with the
    // clock in frames it does not draw). Purely visual work that carries its state from frame
    // to frame runs in every frame of such a run and in no frame of a headless one, where no
    // one sees it and nothing the game decides reads it.
    bool onScreen() const { return onScreen_; }
    void setOnScreen(bool s) { onScreen_ = s; }

  private:
    friend class SceneObject;
    friend class Behaviour;

    SceneObject& adopt(std::unique_ptr<SceneObject> obj, SceneObject* parent);
    void componentAttached(SceneObject& obj, Component& c);
    void activated(const std::vector<SceneObject*>& turnedOn);
    void deactivated(const std::vector<SceneObject*>& turnedOff);
    void wake(SceneObject& obj);
    void behaviourEnabledChanged(Behaviour& b);
    void queueStart(Behaviour& b);
    void runStarts();
    void flushDestroyed();
    void destroyNow(std::vector<SceneObject*> roots);
    template <class F> void eachLive(uint8_t hook, const char* op, F&& f);
    void refreshPass(uint8_t hook);
    void dispatchTouch(SceneObject& self, SceneObject& other, bool zone);
    void deliverHeldTouches();
    void compactBehaviours();

    std::vector<std::unique_ptr<SceneObject>> objects_;
    uint64_t structureVersion_ = 0;
    uint64_t componentCount_ = 0; // components ever attached to adopted objects
    struct Found {
        std::vector<void*> list; // T*
        uint64_t version = ~0ull, components = ~0ull;
        uint64_t refills = 0; // a walk of the list knows it went stale
    };
    // By type slot, twice (active only, then inactive too); a deque, so an entry stays where
    // it is while the table grows (a ComponentRange holds on to its list).
    mutable std::deque<Found> found_;
    template <class T> const Found& cachedComponents(bool includeInactive) const {
        const size_t at = TypeSlot::of<T>() * 2 + (includeInactive ? 1 : 0);
        if (found_.size() <= at) found_.resize(at + 1);
        Found& f = found_[at];
        if (f.version != structureVersion_ || f.components != componentCount_) {
            ++f.refills;
            f.list.clear();
            for (auto& o : objects_) {
                if (o->template_ || o->destroying_ || (!includeInactive && !o->activeInHierarchy_))
                    continue;
                for (auto& c : o->components_)
                    if (T* t = componentAs<T>(c.get())) f.list.push_back(static_cast<void*>(t));
            }
            f.version = structureVersion_;
            f.components = componentCount_;
        }
        return f;
    }
    std::vector<Behaviour*> behaviours_; // creation order; nullptr where one went
    int passDepth_ = 0;                  // behaviour passes running: behaviours_ keeps its slots
    // Goes up when a behaviour is added, enabled, disabled or started.
    uint64_t behaviourVersion_ = 0;
    // Per frame hook: the behaviours that were live, and override it, when the versions were
    // these; slot order.
    struct Pass {
        std::vector<Behaviour*> live;
        uint64_t structureVersion = ~0ull, behaviourVersion = ~0ull;
    };
    Pass passes_[4];
    bool behavioursHaveGaps_ = false;
    int hookDepth_ = 0;
    Phase phase_ = Phase::BetweenFrames;
    // Sets the phase for a scope and puts the one before back.
    class PhaseScope {
      public:
        PhaseScope(World& w, Phase p) : w_(w), was_(w.phase_) { w_.phase_ = p; }
        ~PhaseScope() { w_.phase_ = was_; }
        PhaseScope(const PhaseScope&) = delete;
        PhaseScope& operator=(const PhaseScope&) = delete;

      private:
        World& w_;
        Phase was_;
    };
    // Zone and contact events for behaviours that had not started yet: they hear them right
    // after their onStart.
    struct HeldTouch {
        Ref<Behaviour> receiver;
        Ref<SceneObject> other;
        bool zone;
    };
    std::vector<HeldTouch> heldTouches_;
    std::vector<Ref<Behaviour>> startQueue_;
    std::vector<SceneObject*> batch_;
    int batchDepth_ = 0;
    struct PendingDestroy {
        Ref<SceneObject> object;
        double at;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    Scheduler scheduler_;
    Time time_;
    double fixedAccumulator_ = 0;
    std::function<bool()> hold_;
    bool held_ = false;
    std::string sceneName_;
    bool windowed_ = false;
    bool onScreen_ = false;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    void setService(size_t slot, void* service) {
        if (services_.size() <= slot) services_.resize(slot + 1, nullptr);
        services_[slot] = service;
    }
    std::vector<void*> services_; // by type slot; nullptr where there is none
};

} // namespace fl
