/*
 * Prepares the mission in two passes. onCreate checks the stored numbers, switches on the level
 * root and creates the vehicle; onStart poses that vehicle again, takes its controller, changes
 * the ads and queues rccoff. refused_ links the two: after a bad level number no vehicle exists,
 * so onStart must return before using it.
 */
#include "game/mission/GamePlayManager.h"

#include "ads/RemoteValues.h"
#include "game/state/SceneNames.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/vehicle/VehicleController.h"

namespace fl {

void GamePlayManager::describe(Schema<GamePlayManager>& s) {
    s.field("levels", &GamePlayManager::levels)
        .field("players_Array", &GamePlayManager::players_Array)
        .field("rccCanvas", &GamePlayManager::rccCanvas)
        .field("rccCamera", &GamePlayManager::rccCamera)
        .field("TraficSpaw", &GamePlayManager::TraficSpaw)
        .field("finishPoint", &GamePlayManager::finishPoint);
    s.op("TraficSIn", &GamePlayManager::TraficSIn)
        .op("TraficSOut", &GamePlayManager::TraficSOut)
        .op("rccoff", &GamePlayManager::rccoff);
}

void GamePlayManager::onCreate() {
    instance = this;
    PrefStore& prefs = world().get<PrefStore>();
    levelNum = prefs.getInt("CurrentLevel", 0);
    // Levels are stored from 1, so an absent key reads 0 and is refused just like a number past
    // the list.
    if (levelNum < 1 || levelNum > levels.count()) {
        refused_ = true;
        Log::error("GamePlayManager: \"CurrentLevel\" is " + std::to_string(levelNum) +
                   ", not a level from 1 to " + std::to_string(levels.count()) +
                   "; going back to the level selection");
        if (SceneManager* scenes = world().service<SceneManager>())
            scenes->loadScene(scenes::LevelSelection);
        return;
    }
    SceneObject& level = levels[static_cast<size_t>(levelNum - 1)].get();
    level.setActive(true);
    levelPrefab = level;
    // Child 0 has to be the start point; LevelBuilder creates or poses it there, ahead of the
    // pieces it adds.
    SceneObject& start = level.child(0);
    playerPosition = start;
    int vehicle = prefs.getInt("Vehicle", 0);
    if (vehicle < 1 || vehicle > players_Array.count()) {
        Log::error("GamePlayManager: \"Vehicle\" is " + std::to_string(vehicle) +
                   ", not a vehicle from 1 to " + std::to_string(players_Array.count()) +
                   "; using vehicle 1");
        vehicle = 1;
    }
    const SceneObject& original = players_Array[static_cast<size_t>(vehicle - 1)].get();
    // The list entry serves as a template, and a copy of it is placed at the start.
    playerPrefab = world().instantiate(original, start.position(), start.rotation());
}

void GamePlayManager::onStart() {
    if (refused_) return;
    RemoteValues::Instance->HideLoadingAd();
    RemoteValues::Instance->HideBanner();
    playerPrefab->setPose(playerPosition->position(), playerPosition->rotation());
    // Only taken here: a vehicle without the kit's controller still has its start finished.
    rccController = playerPrefab->find<VehicleController>();
    invoke("rccoff", 0.1f);
    RemoteValues::Instance->ShowBannerTop();
}

void GamePlayManager::TraficSIn() {
    SceneObject& follow = rccCamera->child(0).child(0);
    // The parent is set first, because the local position is measured from it; the spawner then
    // lands exactly on the camera's child.
    TraficSpaw->setParent(&follow);
    TraficSpaw->setLocalPosition({0, 0, 0});
}

void GamePlayManager::TraficSOut() {
    TraficSpaw->setParent(nullptr);
}

// Registered as an op because onStart queues it by name.
void GamePlayManager::rccoff() {
    rccCamera->setActive(false);
    rccCanvas->setActive(false);
}

} // namespace fl
