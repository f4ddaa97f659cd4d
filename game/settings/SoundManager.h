#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

class AudioMixer;
class AudioMixerGroup;
class AudioSource;

// The scene's music and short sounds. Every scene that plays music holds one: it plays the
// scene's music in a loop and the interface and event sounds as one-shots, routes them through
// the mixer's effects and music groups, and puts the stored volumes on the mixer when the scene
// starts. The settings panel moves the same mixer parameters while the player drags its sliders.
//
// Groups are named as the mixer names them ("sounds", "music"); clips by their names under
// assets/sounds.
class SoundManager : public Behaviour {
  public:
    // Scene-set.
    std::string sounds = "sounds"; // effects group; its mixer carries "SoundVol" and "MusicVol"
    std::string music = "music";
    std::string TruckSelectionSound;
    std::string LevelSelectionSound;
    std::string GameStartSound;
    std::string ClickSound;
    std::string NextClickSound;
    std::string PopupSound;
    std::string starsSound;
    std::string FailedSound;
    std::string SuccessSound;
    bool isMainMenu = false;
    List<std::string> GamePlayMusicSeason; // mission music, picked by "Particels"
    std::string MenuMusic;

    static inline Ref<SoundManager> instance;

    // Made by SetAllAudiosources, on this behaviour's object.
    Ref<AudioSource> MusicAudiosource;
    Ref<AudioSource> SoundsAudiosource;

    bool isGamePlay = false; // scene-set: a mission, whose music plays 15 dB quieter

    // A second sound manager in a scene removes its own object; the first one stays.
    void onCreate() override;
    // The sources come 0.02 s later; the stored volumes go on the mixer now.
    void onStart() override;

    // One-shots on SoundsAudiosource, over whatever else plays. Asked for before the sources
    // exist (the scene's first 0.02 s), they are dropped.
    void PlayStarsSound();
    void PlayFail();
    void PlayTruckSelectionSound();
    void PlayLevelSelectionSound();
    void PlayStartGame();
    void PlayClickSound();
    void PlayNextClickSound();
    void PlayPopupSound();
    void PlaySuccess();

    // Adds the music and the sounds sources to this object, routes them, and starts the music.
    void SetAllAudiosources();
    // Kept for the controls that name them; they do nothing.
    void SetAudioSAgain() {}
    void SetControls() {}

    // The effects group `sounds` on the world's mixer; an engine error when there is none.
    AudioMixerGroup& soundsGroup() const;

    static void describe(Schema<SoundManager>& s);

  private:
    AudioMixerGroup& group(const std::string& name) const;
    void playOnce(const std::string& clip);
};

} // namespace fl
