/*
 * Sets up a scene's audio in two steps: onStart puts the stored volumes on the mixer at once, and
 * a delayed SetAllAudiosources creates the sources and starts the music. Afterwards the Play
 * operations all go through playOnce to the sounds source. Mixer levels are in dB and shared with
 * the settings panel, while each source has its own volume on top.
 */
#include "game/settings/SoundManager.h"

#include "game/state/PrefRange.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/prefs/PrefStore.h"

namespace fl {

void SoundManager::describe(Schema<SoundManager>& s) {
    s.field("sounds", &SoundManager::sounds)
        .field("music", &SoundManager::music)
        .field("TruckSelectionSound", &SoundManager::TruckSelectionSound)
        .field("LevelSelectionSound", &SoundManager::LevelSelectionSound)
        .field("GameStartSound", &SoundManager::GameStartSound)
        .field("ClickSound", &SoundManager::ClickSound)
        .field("NextClickSound", &SoundManager::NextClickSound)
        .field("PopupSound", &SoundManager::PopupSound)
        .field("starsSound", &SoundManager::starsSound)
        .field("FailedSound", &SoundManager::FailedSound)
        .field("SuccessSound", &SoundManager::SuccessSound)
        .field("isMainMenu", &SoundManager::isMainMenu)
        .field("GamePlayMusicSeason", &SoundManager::GamePlayMusicSeason)
        .field("MenuMusic", &SoundManager::MenuMusic)
        .field("isGamePlay", &SoundManager::isGamePlay);
    s.op("PlayStarsSound", &SoundManager::PlayStarsSound)
        .op("PlayFail", &SoundManager::PlayFail)
        .op("PlayTruckSelectionSound", &SoundManager::PlayTruckSelectionSound)
        .op("PlayLevelSelectionSound", &SoundManager::PlayLevelSelectionSound)
        .op("PlayStartGame", &SoundManager::PlayStartGame)
        .op("PlayClickSound", &SoundManager::PlayClickSound)
        .op("PlayNextClickSound", &SoundManager::PlayNextClickSound)
        .op("PlayPopupSound", &SoundManager::PlayPopupSound)
        .op("PlaySuccess", &SoundManager::PlaySuccess)
        .op("SetAllAudiosources", &SoundManager::SetAllAudiosources)
        .op("SetAudioSAgain", &SoundManager::SetAudioSAgain)
        .op("SetControls", &SoundManager::SetControls);
}

void SoundManager::onCreate() {
    // The early return leaves `instance` on the first manager. Once that one is gone, alive() is
    // false and the next manager to be created takes over.
    if (instance.alive()) {
        world().destroy(object());
        return;
    }
    instance = this;
}

void SoundManager::onStart() {
    // Called by name, so the string must match the operation registered in describe.
    invoke("SetAllAudiosources", 0.02f);
    const auto& prefs = world().get<PrefStore>();
    AudioMixer& mixer = instance->soundsGroup().audioMixer();
    mixer.setFloat("SoundVol", prefs.getFloat("Sound"));
    // A stored -20 becomes -35 in a mission and stays -20 elsewhere. The settings panel subtracts
    // the same 15, so change both together, or the music would jump when its slider is touched.
    mixer.setFloat("MusicVol", prefs.getFloat("Music") - (isGamePlay ? 15.0f : 0.0f));
}

AudioMixerGroup& SoundManager::group(const std::string& name) const {
    AudioMixerGroup* g = world().get<AudioSystem>().mixer().findGroup(name);
    // A misspelt group name in the scene stops here with the name in the message instead of
    // leading to a null dereference.
    if (!g) throw EngineError("the mixer has no group \"" + name + "\" (master, sounds or music)");
    return *g;
}

AudioMixerGroup& SoundManager::soundsGroup() const {
    return group(sounds);
}

void SoundManager::SetAllAudiosources() {
    // Each call adds a new pair of sources and points the two references at it, so it is meant to
    // run once per manager.
    AudioSource& musicSource = object().add<AudioSource>();
    AudioSource& soundsSource = object().add<AudioSource>();
    MusicAudiosource = musicSource;
    SoundsAudiosource = soundsSource;
    soundsSource.setOutput(group(sounds));
    musicSource.setOutput(group(music));
    float volume = 0.85f;
    if (isMainMenu) {
        musicSource.clip = MenuMusic;
    } else {
        // The index is brought into the list: with 3 tracks, a stored 7 plays track 2. The menu
        // branch never reads this list, so a menu scene may leave it empty.
        const int track = prefInRange(world().get<PrefStore>(), "Particels", 0, 0,
                                      GamePlayMusicSeason.count() - 1);
        musicSource.clip = GamePlayMusicSeason[track];
        volume = 0.4f;
    }
    musicSource.play();
    musicSource.loop = true;
    musicSource.volume = volume;
}

void SoundManager::playOnce(const std::string& clip) {
    if (AudioSource* s = SoundsAudiosource.tryGet()) s->playOneShot(clip);
}

// The Play operations differ only in the clip they name. A new one needs its field and its
// operation in describe as well, or scenes cannot set or call it.
void SoundManager::PlayStarsSound() {
    playOnce(starsSound);
}
void SoundManager::PlayFail() {
    playOnce(FailedSound);
}
void SoundManager::PlayTruckSelectionSound() {
    playOnce(TruckSelectionSound);
}
void SoundManager::PlayLevelSelectionSound() {
    playOnce(LevelSelectionSound);
}
void SoundManager::PlayStartGame() {
    playOnce(GameStartSound);
}
void SoundManager::PlayClickSound() {
    playOnce(ClickSound);
}
void SoundManager::PlayNextClickSound() {
    playOnce(NextClickSound);
}
void SoundManager::PlayPopupSound() {
    playOnce(PopupSound);
}
void SoundManager::PlaySuccess() {
    playOnce(SuccessSound);
}

} // namespace fl
