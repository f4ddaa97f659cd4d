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
// Hooks inside a call. Outside a scene build or an instantiate (which wake their objects
// together when they finish), these calls run hooks before they return:
//   add<T>() / attach on an active object: the new behaviour's onCreate and onEnabled, so
//     before the caller has set its fields (add it to an inactive object, set the fields, then
//     activate the object, to have them set in onCreate);
//   setActive(true) / setParent under an active parent: onCreate (the first time) and onEnabled
//     of each behaviour that comes alive; setActive(false): their onDisabled;
//   setEnabled(): onEnabled or onDisabled;
//   World::instantiate: the copy's onCreate and onEnabled, with the template's fields copied
//     but before the caller touches the copy.
//
// What a hook may do is the phase table of platform/core/README.md, checked by every call that
// creates (createObject, instantiate), adds a component, re-parents, destroys (always at the
// end of the frame, or within the flush that runs onDestroyed), switches scenes or starts a
// sequence: a refusal is an engine error that says what to do instead. World::replaceScene is
// never called from a hook: SceneManager::loadScene / loadSceneAsync switch at step 2 of the
// next frame.
class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Hooks. onStart, onFrame, onLateFrame, onFixedStep, onZoneEntered, onContact, onOverlay and
    // onAppPause run only while the behaviour is enabled and its object active in hierarchy and
    // not going; onCreate and onEnabled as it comes alive (onCreate disabled or not); onDisabled
    // as it stops being live, when the object may already be inactive; onDestroyed as the object
    // goes, inactive or disabled alike, for every behaviour that had its onCreate.
    //
    // onCreate: when the object first becomes active (scene load: every object of the scene
    // exists and has its fields; instantiate: the whole copy does); disabled behaviours get it
    // too. May create, destroy, activate, start sequences; switch through the SceneManager.
    virtual void onCreate() {}
    // onEnabled: each time the behaviour becomes active and enabled, right after onCreate the
    // first time. May create, destroy, activate, start sequences; switch through the manager.
    virtual void onEnabled() {}
    // onDisabled: each time it stops being active and enabled. May create, destroy, activate,
    // switch; starting a sequence is an error when it is the object that went inactive (its
    // sequences have stopped), fine when only the behaviour was disabled.
    virtual void onDisabled() {}
    // onStart: once, at step 3, before its first onFixedStep, event or onFrame. May do anything
    // but replace the scene.
    virtual void onStart() {}
    // onFrame: step 5, once a frame. As onStart.
    virtual void onFrame() {}
    // onLateFrame: step 7, after delayed calls, sequences and tweens. As onStart.
    virtual void onLateFrame() {}
    // onFixedStep: step 4, every 0.02 s of scaled time, before the physics step; time().deltaTime
    // is the step's 0.02 here (and in onZoneEntered, onContact). As onStart; what it creates
    // starts next frame and then hears of the pairs it began in.
    virtual void onFixedStep() {}
    // onZoneEntered: after the physics step in which `other` entered this object's trigger
    // volume (the trigger's side hears first). As onFixedStep.
    virtual void onZoneEntered(SceneObject& other) { (void)other; }
    // onContact: after the physics step in which this object and `other` began touching. As
    // onFixedStep.
    virtual void onContact(SceneObject& other) { (void)other; }
    // onOverlay: step 8, the immediate-mode overlay pass (windowed runs only). Draws; as onFrame.
    virtual void onOverlay() {}
    // onAppPause: when the app goes to the background (true) or comes back. As onStart.
    virtual void onAppPause(bool paused) { (void)paused; }
    // onDestroyed: when the object goes (step 9, or a scene switch); other objects may be gone
    // already. May destroy (what it destroys goes in the same flush), and switch through the
    // manager; may create, but not under an object that is going; adds no component to, and
    // starts no sequence on, an object that is going. What it creates during a switch goes with
    // the old scene.
    virtual void onDestroyed() {}

    // Delayed and repeating calls of this behaviour's operations, by name; they go on while the
    // object is inactive and end with it.
    void invoke(std::string_view op, float delay);
    void invokeRepeating(std::string_view op, float delay, float period);
    void cancelInvoke(std::string_view op);
    void cancelInvoke();
    bool isInvoking(std::string_view op) const;

    // Timed sequences, started and stopped by name; only on an active object. A sequence runs
    // for this behaviour, and ends early when an object handed to the routine goes (Sequence).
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
