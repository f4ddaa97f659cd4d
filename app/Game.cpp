#include "app/Game.h"

#include "ads/AdsTypes.h"
#include "analytics/AnalyticsTypes.h"
#include "app/ScriptDriver.h"
#include "app/SoakDriver.h"
#include "game/mission/GameOverTypes.h"
#include "game/mission/MissionAutopilot.h"
#include "game/mission/MissionTypes.h"
#include "game/presentation/CameraTypes.h"
#include "game/presentation/VehicleHelperTypes.h"
#include "game/screens/ScreenTypes.h"
#include "game/settings/SettingsTypes.h"
#include "game/settings/StoredGraphics.h"
#include "game/state/SceneNames.h"
#include "game/state/StateTypes.h"
#include "platform/adnetworks/AdNetworkConfig.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/adnetworks/SecondAdNetwork.h"
#include "platform/analyticssvc/AnalyticsService.h"
#include "platform/analyticssvc/AppAnalyticsService.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/PingService.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsFlush.h"
#include "platform/remoteconfig/RemoteConfigClient.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/SceneManager.h"
#include "platform/traffic/TrafficSettings.h"
#include "platform/traffic/TrafficTypes.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "platform/vehicle/Gamepad.h"
#include "platform/vehicle/MobileInputMode.h"
#include "platform/vehicle/VehicleTypes.h"

namespace fl {

// Has to run before a scene is loaded, because scene files refer to components by class name.
void Game::registerTypes() {
    registerUiTypes();
    registerAudioTypes();
    registerPhysicsTypes();
    registerVehicleTypes();
    registerTrafficTypes();
    registerStateTypes();
    registerSettingsTypes();
    registerAnimTypes();
    registerRenderTypes();
    registerGameOverTypes();
    registerMissionTypes();
    registerCameraTypes();
    registerVehicleHelperTypes();
    registerScreenTypes();
    registerAdsTypes();
    registerAnalyticsTypes();
}

Game::Game(GameOptions options) : options_(std::move(options)) {
    registerTypes();
    prefs_ = PrefStore::open(options_.dataDir / "prefs.db");
    DeviceSettings device;
    if (!options_.network) device.reachability = Reachability::None;
    device_ = std::make_unique<Device>(device);
    renderSettings_ = std::make_unique<RenderSettings>();
    qualityStored_ = applyStoredGraphics(*prefs_, *renderSettings_);
    mobileInput_ = std::make_unique<MobileInputMode>();
    gamepad_ = std::make_unique<Gamepad>();
    traffic_ = std::make_unique<TrafficSettings>();
    traffic_->seed = options_.seed;
    world_ = std::make_unique<World>();
    World& w = *world_;
    w.setWindowed(options_.windowed);
    w.setOnScreen(options_.windowed);
    w.provide<PrefStore>(prefs_.get());
    // Frame order within each step follows the order of adding.
    ScriptDriver* driver = nullptr;
    if (options_.script)
        driver_ = driver = &w.add(std::make_unique<ScriptDriver>(std::move(*options_.script)));
    if (options_.soakSeed) soak_ = &w.add(std::make_unique<SoakDriver>(*options_.soakSeed));
    auto& input = w.add(std::make_unique<Input>());
    w.add(std::make_unique<UiSystem>(w));
    auto& scenes = w.add(std::make_unique<SceneManager>(options_.assetsDir));
    // A scene with choices (the mission's levels) reads the one its key names in the save data.
    scenes.setChooser([prefs = prefs_.get()](std::string_view key) {
        return prefs->getInt(std::string(key), 0);
    });
    auto& tweens = w.add(std::make_unique<Tweens>());
    tweens.seed(options_.seed);
    w.add(std::make_unique<PhysicsWorld>(w));
    w.provide<Device>(device_.get());
    w.provide<RenderSettings>(renderSettings_.get());
    w.provide<MobileInputMode>(mobileInput_.get());
    w.provide<Gamepad>(gamepad_.get());
    w.provide<TrafficSettings>(traffic_.get());
    AudioSettings audio;
    audio.soundsDir = options_.assetsDir / "sounds";
    audio.soundCard = options_.windowed;
    w.add(std::make_unique<AudioSystem>(std::move(audio)));
    // The ad networks share the phone's screen; the second goes first, so a close of its ad
    // reaches the main network's app-state notification in the same frame.
    auto adScreen = std::make_shared<AdScreen>();
    const AdNetworkConfig adConfig = AdNetworkConfig::load(options_.assetsDir, options_.dataDir);
    // The sandboxes reach the network only while the device does.
    auto reachable = [d = device_.get()] { return d->reachable(); };
    w.add(std::make_unique<SecondAdNetwork>(adScreen, adConfig, options_.seed))
        .setReachable(reachable);
    w.add(std::make_unique<MainAdNetwork>(adScreen, adConfig, options_.seed))
        .setReachable(reachable);
    RemoteConfigSettings remote;
    remote.assetsDir = options_.assetsDir;
    remote.dataDir = options_.dataDir;
    remote.serviceReachable = options_.remoteConfig && options_.network;
    w.add(std::make_unique<RemoteConfigClient>(std::move(remote)));
    w.add(std::make_unique<AnalyticsService>(options_.dataDir));
    w.add(std::make_unique<AppAnalyticsService>(options_.dataDir));
    // Only a windowed run (a player's machine) may ping beyond this machine.
    PingSettings ping;
    ping.loopbackOnly = !options_.windowed;
    w.add(std::make_unique<PingService>(std::move(ping)));
    // A full-screen ad takes the focus: the app pauses and the player's input is held.
    adScreen->subscribeFocus([&w](bool hasFocus) { w.dispatchAppPause(!hasFocus); });
    input.holdWhile([adScreen] { return adScreen->fullScreenAdShowing(); });
    // ...and the game under it stands still until it closes, as on a phone where the advert
    // covers the game: the mission's clock, cutscenes, traffic and music wait for the player.
    w.holdWhile([adScreen] { return adScreen->fullScreenAdShowing(); });
    if (driver) driver->drive = [](World& world, bool on) { return driveMission(world, on); };
    if (driver) driver->driveKeys = [](World& world) { return driveMissionByKeys(world); };
    if (driver) driver->closeAd = [adScreen](World&) { return adScreen->closeShownAd(); };
    if (soak_) {
        soak_->drive = [](World& world, bool on) { return driveMission(world, on); };
        soak_->closeAd = [adScreen](World&) { return adScreen->closeShownAd(); };
        soak_->adShowing = [adScreen] { return adScreen->fullScreenAdShowing(); };
    }
    w.add(std::make_unique<PrefsFlush>(*prefs_));

    std::string first = options_.firstScene.empty() ? scenes::Splash : options_.firstScene;
    if (first != scenes::Splash && scenes.hasScene(first))
        scenes.buildPersistentObjects(w, scenes::Splash);
    if (!scenes.loadScene(first)) scenes.loadScene(scenes::Splash);
}

Game::~Game() {
    world_.reset(); // objects go before the services they use
    prefs_.reset();
}

bool Game::frame(float realDelta) {
    if (ended_) return false;
    // The frame's time as World::frame will make it, to the last bit.
    if (driver_ && !driver_->beforeFrame(*world_, world_->time().unscaledTime + realDelta)) {
        ended_ = true;
        return false;
    }
    world_->frame(realDelta);
    return true;
}

bool Game::quitRequested() const {
    return ended_ || device_->quitRequested();
}

void Game::finish() {
    if (finished_) return;
    finished_ = true;
    if (!driver_ || !driver_->vehicleLogged()) ScriptDriver::logPlayerVehicle(*world_, "end");
}

} // namespace fl
