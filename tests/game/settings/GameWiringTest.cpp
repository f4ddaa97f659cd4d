// The whole game, headless, in a scene that includes the shipped menu parts: the audio layer,
// the render settings and the kit's input mode are wired, and the parts' classes registered.
#include "app/Game.h"
#include "game/settings/settingScript.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/MobileInputMode.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fl::test {
namespace {

namespace fs = std::filesystem;

// Builds whole games on temporary data folders and checks that audio, input mode, render settings
// and the settings panel work together. Two tests write a small scene of their own, made only of
// the shipped menu parts, into a copy of the assets; the last one loads the real garage. Stored
// preferences go in before a Game is built, frames are then stepped by hand until the scene is up,
// and clicks go through the UI system. Sound is read back from the null audio device, which lists
// the voices being played.
TEST(GameWiring, AHeadlessRunIntoAMenuLoopsTheMenuMusicAndRunsTheSettingsPanel) {
    Log::setQuiet(true);
    Log::clear();
    TempDir tmp("settings-game");
    // The test adds a scene file, so it works on a copy and leaves the shipped assets as they are.
    fs::copy(FL_TEST_ASSETS, tmp / "assets", fs::copy_options::recursive);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the game reads it.
    std::ofstream(tmp / "assets" / "scenes" / "settings_check.json")
        << R"({"scene": "Settings Check", "objects": [],
               "includes": ["parts/settings_menu.json", "parts/menu_sound.json"]})";
    {
        // The block closes this store before the game opens the same data folder. The 2 written to
        // Controls is what must come out as TouchButtons below.
        auto prefs = PrefStore::open(tmp / "data" / "prefs.db");
        prefs->setInt("Controls", 2);
    }
    GameOptions o;
    o.dataDir = tmp / "data";
    o.assetsDir = tmp / "assets";
    o.firstScene = "Settings Check";
    Game game(std::move(o));
    World& w = game.world();
    // Sixty steps of 1/60 s give the scene one second of game time to load and start its music.
    for (int i = 0; i < 60; ++i) game.frame(1 / 60.f);
    ASSERT_EQ(w.get<SceneManager>().activeSceneName(), "Settings Check");

    // The cast goes through a pointer so that another device gives null, and a readable failure,
    // instead of an exception.
    auto* null = dynamic_cast<NullAudioDevice*>(&w.get<AudioSystem>().device());
    ASSERT_NE(null, nullptr) << "a headless run plays on the null device";
    std::vector<VoiceInfo> music;
    for (auto& v : null->activeVoices())
        if (v.clip == "menu_music") music.push_back(v);
    // Exactly one voice: a second would mean the music was started twice and plays over itself.
    ASSERT_EQ(music.size(), 1u);
    EXPECT_TRUE(music[0].loop);
    EXPECT_FLOAT_EQ(music[0].sourceVolume, 0.85f);
    EXPECT_EQ(music[0].group, "music");

    EXPECT_EQ(w.get<MobileInputMode>().mode(), MobileInput::TouchButtons);
    // The test stored only Controls, so this value was put there by the game during its start.
    EXPECT_EQ(game.prefs().getFloat("Sound"), -20);
    ASSERT_EQ(w.get<UiSystem>().click("PanelSwitch", "Show"), "");
    // A click lands over the next two frames. Each one has to land before the following click,
    // because the panel must be open before its buttons can be pressed.
    game.frame(1 / 60.f);
    game.frame(1 / 60.f);
    ASSERT_EQ(w.get<UiSystem>().click("settingGamePlay", "settingButton_Clicked"), "");
    game.frame(1 / 60.f);
    game.frame(1 / 60.f);
    ASSERT_EQ(w.get<UiSystem>().click("settingScript", "QualityLeftRightBtn", std::string("Left")),
              "");
    game.frame(1 / 60.f);
    game.frame(1 / 60.f);
    // One step left ends at level 1. The next test takes two steps and reaches 0.
    EXPECT_EQ(w.get<RenderSettings>().qualityLevel(), 1);
    // rfind with position 0 looks only at the start of the line, so a line that merely mentions an
    // error further on does not fail the test.
    for (auto& line : Log::lines()) EXPECT_EQ(line.rfind("error:", 0), std::string::npos) << line;
}

TEST(GameWiring, TheGraphicsThePlayerSavedAreInUseAtTheNextStart) {
    Log::setQuiet(true);
    Log::clear();
    TempDir tmp("settings-restart");
    fs::copy(FL_TEST_ASSETS, tmp / "assets", fs::copy_options::recursive);
    std::ofstream(tmp / "assets" / "scenes" / "settings_check.json")
        << R"({"scene": "Settings Check", "objects": [],
               "includes": ["parts/settings_menu.json", "parts/menu_sound.json"]})";
    // Each call builds a new Game on the same data folder, so the second call acts as a restart
    // that finds what the first run saved.
    auto start = [&] {
        GameOptions o;
        o.dataDir = tmp / "data";
        o.assetsDir = tmp / "assets";
        o.firstScene = "Settings Check";
        return std::make_unique<Game>(std::move(o));
    };
    auto openGraphics = [](Game& game) {
        UiSystem& ui = game.world().get<UiSystem>();
        for (const char* op : {"Show", "settingButton_Clicked"}) {
            // The first letter picks the class: "Show" with a capital S belongs to PanelSwitch,
            // "settingButton_Clicked" to settingGamePlay. A failed ASSERT leaves only this lambda,
            // not the test.
            ASSERT_EQ(ui.click(op[0] == 'S' ? "PanelSwitch" : "settingGamePlay", op), "");
            game.frame(1 / 60.f);
            game.frame(1 / 60.f);
        }
    };
    {
        // This game lives only inside the block, so it is gone before the second one opens the
        // same folder.
        auto game = start();
        EXPECT_FALSE(game->qualityStored());
        for (int i = 0; i < 60; ++i) game->frame(1 / 60.f);
        openGraphics(*game);
        UiSystem& ui = game->world().get<UiSystem>();
        // Quality goes down two steps to 0, shadows change once, and the save button comes last so
        // that it stores all of it.
        for (const char* op : {"QualityLeftRightBtn", "QualityLeftRightBtn", "ShadowLeftRightBtn",
                               "saveButtonClicked"}) {
            // Only the quality button takes a direction; the other two are clicked without an
            // argument.
            if (op[0] == 'Q')
                ASSERT_EQ(ui.click("settingScript", op, std::string("Left")), "") << op;
            else
                ASSERT_EQ(ui.click("settingScript", op), "") << op;
            game->frame(1 / 60.f);
            game->frame(1 / 60.f);
        }
        EXPECT_EQ(game->world().get<RenderSettings>().qualityLevel(), 0);
    }
    auto game = start();
    EXPECT_TRUE(game->qualityStored());
    const RenderSettings& render = game->world().get<RenderSettings>();
    // No frame has run yet, so the saved values must already be in use when the constructor
    // returns, not just once the settings panel is opened.
    EXPECT_EQ(render.qualityLevel(), 0);
    EXPECT_TRUE(render.qualityChosen());
    EXPECT_EQ(render.shadows(), ShadowQuality::Off);
    for (int i = 0; i < 60; ++i) game->frame(1 / 60.f);
    // The labels are read only after the panel has been opened, to show that it displays the
    // restored values and not its defaults.
    openGraphics(*game);
    EXPECT_EQ(settingScript::instance->qualityText->text, "LOW");
    EXPECT_EQ(settingScript::instance->shadowText->text, "OFF");
    for (auto& line : Log::lines()) EXPECT_EQ(line.rfind("error:", 0), std::string::npos) << line;
}

TEST(GameWiring, TheRealGarageLoopsTheMenuMusicThroughTheMusicGroup) {
    Log::setQuiet(true);
    Log::clear();
    TempDir tmp("settings-garage");
    GameOptions o;
    o.dataDir = tmp / "data";
    o.assetsDir = FL_TEST_ASSETS;
    o.firstScene = "Vehicle Selection";
    Game game(std::move(o));
    // Two seconds of game time, enough for the full garage scene to load and its music to begin.
    for (int i = 0; i < 120; ++i) game.frame(1 / 60.f);
    World& w = game.world();
    ASSERT_EQ(w.get<SceneManager>().activeSceneName(), "Vehicle Selection");
    auto* null = dynamic_cast<NullAudioDevice*>(&w.get<AudioSystem>().device());
    ASSERT_NE(null, nullptr);
    int menuMusic = 0;
    for (auto& v : null->activeVoices()) {
        // The garage may play other sounds too, so they are skipped and only the menu music is
        // counted.
        if (v.clip != "menu_music") continue;
        ++menuMusic;
        EXPECT_TRUE(v.loop);
        EXPECT_FLOAT_EQ(v.sourceVolume, 0.85f);
        EXPECT_EQ(v.group, "music");
    }
    // The count also proves that the checks inside the loop ran; with no music voice they would
    // have been passed over silently.
    EXPECT_EQ(menuMusic, 1);
}

} // namespace
} // namespace fl::test
