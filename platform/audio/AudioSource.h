#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Schema.h"

#include <memory>
#include <string>

namespace fl {

class AudioMixerGroup;
class AudioSystem;

// Plays clips for its scene object through one group of the mixer: a main voice (play, stop,
// pause, loop) and any number of one-shots on top. Its voices stop when the object goes
// inactive or is destroyed, or the source is disabled. loop, volume and output may change while
// it plays and the voices follow them from the end of the frame; a new clip waits for play().
//
// It is a behaviour so that the object's activation reaches it: playOnEnabled plays each time
// the object becomes active. Without an AudioSystem in the world every operation does nothing.
class AudioSource : public Behaviour {
  public:
    std::string clip;              // clip name: assets/sounds/NAME.wav
    bool loop = false;             // the main voice wraps around instead of ending
    float volume = 1;              // 0 to 1
    std::string output = "master"; // mixer group: "sounds", "music" or "master"
    bool playOnEnabled = false;

    static void describe(Schema<AudioSource>& s);

    // Starts `clip` from the beginning as the main voice, replacing the one that plays. Does
    // nothing while the source is not active and enabled, or when the clip is absent. Unpauses.
    void play();
    // Plays a clip once at volume × volumeScale without touching the main voice or other
    // one-shots. Same conditions as play(); an absent clip plays nothing.
    void playOneShot(std::string clipName);
    void playOneShot(std::string clipName, float volumeScale);
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1);
    // Stops the main voice and every one-shot of this source.
    void stop();
    // Holds every voice of this source where it is, silent; unpause() goes on from there.
    void pause();
    void unpause();

    // The main voice is playing: started, not ended or stopped, and not paused.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the main voice's clip; 0 when there is none.
    double playbackTime() const;

    void setOutput(const AudioMixerGroup& group);

    // Each time the object becomes active (and the source is enabled): plays if playOnEnabled.
    void onEnabled() override;
    // The object went inactive or the source was disabled: its voices stop.
    void onDisabled() override;
    void onDestroyed() override;

  private:
    friend class AudioSystem;
    AudioSystem* audio() const;

    bool paused_ = false;
};

} // namespace fl
