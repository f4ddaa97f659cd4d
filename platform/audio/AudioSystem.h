#pragma once
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace fl {

class AudioSource;

struct AudioSettings {
    std::filesystem::path soundsDir = "assets/sounds";
    // Try the sound card (windowed runs). Headless runs leave it off and get the null device;
    // so does a machine whose sound card cannot be opened.
    bool soundCard = false;
    int sampleRate = 48000; // asked of the sound card; it may choose another
};

// The audio layer of the world: the mixer, the clip library, the listener and the device.
// It owns every voice and keeps its clock: at the end of each frame voices advance by the
// frame's unscaled delta (sound runs in real time, whatever the time scale), clips that do not
// loop end, looping ones wrap, and the device hears what changed. Main thread only.
class AudioSystem : public Subsystem {
  public:
    static constexpr size_t kMaxVoices = 64; // one more stops the oldest one-shot first

    explicit AudioSystem(AudioSettings settings = {});
    AudioSystem(AudioSettings settings, std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;

    AudioMixer& mixer() { return mixer_; }
    AudioClipLibrary& clips() { return clips_; }
    AudioListener& listener() { return listener_; }
    AudioDevice& device() { return *device_; }

    // Every voice as it is now, oldest first (what the next snapshot will hold).
    std::vector<VoiceInfo> voices() const;

    // After destruction (step 9): voices of sources that went away stop, fresh ones start, the
    // rest advance, and a changed snapshot goes to the device.
    void endFrame(World& world) override;

  private:
    friend class AudioSource;
    struct Voice {
        uint64_t id = 0;
        Ref<AudioSource> source;
        std::shared_ptr<const AudioClip> clip;
        bool oneShot = false;
        float volumeScale = 1;
        double position = 0;    // seconds
        bool fresh = true;      // started this frame, not yet told to the device
        mutable VoiceInfo last; // for when the source is gone
    };
    struct Mixed { // what the mixing thread was last given for one voice
        uint64_t id;
        float gain;
        bool loop;
        bool paused;
    };

    void startVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool oneShot,
                    float volumeScale);
    void stopVoices(const AudioSource& source, bool mainOnly, StopReason reason);
    bool hasMainVoice(const AudioSource& source) const;
    double mainVoicePosition(const AudioSource& source) const;

    const AudioMixerGroup& groupOf(const AudioSource& source) const;
    VoiceInfo describe(const Voice& v) const;
    bool loops(const Voice& v, const AudioSource& source) const;
    void stopAt(size_t index, double time, StopReason reason);
    void publish();

    AudioMixer mixer_;
    AudioClipLibrary clips_;
    AudioListener listener_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<Voice> voices_;
    uint64_t nextId_ = 1;
    std::vector<Mixed> mixed_;
    bool mixedPaused_ = false;
    bool held_ = false; // the world is held (World::held): nothing sounds
    bool paused() const { return listener_.pause || held_; }
    bool published_ = false;
};

} // namespace fl
