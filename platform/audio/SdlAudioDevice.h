#pragma once
#include "platform/audio/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fl {

// The sound card, through SDL's audio callback. The main thread hands over immutable snapshots;
// the callback thread mixes them with playheads of its own and never touches engine objects.
class SdlAudioDevice : public AudioDevice {
  public:
    // Nothing is opened yet; mix() already works, at this rate and channel count.
    explicit SdlAudioDevice(int sampleRate = 48000, int channels = 2);
    ~SdlAudioDevice() override; // closes the device; the callback has returned for good
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens the default output and starts the callback. False, with the reason in `error`, when
    // there is no sound card (or no audio driver); the device then stays closed.
    bool open(std::string& error);
    bool isOpen() const { return device_ != 0; }

    std::string_view name() const override { return "sdl"; }
    void submit(std::shared_ptr<const MixSnapshot> snapshot) override;

    // Fills `frames` interleaved 16-bit frames with the latest snapshot, mixed in float and
    // clamped. Clips are resampled to the device rate on the fly. The callback thread calls it;
    // a test may call it on a device that is not open.
    void mix(int16_t* out, int frames);

    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }

  private:
    struct Playhead {
        uint64_t id;
        double frame; // position in clip frames
        bool done;
        bool seen;
    };
    void mixVoice(const MixVoice& voice, Playhead& head, int frames);

    uint32_t device_ = 0;
    int rate_;
    int channels_;

    std::mutex mutex_;
    std::shared_ptr<const MixSnapshot> pending_; // guarded by mutex_
    bool pendingFresh_ = false;                  // guarded by mutex_

    // The mixing side's own state (callback thread, or the caller of mix() while closed).
    std::shared_ptr<const MixSnapshot> current_;
    std::vector<Playhead> heads_;
    std::vector<float> accumulator_;
};

} // namespace fl
