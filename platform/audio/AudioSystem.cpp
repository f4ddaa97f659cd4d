/*
 * Keeps the list of playing voices and works out, frame by frame, what the device should mix.
 * Starting a voice only appends it to `voices_`; the device first hears of it in `endFrame`, or in
 * `stopAt` if it is stopped sooner. `endFrame` drops voices whose source is gone or inactive,
 * moves the clocks of the rest, then calls `publish`, which compares them with `mixed_`, the
 * record of the last snapshot. `stopAt` is the one place that removes a voice, so each removal is
 * reported with its reason.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

namespace fl {

namespace {
// Never gives null: when the card is not wanted or fails to open, the null device stands in and
// the game runs on.
std::unique_ptr<AudioDevice> openDevice(const AudioSettings& settings) {
    if (settings.soundCard) {
        auto sdl = std::make_unique<SdlAudioDevice>(settings.sampleRate);
        std::string error;
        if (sdl->open(error)) {
            Log::info("audio: sound card open, " + std::to_string(sdl->sampleRate()) + " Hz, " +
                      std::to_string(sdl->channels()) + " channels");
            return sdl;
        }
        Log::info("audio: " + error + "; playing silently");
    }
    return std::make_unique<NullAudioDevice>();
}

// The NaN test comes first because `std::clamp` would hand NaN through, and it would spread into
// the gain.
float unit(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
} // namespace

// `settings` is copied, not moved, as both arguments read it and their order of evaluation is
// unspecified.
AudioSystem::AudioSystem(AudioSettings settings) : AudioSystem(settings, openDevice(settings)) {}

AudioSystem::AudioSystem(AudioSettings settings, std::unique_ptr<AudioDevice> device)
    : clips_(std::move(settings.soundsDir)), device_(std::move(device)) {
    if (!device_) device_ = std::make_unique<NullAudioDevice>();
    // `startVoice` evicts before it appends, so the list stays within `kMaxVoices` and never has
    // to reallocate.
    voices_.reserve(kMaxVoices + 1);
    mixed_.reserve(kMaxVoices + 1);
}

// The sources may be gone already (the world goes first); only the device is closed.
AudioSystem::~AudioSystem() = default;

const AudioMixerGroup& AudioSystem::groupOf(const AudioSource& source) const {
    const AudioMixerGroup* g = mixer_.findGroup(source.output);
    return g ? *g : mixer_.master();
}

bool AudioSystem::loops(const Voice& v, const AudioSource& source) const {
    return !v.oneShot && source.loop;
}

// While the source exists this refreshes `v.last` and returns a copy; afterwards it returns the
// values of the last refresh, so a stop can still be reported.
VoiceInfo AudioSystem::describe(const Voice& v) const {
    const AudioSource* s = v.source.tryGet();
    if (!s) return v.last;
    const AudioMixerGroup& g = groupOf(*s);
    VoiceInfo& i = v.last;
    i.id = v.id;
    i.clip = v.clip->name();
    i.object = s->object().name();
    i.loop = loops(v, *s);
    i.oneShot = v.oneShot;
    i.sourceVolume = unit(s->volume);
    i.volumeScale = v.volumeScale;
    i.group = g.name();
    // Volume 0.5, scale 0.5 and a group and listener at 1 give 0.25. The scale has no upper bound,
    // so the product may exceed 1.
    i.gain = i.sourceVolume * v.volumeScale * g.gain() * unit(listener_.volume);
    i.paused = s->paused_;
    return i;
}

void AudioSystem::startVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip,
                             bool oneShot, float volumeScale) {
    MainThread::check("playing a sound");
    // Only logs; the voice still starts, because `groupOf` falls back to master.
    if (!mixer_.findGroup(source.output))
        Log::error("AudioSource on \"" + source.object().name() + "\": no mixer group \"" +
                   source.output + "\" (master, sounds or music); playing through master");
    if (voices_.size() >= kMaxVoices) {
        // Voices are appended in starting order, so the first one-shot found is the oldest. With
        // no one-shot, index 0 evicts the oldest main voice.
        auto it = std::find_if(voices_.begin(), voices_.end(), [](auto& v) { return v.oneShot; });
        stopAt(it == voices_.end() ? 0 : static_cast<size_t>(it - voices_.begin()),
               source.world().time().unscaledTime, StopReason::Evicted);
    }
    Voice v;
    v.id = nextId_++;
    v.source = Ref<AudioSource>(source);
    v.clip = std::move(clip);
    v.oneShot = oneShot;
    v.volumeScale = std::isnan(volumeScale) ? 0.0f : std::max(0.0f, volumeScale);
    voices_.push_back(std::move(v));
}

void AudioSystem::stopVoices(const AudioSource& source, bool mainOnly, StopReason reason) {
    const double t = source.world().time().unscaledTime;
    // Runs backwards because `stopAt` erases: only voices already visited shift down, so none is
    // skipped.
    for (size_t i = voices_.size(); i-- > 0;) {
        const Voice& v = voices_[i];
        if (v.source == &source && (!mainOnly || !v.oneShot)) stopAt(i, t, reason);
    }
}

bool AudioSystem::hasMainVoice(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return !v.oneShot && v.source == &source; });
}

// Positions move only in `endFrame`, so the answer stays the same for as long as the voice lasts
// within a frame.
double AudioSystem::mainVoicePosition(const AudioSource& source) const {
    for (auto& v : voices_)
        if (!v.oneShot && v.source == &source) return v.position;
    return 0;
}

void AudioSystem::stopAt(size_t index, double time, StopReason reason) {
    Voice& v = voices_[index];
    // Taken before the erase, which invalidates `v`.
    VoiceInfo info = describe(v);
    // A voice stopped in the frame it started still counts as played.
    if (v.fresh) device_->voiceStarted(info, time);
    device_->voiceStopped(info, time, reason);
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<VoiceInfo> AudioSystem::voices() const {
    std::vector<VoiceInfo> out;
    for (auto& v : voices_) out.push_back(describe(v));
    return out;
}

void AudioSystem::endFrame(World& world) {
    // A held game is silent where it stood, as the listener's pause leaves it.
    held_ = world.held();
    const double now = world.time().unscaledTime;
    const double dt = world.time().unscaledDeltaTime;
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        AudioSource* s = v.source.tryGet();
        if (!s || !s->isActiveAndEnabled()) {
            // `i` stays put after a stop, since the erase moves the next voice into this slot.
            stopAt(i, now, s ? StopReason::Deactivated : StopReason::SourceGone);
            continue;
        }
        if (v.fresh) {
            // It sounds from now on; its clock starts with the next frame.
            v.fresh = false;
            device_->voiceStarted(describe(v), now);
            ++i;
            continue;
        }
        if (!listener_.pause && !s->paused_) {
            v.position += dt;
            const double length = v.clip->duration();
            // The tolerance absorbs rounding in the summed deltas: ten steps of 0.1 add up to
            // slightly under 1, yet must end a one-second clip.
            if (v.position + 1e-9 >= length) {
                if (!loops(v, *s)) {
                    stopAt(i, now, StopReason::Ended);
                    continue;
                }
                // Keeps the overshoot so the loop stays in time: 2.03 in a 2 second clip goes on
                // from 0.03.
                v.position = std::fmod(v.position, length);
            }
        }
        ++i;
    }
    publish();
}

// Hands the device a new snapshot only when what it would mix has changed, so a steady frame
// allocates nothing.
void AudioSystem::publish() {
    // Positions are not compared, since they differ in every frame that plays. Comparing ids
    // catches one voice replacing another while the count stays equal.
    bool changed = !published_ || mixedPaused_ != paused() || mixed_.size() != voices_.size();
    for (size_t i = 0; i < voices_.size() && !changed; ++i) {
        const Voice& v = voices_[i];
        // Relies on `endFrame` having just removed every voice whose source is gone.
        const AudioSource& s = v.source.get();
        // Must stay the same calculation as in `describe`, whose result is stored in `mixed_`; the
        // comparison is exact, so a rounding difference would submit a snapshot every frame.
        const float gain =
            unit(s.volume) * v.volumeScale * groupOf(s).gain() * unit(listener_.volume);
        const Mixed& m = mixed_[i];
        changed = m.id != v.id || m.gain != gain || m.loop != loops(v, s) || m.paused != s.paused_;
    }
    if (!changed) return;
    auto snap = std::make_shared<MixSnapshot>();
    snap->paused = paused();
    snap->voices.reserve(voices_.size());
    mixed_.clear();
    for (auto& v : voices_) {
        VoiceInfo info = describe(v);
        // Has to read `info` before the next line moves it away.
        mixed_.push_back({v.id, info.gain, info.loop, info.paused});
        snap->voices.push_back({std::move(info), v.clip, v.position});
    }
    mixedPaused_ = paused();
    published_ = true;
    device_->submit(std::move(snap));
}

} // namespace fl
