#pragma once
#include "app/Game.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/ErrorLines.h"
#include "tests/support/FrameTime.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace fl::test {

// The whole game on the shipped assets, headless, in a fresh data folder: the menu screens are
// tested as the player meets them, scene data included.
class MenuGame : public ::testing::Test {
  protected:
    // The one frame step, seen from tests outside this namespace too.
    static constexpr float kDt = fl::test::kDt;
    MenuGame() {
        Log::setQuiet(true);
        Log::clear();
    }

    // Launches the game straight into `scene` (the persistent objects of a normal start come
    // first); `preset` writes the store before the first frame. Runs until the scene is up and
    // has started.
    void start(const std::string& scene, const std::function<void(PrefStore&)>& preset = {},
               const std::string& script = "") {
        GameOptions o;
        o.dataDir = tmp / dataName;
        o.assetsDir = FL_TEST_ASSETS;
        o.firstScene = scene;
        if (!script.empty()) o.script = PlayScript::parse(script);
        game = std::make_unique<Game>(std::move(o));
        if (preset) preset(game->prefs());
        for (int i = 0; i < 600 && sceneName() != scene; ++i) game->frame(kDt);
        ASSERT_EQ(sceneName(), scene);
        game->frame(kDt); // onStart has run
    }
    void run(double seconds) {
        const double end = world().time().unscaledTime + seconds;
        while (world().time().unscaledTime + 1e-9 < end) game->frame(kDt);
    }
    // Runs until `scene` is loaded; the seconds it took, or -1 within `limit`.
    double runUntilScene(const std::string& scene, double limit = 10) {
        const double begin = world().time().unscaledTime;
        while (world().time().unscaledTime - begin < limit) {
            game->frame(kDt);
            if (sceneName() == scene) return world().time().unscaledTime - begin;
        }
        return -1;
    }

    World& world() { return game->world(); }
    PrefStore& prefs() { return game->prefs(); }
    Device& device() { return world().get<Device>(); }
    std::string sceneName() { return world().get<SceneManager>().activeSceneName(); }

    // The object of the loaded scene with that name, active or not.
    SceneObject& obj(const std::string& name) {
        for (auto& o : world().objects())
            if (o->name() == name && !o->destroying()) return *o;
        throw std::runtime_error("no object named \"" + name + "\"");
    }
    template <class T> T& one() {
        for (T* t : world().findComponents<T>(true)) return *t;
        throw std::runtime_error("no such component in the scene");
    }
    // Presses the control bound to Class.Op (with `arg`) through the real UI path: "" on
    // success (the click lands over the next two frames, both run here), else the refusal.
    std::string click(const std::string& cls, const std::string& op, const OpArg& arg = {}) {
        std::string refused = world().get<UiSystem>().click(cls, op, arg);
        if (refused.empty()) {
            game->frame(kDt);
            game->frame(kDt);
        }
        return refused;
    }
    bool errorLogged() { return test::loggedError(); }
    std::string firstError() {
        for (auto& l : Log::lines())
            if (l.rfind("error:", 0) == 0) return l;
        return {};
    }

    TempDir tmp{"menus"};
    std::string dataName = "data"; // the data folder under tmp; a new name starts afresh
    std::unique_ptr<Game> game;
};

} // namespace fl::test
