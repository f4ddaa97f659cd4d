#pragma once
#include "platform/audio/AudioDevice.h"

#include <memory>
#include <string_view>
#include <vector>

namespace fl {

// One entry of what played: a voice's start or its stop.
struct AudioEvent {
    enum class Kind { Start, Stop };
    Kind kind;
    double time; // unscaled game time
    VoiceInfo voice;
    StopReason reason = StopReason::Ended; // stops only
};

// The silent device of headless runs and tests. It plays nothing and remembers everything: every
// voice's start and stop, and what is sounding now, so a test can ask what the player would hear.
class NullAudioDevice : public AudioDevice {
  public:
    std::string_view name() const override { return "null"; }
    void voiceStarted(const VoiceInfo& voice, double time) override;
    void voiceStopped(const VoiceInfo& voice, double time, StopReason reason) override;
    void submit(std::shared_ptr<const MixSnapshot> snapshot) override;

    // Every start and stop so far, in order.
    const std::vector<AudioEvent>& record() const { return record_; }
    void clearRecord() { record_.clear(); }
    // The voices sounding (or held by a paused source) as of the last frame, with their current
    // gains, oldest first.
    std::vector<VoiceInfo> activeVoices() const;
    // The listener pause as of the last frame.
    bool paused() const { return snapshot_ && snapshot_->paused; }

  private:
    std::vector<AudioEvent> record_;
    std::shared_ptr<const MixSnapshot> snapshot_;
};

} // namespace fl
