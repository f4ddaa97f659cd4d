#pragma once
#include "game/state/StateTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "tests/support/FrameTime.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fl::test {

// A small world with the layers the scene flow needs, an in-memory store and a private asset
// folder for scene files written by the test.
class StateFixture : public ::testing::Test {
  protected:
    // The one frame step, seen from tests outside this namespace too.
    static constexpr float kDt = fl::test::kDt;
    StateFixture() {
        registerUiTypes();
        registerStateTypes();
        Log::setQuiet(true);
        Log::clear();
        std::filesystem::create_directories(assets / "scenes");
    }

    void writeScene(const std::string& file, const std::string& json) {
        std::ofstream(assets / "scenes" / file) << json;
    }
    // Builds the world once the scene files are written.
    void start() {
        world.provide<PrefStore>(prefs.get());
        world.provide<Device>(&device);
        world.add(std::make_unique<Input>());
        world.add(std::make_unique<UiSystem>(world));
        scenes = &world.add(std::make_unique<SceneManager>(assets));
        world.add(std::make_unique<Tweens>());
    }
    void run(double seconds) {
        const double end = world.time().time + seconds;
        while (world.time().time + 1e-9 < end) world.frame(kDt);
    }
    // Runs frames until the active scene is `name`; returns the time it took (or -1).
    double runUntilScene(const std::string& name, double limit = 10) {
        const double start = world.time().time;
        while (world.time().time - start < limit) {
            world.frame(kDt);
            if (scenes->activeSceneName() == name) return world.time().time - start;
        }
        return -1;
    }

    TempDir tmp{"state"};
    const std::filesystem::path& assets = tmp.path();
    std::unique_ptr<PrefStore> prefs = PrefStore::inMemory();
    Device device;
    World world;
    SceneManager* scenes = nullptr;
};

} // namespace fl::test
