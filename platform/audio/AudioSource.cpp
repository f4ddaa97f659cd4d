/*
 * Turns calls on one source into requests to the world's AudioSystem, which owns the voices; the
 * source keeps only its settings and the paused flag. Clip names are looked up at the time of the
 * call, and starting a voice also requires the source to be active and enabled. Pausing just flips
 * the flag, which AudioSystem reads at the end of the frame.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioMixerGroup.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

namespace fl {

void AudioSource::describe(Schema<AudioSource>& s) {
    s.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("output", &AudioSource::output)
        .field("playOnEnabled", &AudioSource::playOnEnabled)
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop)
        .op("pause", &AudioSource::pause)
        .op("unpause", &AudioSource::unpause)
        .op("playOneShot",
            static_cast<void (AudioSource::*)(std::string)>(&AudioSource::playOneShot));
}

AudioSystem* AudioSource::audio() const {
    return world().service<AudioSystem>();
}

void AudioSource::play() {
    AudioSystem* a = audio();
    if (!a || !isActiveAndEnabled()) return;
    paused_ = false;
    // Only the main voice stops here, and before the lookup, so a clip that is not found still
    // ends the previous one.
    a->stopVoices(*this, true, StopReason::Restarted);
    if (auto c = a->clips().get(clip)) a->startVoice(*this, std::move(c), false, 1);
}

void AudioSource::playOneShot(std::string clipName) {
    playOneShot(std::move(clipName), 1.0f);
}

void AudioSource::playOneShot(std::string clipName, float volumeScale) {
    AudioSystem* a = audio();
    if (!a || !isActiveAndEnabled()) return;
    // A failed lookup passes null on, and the overload below drops it.
    playOneShot(a->clips().get(clipName), volumeScale);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
    AudioSystem* a = audio();
    if (!a || !c || !isActiveAndEnabled()) return;
    a->startVoice(*this, std::move(c), true, volumeScale);
}

void AudioSource::stop() {
    // playOneShot() leaves the flag alone, so without this reset a one-shot played after stop()
    // would be held from its start.
    paused_ = false;
    if (AudioSystem* a = audio()) a->stopVoices(*this, false, StopReason::Stopped);
}

void AudioSource::pause() {
    paused_ = true;
}

void AudioSource::unpause() {
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    AudioSystem* a = audio();
    // False while this source is paused even though the voice still exists; a listener pause is
    // not considered.
    return a && !paused_ && a->hasMainVoice(*this);
}

double AudioSource::playbackTime() const {
    AudioSystem* a = audio();
    return a ? a->mainVoicePosition(*this) : 0;
}

void AudioSource::setOutput(const AudioMixerGroup& group) {
    output = group.name();
}

void AudioSource::onEnabled() {
    if (playOnEnabled) play();
}

void AudioSource::onDisabled() {
    paused_ = false;
    if (AudioSystem* a = audio()) a->stopVoices(*this, false, StopReason::Deactivated);
}

void AudioSource::onDestroyed() {
    if (AudioSystem* a = audio()) a->stopVoices(*this, false, StopReason::SourceGone);
}

} // namespace fl
