#include "app/Game.h"

#include "app/ScriptDriver.h"
#include "game/state/SceneNames.h"
#include "game/state/StateTypes.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsFlush.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace fl {

void Game::registerTypes() {
    registerUiTypes();
    registerStateTypes();
}

Game::Game(GameOptions options) : options_(std::move(options)) {
    registerTypes();
    prefs_ = PrefStore::open(options_.dataDir / "prefs.db");
    device_ = std::make_unique<Device>();
    world_ = std::make_unique<World>();
    World& w = *world_;
    w.setWindowed(options_.windowed);
    w.provide<PrefStore>(prefs_.get());
    // Frame order within each step follows the order of adding.
    if (options_.script) w.add(std::make_unique<ScriptDriver>(std::move(*options_.script)));
    w.add(std::make_unique<Input>());
    w.add(std::make_unique<UiSystem>(w));
    auto& scenes = w.add(std::make_unique<SceneManager>(options_.assetsDir));
    auto& tweens = w.add(std::make_unique<Tweens>());
    tweens.seed(options_.seed);
    w.provide<Device>(device_.get());
    w.add(std::make_unique<PrefsFlush>(*prefs_));

    std::string first = options_.firstScene.empty() ? scenes::Splash : options_.firstScene;
    if (!scenes.loadScene(first)) scenes.loadScene(scenes::Splash);
}

Game::~Game() {
    world_.reset(); // objects go before the services they use
    prefs_.reset();
}

void Game::frame(float realDelta) {
    world_->frame(realDelta);
}

bool Game::quitRequested() const {
    return device_->quitRequested();
}

} // namespace fl
