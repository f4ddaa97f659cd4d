// The sound manager with the shipped sound parts: music per scene kind, the stored volumes on
// the mixer, one-shots, and the scene's first 0.02 s.
#include "SettingsWorld.h"

#include <cmath>

namespace fl::test {
namespace {

using SoundManagerTest = SettingsTest;

// A scene with nothing but the part's sound manager.
void enterSoundOnly(SettingsWorld& w, const std::string& part) {
    // The scene has no settings panel, so nothing writes first volumes to the store, and the mixer
    // values come from the sound manager alone.
    w.writeScene("sound.json",
                 R"({"scene": "Sound", "objects": [], "includes": ["parts/)" + part + R"("]})");
    w.enter("Sound");
}

TEST_F(SoundManagerTest, AMenuLoopsTheMenuMusicAtPointEightFiveThroughTheMusicGroup) {
    SettingsWorld& w = fresh();
    w.writeMenu();
    w.enter("Menu");
    w.run(12); // longer than the clip, which is 10 s
    // Starts are counted over the whole run, so one start shows that the clip loops within one
    // voice and is not started again every 10 s.
    auto started = w.starts("menu_music");
    ASSERT_EQ(started.size(), 1u);
    const VoiceInfo& v = started[0].voice;
    EXPECT_TRUE(v.loop);
    EXPECT_FALSE(v.oneShot);
    EXPECT_FLOAT_EQ(v.sourceVolume, 0.85f);
    EXPECT_EQ(v.group, "music");
    EXPECT_EQ(v.object, "Sound Manager");
    auto now = w.sounding("menu_music");
    ASSERT_EQ(now.size(), 1u) << "still playing after the clip's length";
    EXPECT_EQ(now[0].id, v.id);
    // 0.85 under the mixer's music at the first volume (-20 dB).
    EXPECT_NEAR(now[0].gain, 0.85f * std::pow(10.0f, -20.0f / 20), 1e-5);
    // The record holds nothing but starts: no voice was stopped or otherwise changed, even past
    // the clip's end.
    for (auto& e : w.null->record()) EXPECT_EQ(e.kind, AudioEvent::Kind::Start) << e.voice.clip;
}

TEST_F(SoundManagerTest, AMissionPlaysItsClipAtPointFourFifteenDecibelsUnderTheStoredMusic) {
    // Covers the choice of track: without the key the first one plays, the same as with 0 stored.
    struct Case {
        int particels; // -1: absent
        const char* clip;
    } cases[] = {{-1, "mission_music_0"}, {0, "mission_music_0"}, {1, "mission_music_1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        SettingsWorld& w = fresh();
        // Two different volumes, so swapped keys would show. The music arrives as -10 - 15 = -25,
        // while the sound stays at -6.
        w.prefs->setFloat("Sound", -6);
        w.prefs->setFloat("Music", -10);
        if (c.particels >= 0) w.prefs->setInt("Particels", c.particels);
        enterSoundOnly(w, "mission_sound.json");
        EXPECT_EQ(w.mixer("SoundVol"), -6);
        EXPECT_EQ(w.mixer("MusicVol"), -25);
        // The music doesn't start with the scene's first frame, so time has to pass before its
        // start is counted.
        w.run(0.5);
        auto started = w.starts(c.clip);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_TRUE(started[0].voice.loop);
        EXPECT_FLOAT_EQ(started[0].voice.sourceVolume, 0.4f);
        EXPECT_EQ(started[0].voice.group, "music");
        EXPECT_EQ(w.null->record().size(), 1u) << "one music, nothing else";
    }
}

TEST_F(SoundManagerTest, AMissionMusicIndexOutsideTheListPlaysTheNearestTrackAndSaysSoOnce) {
    // With two tracks the valid indexes are 0 and 1, so 5 is read as 1 and -3 as 0.
    struct Case {
        int particels;
        const char* clip;
    } cases[] = {{5, "mission_music_1"}, {-3, "mission_music_0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.particels);
        SettingsWorld& w = fresh();
        Log::clear();
        w.prefs->setInt("Particels", c.particels);
        enterSoundOnly(w, "mission_sound.json");
        w.run(0.5);
        EXPECT_EQ(w.starts(c.clip).size(), 1u);
        std::vector<std::string> errors;
        for (auto& l : Log::lines())
            if (l.rfind("error:", 0) == 0) errors.push_back(l);
        // Thirty frames have passed since the start, so one line also shows that the value isn't
        // reported in each frame.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("\"Particels\" holds " + std::to_string(c.particels)),
                  std::string::npos)
            << errors[0];
        EXPECT_EQ(w.prefs->getInt("Particels"), c.particels) << "reading changes nothing";
        // A one-shot after the bad index shows that the manager finished its setup and can still
        // play sounds.
        SoundManager::instance->PlayFail();
        w.frames(1);
        EXPECT_EQ(w.starts("fail").size(), 1u);
    }
}

TEST_F(SoundManagerTest, WithAFreshStoreAndNoPanelTheMixerGetsZeroDecibels) {
    SettingsWorld& w = fresh();
    w.writeScene("sound.json", R"({"scene": "Sound", "objects": [],
                                   "includes": ["parts/menu_sound.json"]})");
    // Called here, ahead of enter(), because the mixer exists only after start(). enter() then
    // sees the scene manager and doesn't build the world twice.
    w.start();
    // Values other than 0, so the zeros below must have been written by the sound manager and
    // can't be what the mixer held before.
    w.audio->mixer().setFloat("SoundVol", -50);
    w.audio->mixer().setFloat("MusicVol", -50);
    w.enter("Sound");
    EXPECT_EQ(w.mixer("SoundVol"), 0);
    EXPECT_EQ(w.mixer("MusicVol"), 0);
    EXPECT_FALSE(w.prefs->hasKey("Sound")) << "only the settings panel writes the first volumes";
}

TEST_F(SoundManagerTest, AOneShotAskedForInTheFirstTwoHundredthsOfASecondIsDropped) {
    SettingsWorld& w = fresh();
    enterSoundOnly(w, "menu_sound.json");
    // Frames of 1/60 s: the scene started at 0, so asks at 0 and 1/60 come before the sources.
    std::vector<bool> played;
    // The third ask comes at 2/60 = 0.033 s, past the 0.02 s limit, and is the first to be heard.
    for (int i = 0; i < 4; ++i) {
        // The record keeps earlier starts, so each ask is judged by whether the count grew during
        // its own frame.
        const size_t before = w.starts("click").size();
        SoundManager::instance->PlayClickSound();
        w.frames(1);
        played.push_back(w.starts("click").size() > before);
    }
    EXPECT_EQ(played, (std::vector<bool>{false, false, true, true}));
    // An early ask is dropped quietly: it must not leave an error in the log.
    for (auto& line : Log::lines()) EXPECT_EQ(line.rfind("error:", 0), std::string::npos) << line;
}

TEST_F(SoundManagerTest, TwoCoinsInQuickSuccessionPlayTwoOverlappingCoinSounds) {
    SettingsWorld& w = fresh();
    enterSoundOnly(w, "mission_sound.json");
    // Waits past the first 0.02 s, or the first coin would be dropped.
    w.run(0.1);
    SoundManager::instance->PlayStarsSound();
    // Shorter than the coin clip, so the first coin is still sounding when the second is asked
    // for. Two voices with different ids mean the second neither cut off nor replaced the first.
    w.run(0.1);
    SoundManager::instance->PlayStarsSound();
    w.frames(1);
    auto coins = w.sounding("coin");
    ASSERT_EQ(coins.size(), 2u);
    EXPECT_NE(coins[0].id, coins[1].id);
    for (auto& v : coins) {
        EXPECT_TRUE(v.oneShot);
        EXPECT_EQ(v.group, "sounds");
    }
    EXPECT_EQ(w.sounding("mission_music_0").size(), 1u) << "the music goes on under them";
    w.run(0.5);
    EXPECT_TRUE(w.sounding("coin").empty());
}

TEST_F(SoundManagerTest, EachOneShotPlaysItsOwnClip) {
    SettingsWorld& w = fresh();
    enterSoundOnly(w, "menu_sound.json");
    w.run(0.1);
    SoundManager& s = SoundManager::instance.get();
    // Pairs of a method and its clip. Some methods share a clip, so the trace shows the clip's
    // name and not which method failed.
    const std::pair<void (SoundManager::*)(), const char*> shots[] = {
        {&SoundManager::PlayStarsSound, "coin"},
        {&SoundManager::PlayFail, "fail"},
        {&SoundManager::PlayTruckSelectionSound, "popup"},
        {&SoundManager::PlayLevelSelectionSound, "click"},
        {&SoundManager::PlayStartGame, "siren"},
        {&SoundManager::PlayClickSound, "click"},
        {&SoundManager::PlayNextClickSound, "click"},
        {&SoundManager::PlayPopupSound, "popup"},
        {&SoundManager::PlaySuccess, "success"}};
    for (auto& [play, clip] : shots) {
        SCOPED_TRACE(clip);
        // Clears the music's start and those of earlier shots, so the single start expected below
        // belongs to this method.
        w.null->clearRecord();
        (s.*play)();
        w.frames(1);
        std::vector<VoiceInfo> started;
        // Only starts are taken, since an earlier shot that ends during this frame may add an
        // event of another kind.
        for (auto& e : w.null->record())
            if (e.kind == AudioEvent::Kind::Start) started.push_back(e.voice);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].clip, clip);
        EXPECT_TRUE(started[0].oneShot);
        EXPECT_EQ(started[0].group, "sounds");
    }
}

TEST_F(SoundManagerTest, ASecondSoundManagerInASceneRemovesItsOwnObject) {
    SettingsWorld& w = fresh();
    // The two managers have different music, siren for First and menu_music for the included part,
    // so the clip that starts tells which one was kept.
    w.writeScene("two.json", R"({"scene": "Two", "includes": ["parts/menu_sound.json"],
        "objects": [{"id": "first", "name": "First", "components": [{"type": "SoundManager",
          "fields": {"isMainMenu": true, "MenuMusic": "siren"}}]}]})");
    w.enter("Two");
    w.run(0.5);
    EXPECT_EQ(SoundManager::instance->object().name(), "First");
    // The whole object of the second manager is gone, not just its component, and it went before
    // its music could start.
    EXPECT_EQ(w.world.find("Sound Manager"), nullptr);
    EXPECT_EQ(w.starts("siren").size(), 1u);
    EXPECT_TRUE(w.starts("menu_music").empty());
}

TEST_F(SoundManagerTest, ThePanelsControlsPlayTheSoundManagersClicks) {
    SettingsWorld& w = fresh();
    w.writeMenu();
    w.enter("Menu");
    // Without this wait the panel's popup sound would fall into the first 0.02 s and be dropped.
    w.run(0.1);
    w.openMenuPanel(true);
    EXPECT_EQ(w.starts("popup").size(), 1u) << "the panel pops up";
    ASSERT_EQ(w.click("settingScript", "ShadowLeftRightBtn"), "");
    // The record isn't cleared between the steps, so the count is a total: one click from the tab
    // that openMenuPanel(true) chose and one from the toggle.
    EXPECT_EQ(w.starts("click").size(), 2u) << "the tab and the shadow toggle";
}

} // namespace
} // namespace fl::test
