#pragma once
#include "platform/audio/AudioMixerGroup.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

// The game's mixer: "master", with "sounds" (effects) and "music" under it. Each group's volume
// is exposed as a named float parameter in decibels: "MasterVol", "SoundVol", "MusicVol".
// Main thread only; the mixing thread sees gains through the voice snapshot.
class AudioMixer {
  public:
    static constexpr float kSilenceDb = -80; // this and below: no sound at all
    static constexpr float kMaxDb = 20;      // louder settings play at this level

    AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    AudioMixerGroup& master() { return *master_; }
    const AudioMixerGroup& master() const { return *master_; }
    AudioMixerGroup& sounds() { return *sounds_; }
    AudioMixerGroup& music() { return *music_; }
    // By name ("master", "sounds", "music"); null when there is no such group.
    AudioMixerGroup* findGroup(std::string_view name) const;
    std::vector<std::string> groupNames() const;

    // Sets an exposed parameter. An unknown name, or a value that is not a number, changes
    // nothing, is logged and gives false.
    bool setFloat(std::string_view name, float dB);
    // Reads an exposed parameter into `dB`; false (and `dB` untouched) for an unknown name.
    bool getFloat(std::string_view name, float& dB) const;

    // 10^(dB/20); kSilenceDb and below (and NaN) give 0, above kMaxDb gives the gain of kMaxDb.
    static float dbToGain(float dB);

  private:
    AudioMixerGroup& addGroup(std::string name, AudioMixerGroup* parent, std::string parameter);

    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, AudioMixerGroup*, std::less<>> parameters_;
    AudioMixerGroup* master_;
    AudioMixerGroup* sounds_;
    AudioMixerGroup* music_;
};

} // namespace fl
