#pragma once
#include "game/settings/SettingsTypes.h"
#include "game/settings/SoundManager.h"
#include "game/settings/settingGamePlay.h"
#include "game/settings/settingScript.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "platform/vehicle/MobileControls.h"
#include "platform/vehicle/MobileInputMode.h"
#include "platform/vehicle/VehicleTypes.h"
#include "tests/support/FrameTime.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace fl::test {

// A headless world with the layers the settings and the sound manager use: input and the
// interface (clicks go through the real path), scenes, audio on the null device, the render
// settings and the kit's input mode, and an in-memory store. Scenes are written by the test into
// a private asset folder that holds copies of the shipped parts, so the real panel data is what
// is tested. A table of cases makes one per case (SettingsTest::fresh).
class SettingsWorld {
  public:
    // The one frame step, seen from tests outside this namespace too.
    static constexpr float kDt = fl::test::kDt;
    SettingsWorld() {
        registerUiTypes();
        registerAudioTypes();
        registerVehicleTypes();
        registerSettingsTypes();
        Log::setQuiet(true);
        Log::clear();
        namespace fs = std::filesystem;
        fs::create_directories(assets / "scenes");
        fs::copy(fs::path(FL_TEST_ASSETS) / "scenes" / "parts", assets / "scenes" / "parts",
                 fs::copy_options::recursive);
    }

    void writeScene(const std::string& file, const std::string& json) {
        std::ofstream(assets / "scenes" / file) << json;
    }
    // A menu scene: the settings panel and the menu sound manager, as the menus include them.
    void writeMenu() {
        writeScene("menu.json", R"({"scene": "Menu", "objects": [], "includes":
            ["parts/settings_menu.json", "parts/menu_sound.json"]})");
    }
    // A mission scene: what the mission provides for the pause menu's settings (the pause menu,
    // the kit's controls with both hands' sets of twelve controls), and the two parts.
    void writeMission() {
        std::string objects = R"({"id": "pauseMenu", "name": "Pause Menu", "active": false},
            {"id": "mobileControls", "name": "Controls Canvas", "components": [
              {"type": "MobileControls", "fields": {"rightHandControls": "rightHandControls",
               "leftHandControls": "leftHandControls", "touchBrakeRight": [1500, 800, 0],
               "touchBrakeLeft": [300, 800, 0]}}]},
            {"id": "rightHandControls", "name": "Right Set", "parent": "mobileControls"},
            {"id": "leftHandControls", "name": "Left Set", "parent": "mobileControls"})";
        for (int i = 0; i < 12; ++i)
            for (const char* hand : {"R", "L"})
                objects += std::string(R"(, {"id": ")") + hand + std::to_string(i) +
                           R"(", "parent": ")" +
                           (hand[0] == 'R' ? "rightHandControls" : "leftHandControls") +
                           R"(", "position": [)" + std::to_string(100 * i) + ", 900, 0]}";
        writeScene("mission.json", R"({"scene": "Mission", "objects": [)" + objects +
                                       R"(], "includes": ["parts/settings_mission.json",
                                       "parts/mission_sound.json"]})");
    }

    // Builds the world once the scene files are written.
    void start() {
        world.provide<PrefStore>(prefs.get());
        world.provide<RenderSettings>(&render);
        world.provide<MobileInputMode>(&kit);
        input = &world.add(std::make_unique<Input>());
        ui = &world.add(std::make_unique<UiSystem>(world));
        scenes = &world.add(std::make_unique<SceneManager>(assets));
        auto device = std::make_unique<NullAudioDevice>();
        null = device.get();
        audio = &world.add(std::make_unique<AudioSystem>(
            AudioSettings{std::filesystem::path(FL_TEST_ASSETS) / "sounds"}, std::move(device)));
    }
    // Loads the scene and runs its first frame (objects woken, onStart done).
    void enter(const std::string& scene) {
        if (!scenes) start();
        ASSERT_TRUE(scenes->loadScene(scene));
        world.frame(kDt);
        ASSERT_EQ(scenes->activeSceneName(), scene);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    void run(double seconds) {
        const double end = world.time().unscaledTime + seconds;
        while (world.time().unscaledTime + 1e-9 < end) world.frame(kDt);
    }
    // Presses the control bound to `cls.op` through the interface; "" once it clicked.
    std::string click(const std::string& cls, const std::string& op, const OpArg& arg = {}) {
        std::string refusal = ui->click(cls, op, arg);
        if (refusal.empty()) frames(2);
        return refusal;
    }
    // Opens the menu panel, on the tab that holds `op`'s control.
    void openMenuPanel(bool graphicsTab = false) {
        ASSERT_EQ(click("PanelSwitch", "Show"), "");
        if (graphicsTab) {
            ASSERT_EQ(click("settingGamePlay", "settingButton_Clicked"), "");
        }
    }
    // Opens the pause menu as the mission HUD does, on the settings tab.
    void openPauseSettings() {
        object("Pause Menu").setActive(true);
        frames(1);
        ASSERT_EQ(click("settingGamePlay", "settingButton_Clicked"), "");
    }

    // Any object by name, active or not; the test fails when there is none.
    SceneObject& object(const std::string& name) {
        for (auto& o : world.objects())
            if (o->name() == name && !o->destroying()) return *o;
        ADD_FAILURE() << "no object " << name;
        throw std::runtime_error("no object " + name);
    }
    float mixer(const char* parameter) const {
        float dB = 12345;
        EXPECT_TRUE(audio->mixer().getFloat(parameter, dB)) << parameter;
        return dB;
    }
    settingScript& panel() { return settingScript::instance.get(); }
    std::vector<AudioEvent> starts(const std::string& clip) const {
        std::vector<AudioEvent> out;
        for (auto& e : null->record())
            if (e.kind == AudioEvent::Kind::Start && e.voice.clip == clip) out.push_back(e);
        return out;
    }
    std::vector<VoiceInfo> sounding(const std::string& clip) const {
        std::vector<VoiceInfo> out;
        for (auto& v : null->activeVoices())
            if (v.clip == clip) out.push_back(v);
        return out;
    }

    TempDir tmp{"settings"};
    const std::filesystem::path& assets = tmp.path();
    std::unique_ptr<PrefStore> prefs = PrefStore::inMemory();
    RenderSettings render;
    MobileInputMode kit;
    World world;
    Input* input = nullptr;
    UiSystem* ui = nullptr;
    SceneManager* scenes = nullptr;
    NullAudioDevice* null = nullptr;
    AudioSystem* audio = nullptr;
};

class SettingsTest : public ::testing::Test {
  protected:
    // A new world for the next case; the last one goes first (they share the test's folder).
    SettingsWorld& fresh() {
        world_.reset();
        world_ = std::make_unique<SettingsWorld>();
        return *world_;
    }

  private:
    std::unique_ptr<SettingsWorld> world_;
};

} // namespace fl::test
