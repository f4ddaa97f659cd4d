#pragma once
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/tween/Tween.h"

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <random>
#include <vector>

namespace fl {

class Image;
class SceneObject;
class Slider;
class World;

// The tweening library: values animated over time, advanced at step 6 of every frame (after
// delayed calls and sequences) by the scaled frame delta. A tween made during a frame takes its
// first step in that frame's update; one made by a tween's own callback, in the next frame's.
//
// Every tween may name a target object; when that object is gone the tween stops silently, and
// kill(target) stops them all. The start value of a getter-based tween is read when it starts,
// that is once its delay is over. In the frame a tween reaches its end it sets the end value
// exactly and then runs its onComplete. Default easing: Ease::OutQuad.
class Tweens : public Subsystem {
  public:
    Tweens();
    ~Tweens() override;

    // Step 6.
    void update(World& world) override;

    // `set` receives from..to over `duration` seconds.
    Tween to(Object* target, float from, float to, float duration, std::function<void(float)> set);
    // From what `get` reads at the start to `end`.
    Tween to(Object* target, std::function<float()> get, std::function<void(float)> set, float end,
             float duration);
    // An image's fill amount, from its current value (target: the image).
    Tween fillTo(Image& image, float end, float duration);
    // A slider's value through Slider::setValue, so its onValueChanged runs (target: the slider).
    Tween valueTo(Slider& slider, float end, float duration);
    // Shakes the object's local scale about the scale it has when the shake starts, and puts it
    // back there at the end of every cycle. `vibrato`: swings per second (at least two in all);
    // `randomness`: how far, in degrees (0..180), each swing may turn from the opposite of the
    // last; `fadeOut`: the swings die down towards the end. Easing does not apply.
    Tween shakeScale(SceneObject& object, float duration, float strength = 1, int vibrato = 10,
                     float randomness = 90, bool fadeOut = true);

    // Stops every tween of `target` without completing it (no end value, no onComplete), or,
    // with `complete`, after jumping to its end value and running its onComplete. Returns how
    // many there were.
    int kill(const Object& target, bool complete = false);
    void killAll();
    bool isTweening(const Object& target) const;
    int activeCount() const;

    // Shakes draw from this generator; a seed makes a run repeat exactly.
    void seed(uint32_t s) { random_.seed(s); }

  private:
    friend class Tween;
    struct Record {
        uint64_t id = 0;
        Ref<Object> target;
        bool targeted = false;
        std::function<float()> get;
        std::function<void(float)> set;
        float from = 0, to = 0;
        // Shake: waypoints of the scale offset, the last one zero.
        Ref<SceneObject> shaken;
        std::vector<glm::vec3> points;
        glm::vec3 original{1};
        float strength = 0, randomness = 0;
        int vibrato = 0;
        bool fadeOut = false;
        bool shake = false;

        float duration = 0, delay = 0;
        Ease ease = Ease::OutQuad;
        int loops = 1;
        LoopType loopType = LoopType::Restart;
        bool realtime = false;
        std::function<void()> onComplete;
        double elapsed = 0;
        bool started = false;
        bool dead = false;
    };

    Tween add(Record r);
    Record* find(uint64_t id);
    void begin(Record& r);
    void apply(Record& r, int cycle, float progress);
    void applyEnd(Record& r);
    void finish(Record& r); // end value, then onComplete
    void stop(Record& r, bool complete);
    void merge();
    template <class F> bool guarded(const Record& r, const char* op, F&& f);

    std::vector<Record> records_;
    std::vector<Record> incoming_; // made while update runs
    bool updating_ = false;
    uint64_t nextId_ = 1;
    std::mt19937 random_{1};
};

} // namespace fl
