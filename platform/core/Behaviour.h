#pragma once
#include "platform/core/Component.h"
#include "platform/core/Schema.h"
#include "platform/core/Sequence.h"

#include <string>
#include <string_view>

namespace fl {

class SceneObject;
struct Time;

// A script component: the engine calls its hooks. Each hook runs inside the dispatch guard, so
// an engine error thrown from it is logged and the frame goes on.
//
// Order: within every pass of a frame (onFixedStep, onFrame, onLateFrame, onOverlay) behaviours
// run in the order they were attached: object by object in creation (scene file) order, and
// component by component within an object. One made during a pass joins the end of the list and
// runs from its onStart on, at step 3 of the next frame.
//
// What a hook may do. "Create" covers createObject and instantiate, "destroy" is World::destroy
// (always at the end of the frame), "switch" is SceneManager::loadScene / loadSceneAsync (at
// step 2 of the next frame); World::replaceScene is never called from a hook.
class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Hooks. Each runs only while the object is active in hierarchy (and, but for onCreate,
    // while the behaviour is enabled).
    //
    // onCreate: when the object first becomes active (scene load: every object of the scene
    // exists and has its fields; instantiate: the whole copy does); disabled behaviours get it
    // too. May create, destroy, activate, start sequences, switch.
    virtual void onCreate() {}
    // onEnabled: each time the behaviour becomes active and enabled, right after onCreate the
    // first time. May create, destroy, activate, start sequences, switch.
    virtual void onEnabled() {}
    // onDisabled: each time it stops being active and enabled. May create, destroy, activate,
    // switch; starting a sequence is an error when it is the object that went inactive (its
    // sequences have stopped), fine when only the behaviour was disabled.
    virtual void onDisabled() {}
    // onStart: once, at step 3, before its first onFixedStep, event or onFrame. May do anything.
    virtual void onStart() {}
    // onFrame: step 5, once a frame. May do anything.
    virtual void onFrame() {}
    // onLateFrame: step 7, after delayed calls, sequences and tweens. May do anything.
    virtual void onLateFrame() {}
    // onFixedStep: step 4, every 0.02 s of scaled time, before the physics step. May do anything;
    // what it creates starts next frame and then hears of the pairs it began in.
    virtual void onFixedStep() {}
    // onZoneEntered: after the physics step in which `other` entered this object's trigger
    // volume (the trigger's side hears first). May do anything, as onFixedStep.
    virtual void onZoneEntered(SceneObject& other) { (void)other; }
    // onContact: after the physics step in which this object and `other` began touching. May do
    // anything, as onFixedStep.
    virtual void onContact(SceneObject& other) { (void)other; }
    // onOverlay: step 8, the immediate-mode overlay pass (windowed runs only). Draws; may do
    // anything, as onFrame.
    virtual void onOverlay() {}
    // onAppPause: when the app goes to the background (true) or comes back. May do anything.
    virtual void onAppPause(bool paused) { (void)paused; }
    // onDestroyed: when the object goes (step 9, or a scene switch); other objects may be gone
    // already. May destroy and switch; may create, but not under this object or its subtree
    // (an error), and what it creates during a switch goes with the old scene; no sequences.
    virtual void onDestroyed() {}

    // Delayed and repeating calls of this behaviour's operations, by name; they go on while the
    // object is inactive and end with it.
    void invoke(std::string_view op, float delay);
    void invokeRepeating(std::string_view op, float delay, float period);
    void cancelInvoke(std::string_view op);
    void cancelInvoke();
    bool isInvoking(std::string_view op) const;

    // Timed sequences, started and stopped by name; only on an active object. A routine of
    // another behaviour is started on that one (see Sequence).
    void startSequence(std::string_view name);               // a sequence operation of the schema
    void startSequence(std::string name, Sequence sequence); // one made by calling the routine
    void stopSequence(std::string_view name);
    void stopAllSequences();

    const Time& time() const;

  private:
    friend class World;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledNotified_ = false; // onEnabled delivered and onDisabled not yet
    size_t slot_ = 0;              // index in the world's behaviour list
};

} // namespace fl
