/*
 * Advances all running tweens once per frame and calls their setters. Each tween is a record that
 * waits out its delay, reads its start value in begin, is set by apply every frame and ends in
 * finish. While updating_ is set, new tweens wait in incoming_ and ended ones are only flagged
 * dead, so callbacks can start or kill tweens without moving the records being walked. merge then
 * drops the dead and takes in the new.
 */
#include "platform/tween/Tweens.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace fl {

Tweens::Tweens() {
    records_.reserve(32);
    incoming_.reserve(8);
}

Tweens::~Tweens() = default;

Tween Tweens::add(Record r) {
    // Ids count up from 1 and are not reused, so an old handle cannot reach a newer tween.
    r.id = nextId_++;
    uint64_t id = r.id;
    (updating_ ? incoming_ : records_).push_back(std::move(r));
    return Tween(this, id);
}

// A dead record counts as missing even before merge removes it. The pointer holds only until the
// lists next change.
Tweens::Record* Tweens::find(uint64_t id) {
    for (auto* list : {&records_, &incoming_})
        for (auto& r : *list)
            if (r.id == id) return r.dead ? nullptr : &r;
    return nullptr;
}

Tween Tweens::to(Object* target, float from, float to, float duration,
                 std::function<void(float)> set) {
    Record r;
    r.target = Ref<Object>(target);
    // Tells a tween made without a target, which runs on, from one whose target has since gone,
    // which update stops.
    r.targeted = target != nullptr;
    r.from = from;
    r.to = to;
    r.set = std::move(set);
    r.duration = duration;
    return add(std::move(r));
}

Tween Tweens::to(Object* target, std::function<float()> get, std::function<void(float)> set,
                 float end, float duration) {
    Record r;
    r.target = Ref<Object>(target);
    r.targeted = target != nullptr;
    r.get = std::move(get);
    r.to = end;
    r.set = std::move(set);
    r.duration = duration;
    return add(std::move(r));
}

// The image or slider is the target, so the raw reference is only used while it lives.
Tween Tweens::fillTo(Image& image, float end, float duration) {
    return to(
        &image, [&image] { return image.fillAmount; },
        [&image](float v) { image.setFillAmount(v); }, end, duration);
}

Tween Tweens::valueTo(Slider& slider, float end, float duration) {
    return to(
        &slider, [&slider] { return slider.value; }, [&slider](float v) { slider.setValue(v); },
        end, duration);
}

Tween Tweens::shakeScale(SceneObject& object, float duration, float strength, int vibrato,
                         float randomness, bool fadeOut) {
    Record r;
    r.target = Ref<Object>(&object);
    r.targeted = true;
    r.shaken = Ref<SceneObject>(object);
    r.shake = true;
    r.duration = duration;
    r.strength = strength;
    r.vibrato = vibrato;
    r.randomness = std::clamp(randomness, 0.0f, 180.0f);
    r.fadeOut = fadeOut;
    return add(std::move(r));
}

// Logs a std::exception under the target component's class name, or "Tweens" if there is none, and
// returns false so that the caller can end just this tween.
template <class F> bool Tweens::guarded(const Record& r, const char* op, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        const auto* who = dynamic_cast<const Component*>(r.target.tryGet());
        Log::error((who ? who->className() : std::string("Tweens")) + "." + op + ": " + e.what());
        return false;
    }
}

void Tweens::begin(Record& r) {
    if (!r.shake) {
        // Without a getter the start value given at creation stays.
        if (r.get) r.from = r.get();
        return;
    }
    SceneObject& o = r.shaken.get();
    r.original = o.localScale();
    // Swings alternate roughly in direction, each turned by up to `randomness` degrees, and end
    // at rest; the three axes swing out of phase with each other.
    int n = std::max(2, static_cast<int>(static_cast<float>(r.vibrato) * r.duration));
    // With vibrato 10 over 0.5 s, n is 5: four swings, faded by 1, 0.75, 0.5 and 0.25, and the
    // closing zero.
    std::uniform_real_distribution<float> start(0, 360), turn(-r.randomness, r.randomness);
    float angle = start(random_);
    r.points.clear();
    constexpr float third = 2 * std::numbers::pi_v<float> / 3;
    for (int i = 0; i < n - 1; ++i) {
        if (i > 0) angle += 180 + turn(random_);
        float a = glm::radians(angle);
        float fade = r.fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(n - 1) : 1;
        // Cosines a third of a turn apart add up to zero, so while some axes stretch others
        // shrink.
        glm::vec3 dir(std::cos(a), std::cos(a - third), std::cos(a + third));
        r.points.push_back(dir * (r.strength * fade));
    }
    r.points.push_back(glm::vec3(0));
}

void Tweens::apply(Record& r, int cycle, float progress) {
    float p = (r.loopType == LoopType::Yoyo && cycle % 2 == 1) ? 1 - progress : progress;
    if (r.shake) {
        SceneObject* o = r.shaken.tryGet();
        if (!o || r.points.empty()) return;
        float n = static_cast<float>(r.points.size());
        // Finds the waypoint being approached: with 5 points and p = 0.5, p * n is 2.5, so the
        // scale is halfway from point 1 to point 2. The min keeps p = 1, where a backward cycle
        // begins, in the last segment.
        size_t seg = std::min(r.points.size() - 1, static_cast<size_t>(p * n));
        float local = p * n - static_cast<float>(seg);
        glm::vec3 prev = seg == 0 ? glm::vec3(0) : r.points[seg - 1];
        o->setLocalScale(r.original + glm::mix(prev, r.points[seg], local));
        return;
    }
    r.set(r.from + (r.to - r.from) * applyEase(r.ease, p));
}

void Tweens::applyEnd(Record& r) {
    if (r.shake) {
        if (SceneObject* o = r.shaken.tryGet()) o->setLocalScale(r.original);
        return;
    }
    // An even number of yoyo cycles ends where it began: 2 loops finish at from, 3 at to.
    bool backwards = r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0;
    r.set(backwards ? r.from : r.to);
}

// The record is moved out first: what the callbacks start may grow the lists it lives in.
void Tweens::finish(Record& r) {
    // Set before the move so that the slot left behind reads as ended to find and update.
    r.dead = true;
    Record done = std::move(r);
    // A tween completed during its delay has not read its start value or scale yet, and applyEnd
    // may need it.
    if (!done.started) {
        done.started = true;
        if (!guarded(done, "tween", [&] { begin(done); })) return;
    }
    // If setting the end value throws, onComplete does not run.
    if (!guarded(done, "tween", [&] { applyEnd(done); })) return;
    if (done.onComplete) guarded(done, "onComplete", done.onComplete);
}

void Tweens::stop(Record& r, bool complete) {
    if (r.dead) return;
    if (!complete) {
        r.dead = true;
        return;
    }
    // Completion callbacks may start tweens, so they are held in incoming_ meanwhile. The old flag
    // is restored because this may run inside update or kill, and only the outermost call may
    // merge.
    bool was = updating_;
    updating_ = true;
    finish(r);
    updating_ = was;
    if (!was) merge();
}

// Moves records, so it runs only once updating_ is false; references taken earlier no longer hold.
void Tweens::merge() {
    std::erase_if(records_, [](const Record& r) { return r.dead; });
    for (auto& r : incoming_)
        if (!r.dead) records_.push_back(std::move(r));
    incoming_.clear();
}

void Tweens::update(World& world) {
    if (records_.empty() && incoming_.empty()) return;
    const Time& time = world.time();
    const float scaled = time.deltaTime;
    // Real time is capped so that a long stall does not make realtime tweens leap ahead.
    const float real = std::min(time.unscaledDeltaTime, Time::kMaxDelta);
    updating_ = true;
    for (size_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (r.dead) continue;
        if (r.targeted && !r.target.alive()) { // its object is gone: stop without a word
            r.dead = true;
            continue;
        }
        r.elapsed += r.realtime ? real : scaled;
        if (r.elapsed < r.delay) continue;
        if (!r.started) {
            r.started = true;
            if (!guarded(r, "tween", [&] { begin(r); })) {
                r.dead = true;
                continue;
            }
        }
        if (r.dead) continue; // killed by its own getter
        // Time past the delay is not lost: with a delay of 1 and 1.02 s elapsed, the first step is
        // already 0.02 s in.
        const double run = r.elapsed - r.delay;
        // Written as a negation so that a NaN duration ends here too. An endless tween without
        // length stays active and sets its end value every frame.
        if (!(r.duration > 0)) { // no length: straight to the end
            if (r.loops >= 0)
                finish(r);
            else if (!guarded(r, "tween", [&] { applyEnd(r); }))
                r.dead = true;
            continue;
        }
        // With a duration of 3 and 7.5 s run, cycles is 2.5: two loops are over, while an endless
        // tween is halfway through its third.
        const double cycles = run / r.duration;
        if (r.loops >= 0 && cycles >= r.loops) {
            finish(r);
            continue;
        }
        const double whole = std::floor(cycles);
        // apply needs only odd or even, and the remainder keeps the value small however long an
        // endless tween runs.
        const int cycle = static_cast<int>(std::fmod(whole, 2.0));
        const float progress = static_cast<float>(cycles - whole);
        if (!guarded(r, "tween", [&] { apply(r, cycle, progress); })) r.dead = true;
    }
    updating_ = false;
    merge();
}

int Tweens::kill(const Object& target, bool complete) {
    int n = 0;
    bool was = updating_;
    updating_ = true; // a completion callback may start tweens; they wait in incoming_
    for (auto* list : {&records_, &incoming_}) {
        // The size is read anew each time because completion callbacks can add to incoming_. Those
        // new tweens, if on the same target, are also stopped and counted.
        for (size_t i = 0; i < list->size(); ++i) {
            Record& r = (*list)[i];
            if (r.dead || r.target.tryGet() != &target) continue;
            ++n;
            stop(r, complete);
        }
    }
    updating_ = was;
    if (!was) merge();
    return n;
}

void Tweens::killAll() {
    // Only flags are set, so this can be called from a tween's callback; update then skips the
    // rest and merges at its end.
    for (auto& r : records_) r.dead = true;
    for (auto& r : incoming_) r.dead = true;
    if (!updating_) merge();
}

bool Tweens::isTweening(const Object& target) const {
    for (auto* list : {&records_, &incoming_})
        for (const auto& r : *list)
            if (!r.dead && r.target.tryGet() == &target) return true;
    return false;
}

int Tweens::activeCount() const {
    int n = 0;
    // Tweens still waiting in incoming_ count as active.
    for (auto* list : {&records_, &incoming_})
        for (const auto& r : *list) n += r.dead ? 0 : 1;
    return n;
}

} // namespace fl
