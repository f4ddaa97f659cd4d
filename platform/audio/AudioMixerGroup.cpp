/*
 * Stores a group's volume in decibels and works out its effective gain on request by walking up
 * the parents, so a change to a parent needs no update here.
 */
#include "platform/audio/AudioMixerGroup.h"

#include "platform/audio/AudioMixer.h"

namespace fl {

AudioMixerGroup::AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent)
    : mixer_(&mixer), name_(std::move(name)), parent_(parent) {}

void AudioMixerGroup::setVolume(float dB) {
    volumeDb_ = dB;
}

float AudioMixerGroup::gain() const {
    float g = AudioMixer::dbToGain(volumeDb_);
    // With this group and its parent both at -20 dB the result is 0.1 × 0.1 = 0.01.
    for (const AudioMixerGroup* p = parent_; p; p = p->parent_)
        g *= AudioMixer::dbToGain(p->volumeDb_);
    return g;
}

} // namespace fl
