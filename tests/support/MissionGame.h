#pragma once
#include "app/Game.h"
#include "app/PlayScript.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "tests/support/FrameTime.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>

namespace fl::test {

// The real mission, headless, stepped frame by frame at the fixed delta: the part the fixtures
// that play "Game Play" and look at it between frames share.
class MissionGame {
  protected:
    explicit MissionGame(const std::string& name) : tmp(name) {}

    // A new game in "Game Play" with `level` and `vehicle` stored, in the data folder `data`
    // (a fresh one when empty), playing `script`.
    Game& enter(int level, const std::string& script = "", int vehicle = 1,
                const std::string& data = "") {
        GameOptions o;
        o.dataDir = tmp / (data.empty() ? "data" + std::to_string(runs++) : data);
        o.assetsDir = FL_TEST_ASSETS;
        o.firstScene = "Game Play";
        o.script = PlayScript::parse(script);
        game.reset();
        game = std::make_unique<Game>(std::move(o));
        game->prefs().setInt("CurrentLevel", level);
        game->prefs().setInt("Vehicle", vehicle);
        return *game;
    }
    World& w() { return game->world(); }
    double now() { return w().time().time; }
    void step() { game->frame(kDt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // Steps until `until` is true or `limit` seconds of game time have passed.
    template <class F> bool stepUntil(F until, double limit) {
        while (now() < limit) {
            step();
            if (until()) return true;
        }
        return false;
    }

    TempDir tmp;
    int runs = 0;
    std::unique_ptr<Game> game;
};

} // namespace fl::test
