#pragma once
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

// What one voice is: a clip playing for a source, as the main voice or a one-shot.
struct VoiceInfo {
    uint64_t id = 0;    // unique per start; a restart is a new voice
    std::string clip;   // clip name
    std::string object; // name of the source's scene object
    bool loop = false;
    bool oneShot = false;
    float sourceVolume = 1; // the source's volume, 0 to 1
    float volumeScale = 1;  // a one-shot's own scale; 1 for the main voice
    std::string group;      // mixer group it is routed to
    // sourceVolume × volumeScale × the gain of its group and every group above × listener volume
    float gain = 1;
    bool paused = false; // its source is paused
};

enum class StopReason {
    Ended,       // a clip that does not loop reached its end
    Stopped,     // the source's stop()
    Restarted,   // the source's play() replaced it
    Deactivated, // the source's object went inactive, or the source was disabled
    SourceGone,  // the source was destroyed
    Evicted,     // too many voices: the oldest made room
};
const char* stopReasonName(StopReason reason);

// What the mixing thread plays from now on. Immutable once handed over.
struct MixVoice {
    VoiceInfo info;
    std::shared_ptr<const AudioClip> clip;
    double position = 0; // seconds into the clip when the snapshot was made
};
struct MixSnapshot {
    bool paused = false; // the listener is paused: silence, and nothing advances
    std::vector<MixVoice> voices;
};

// Where voices go: a sound card, or nowhere (headless runs and tests). The audio system keeps
// the voices' clocks itself and tells the device what changed. Every call is on the main thread.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual std::string_view name() const = 0;
    // A voice sounds from the end of the frame in which it was started; `time` is the unscaled
    // game time of that frame. The info holds the values it starts with.
    virtual void voiceStarted(const VoiceInfo& voice, double time) {
        (void)voice;
        (void)time;
    }
    // A voice stopped for good; the info holds its last values.
    virtual void voiceStopped(const VoiceInfo& voice, double time, StopReason reason) {
        (void)voice;
        (void)time;
        (void)reason;
    }
    // At the end of a frame in which the voices, their gains or the pause changed.
    virtual void submit(std::shared_ptr<const MixSnapshot> snapshot) = 0;
};

} // namespace fl
