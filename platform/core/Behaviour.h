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
class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Hooks. Each runs only while the object is active in hierarchy (and, but for onCreate,
    // while the behaviour is enabled).
    // When the object first becomes active (at scene load: after every object of the scene
    // exists and has its fields); disabled behaviours get it too.
    virtual void onCreate() {}
    // Each time the behaviour becomes active and enabled.
    virtual void onEnabled() {}
    // Each time it stops being active and enabled.
    virtual void onDisabled() {}
    // Once, before the first onFrame.
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    // Every 0.02 s of scaled time, before the physics step.
    virtual void onFixedStep() {}
    // After the physics step in which `other` entered this object's trigger volume.
    virtual void onZoneEntered(SceneObject& other) { (void)other; }
    // After the physics step in which this object and `other` began touching.
    virtual void onContact(SceneObject& other) { (void)other; }
    // The immediate-mode overlay pass (windowed runs only).
    virtual void onOverlay() {}
    virtual void onAppPause(bool paused) { (void)paused; }
    // When the object goes (end of frame, or scene switch); other objects may be gone already.
    virtual void onDestroyed() {}

    // Delayed and repeating calls of this behaviour's operations, by name; they go on while the
    // object is inactive and end with it.
    void invoke(std::string_view op, float delay);
    void invokeRepeating(std::string_view op, float delay, float period);
    void cancelInvoke(std::string_view op);
    void cancelInvoke();
    bool isInvoking(std::string_view op) const;

    // Timed sequences, started and stopped by name.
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
