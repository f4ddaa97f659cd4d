#pragma once
#include "app/Game.h"
#include "game/mission/UIManager.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <string>

namespace fl::test {

// One mission of the real game, headless: "CurrentLevel" and "Vehicle" stored, started in
// "Game Play" with a play script, run until "Game Over" is up (or `limit` seconds of game time).
struct MissionOutcome {
    bool over = false;   // "Game Over" loaded
    double seconds = 0;  // game time from the start to "Game Over"
    float levelTime = 0; // the countdown the HUD started with
    std::string gameOver, hitOver;
    int earning = 0, time = 0, stars = 0;
    int totalEarning = 0;   // after the results screen paid
    std::string firstError; // "" when the log has no error line
    std::string saveData;   // the whole store as JSON at the end
};

inline MissionOutcome runMission(const TempDir& tmp, int level, int vehicle,
                                 const std::string& script, double limit = 400,
                                 const std::function<void(Game&)>& eachFrame = {},
                                 unsigned seed = 1) {
    GameOptions o;
    o.dataDir = tmp.path() / ("run-" + std::to_string(level) + "-" + std::to_string(vehicle));
    std::filesystem::remove_all(o.dataDir);
    o.assetsDir = FL_TEST_ASSETS;
    o.firstScene = "Game Play";
    o.seed = seed;
    o.script = PlayScript::parse(script);
    Log::clear();
    MissionOutcome r;
    Game g(std::move(o));
    g.prefs().setInt("CurrentLevel", level);
    g.prefs().setInt("Vehicle", vehicle);
    SceneManager& scenes = g.world().get<SceneManager>();
    while (g.world().time().time < limit) {
        g.frame(1 / 60.f);
        if (r.levelTime == 0 && UIManager::instance) r.levelTime = UIManager::instance->mytime;
        if (eachFrame) eachFrame(g);
        if (scenes.activeSceneName() == "Game Over") {
            r.over = true;
            r.seconds = g.world().time().time;
            g.frame(1 / 60.f); // the results screen pays in its start
            break;
        }
    }
    PrefStore& p = g.prefs();
    r.gameOver = p.getString("GameOver");
    r.hitOver = p.getString("HitOver");
    r.earning = p.getInt("Earning");
    r.time = p.getInt("Time");
    r.stars = p.getInt("Stars");
    r.totalEarning = p.getInt("TotalEarning");
    r.saveData = p.toJson();
    for (const std::string& l : Log::lines())
        if (l.rfind("error:", 0) == 0) {
            r.firstError = l;
            break;
        }
    return r;
}

} // namespace fl::test
