#pragma once
#include <string>

namespace fl {

class AudioMixer;

// One bus of the mixer. Its volume is in decibels; what reaches the speakers is scaled by its own
// gain and the gain of every group above it.
class AudioMixerGroup {
  public:
    AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent);
    AudioMixerGroup(const AudioMixerGroup&) = delete;
    AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

    const std::string& name() const { return name_; }
    AudioMixerGroup* parent() const { return parent_; }
    // The mixer that owns the group, which carries the exposed parameters.
    AudioMixer& audioMixer() const { return *mixer_; }

    float volume() const { return volumeDb_; }
    void setVolume(float dB);
    // The linear gain of this group times that of every group above it.
    float gain() const;

  private:
    AudioMixer* mixer_;
    std::string name_;
    AudioMixerGroup* parent_;
    float volumeDb_ = 0;
};

} // namespace fl
