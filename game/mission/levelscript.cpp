/*
 * Drives the level's stages by polling the cutscene animators on the fixed step. Each finished
 * animator raises its own flag once and triggers the next hand-over, partly through delayed calls.
 * The final cutscene and the fire sequence are started from outside, by the finish point and the
 * fire zone. Completion is reported by raising the HUD's isGameCompleted.
 */
#include "game/mission/levelscript.h"

#include "game/mission/GamePlayManager.h"
#include "game/mission/UIManager.h"
#include "game/mission/firefightertrigger.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"

namespace fl {

void levelscript::describe(Schema<levelscript>& s) {
    s.field("firstCutScene", &levelscript::firstCutScene)
        .field("StationCutScene", &levelscript::StationCutScene)
        .field("FinalCutScene", &levelscript::FinalCutScene)
        .field("firstCutCamera", &levelscript::firstCutCamera)
        .field("extraCanvas", &levelscript::extraCanvas)
        .field("fade2", &levelscript::fade2)
        .field("map", &levelscript::map)
        .field("barriers", &levelscript::barriers)
        .field("fire", &levelscript::fire)
        .field("water", &levelscript::water)
        .field("carorheliLevel", &levelscript::carorheliLevel);
    s.op("firstcutoff", &levelscript::firstcutoff)
        .op("FadeOn", &levelscript::FadeOn)
        .op("FadeOn2", &levelscript::FadeOn2)
        .op("FinalCutSceneFun", &levelscript::FinalCutSceneFun);
    s.sequence("FireOff", &levelscript::FireOff);
}

void levelscript::onStart() {
    instance = this;
    // The spawner waits at the start point (not somewhere under the level) until the player has
    // control and it rides on the camera.
    if (GamePlayManager* gm = GamePlayManager::instance.tryGet())
        if (gm->TraficSpaw && gm->playerPosition)
            gm->TraficSpaw->setPosition(gm->playerPosition->position());
    // Only the opening is switched on here. Each cutscene needs its animator on its first child.
    firstCutScene->setActive(true);
    firstAnimator = &firstCutScene->child(0).get<Animator>();
    stationAnimator = &StationCutScene->child(0).get<Animator>();
    finalAnimator = &FinalCutScene->child(0).get<Animator>();
}

// The whole part of normalizedTime counts finished plays, so 0.9 is still running and 1.1 has
// ended. An unset or inactive animator counts as not ended, which keeps the later stages waiting
// until their scene is switched on.
bool levelscript::ended(const Ref<Animator>& a) {
    const Animator* anim = a.tryGet();
    return anim && anim->object().activeInHierarchy() && anim->normalizedTime(0) > 1.0f;
}

void levelscript::onFixedStep() {
    if (!firstend && ended(firstAnimator)) {
        // Without this latch the condition would hold on later steps too and schedule the three
        // calls again.
        firstend = true;
        if (!carorheliLevel) world().get<Device>().vibrate();
        firstAnimator->setEnabled(false);
        // Counted from the end of the opening: extraCanvas at 2 s, the station scene at 3 s and
        // fade2 at 8 s, which is 5 s into the station scene.
        invoke("firstcutoff", 3);
        invoke("FadeOn", 2);
        invoke("FadeOn2", 8);
    }
    if (!stationend && ended(stationAnimator)) {
        stationend = true;
        // The drive begins here: camera, controls, finish point, traffic, map and barriers come
        // on, and the station scene goes off with both overlays.
        GamePlayManager& gm = GamePlayManager::instance.get();
        gm.rccCamera->setActive(true);
        gm.rccCanvas->setActive(true);
        gm.finishPoint->setActive(true);
        gm.TraficSIn();
        map->setActive(true);
        StationCutScene->setActive(false);
        barriers->setActive(true);
        extraCanvas->setActive(false);
        fade2->setActive(false);
    }
    if (!finalend && ended(finalAnimator)) {
        finalend = true;
        finalAnimator->setEnabled(false);
    }
}

void levelscript::firstcutoff() {
    StationCutScene->setActive(true);
    firstCutCamera->setActive(false);
    UIManager::instance->truckLights->get<AudioSource>().setEnabled(true);
}

void levelscript::FadeOn() {
    extraCanvas->setActive(true);
}

void levelscript::FadeOn2() {
    fade2->setActive(true);
}

// Undoes the drive's camera, controls, map and traffic; the animator is then picked up by
// onFixedStep because its scene is active.
void levelscript::FinalCutSceneFun() {
    map->setActive(false);
    FinalCutScene->setActive(true);
    GamePlayManager& gm = GamePlayManager::instance.get();
    gm.rccCamera->setActive(false);
    gm.rccCanvas->setActive(false);
    gm.TraficSOut();
}

// From the start, fire[0] goes out at 3 s, fire[1] at 5 s, the water stops at 6 s and the level
// completes at 7 s. The list needs two fires, and the fire zone must have stored its animator
// before the 5 s mark.
Sequence levelscript::FireOff() {
    co_await seconds(3);
    fire[0]->setActive(false);
    co_await seconds(2);
    fire[1]->setActive(false);
    firefightertrigger::instance->anim->SetTrigger("epmt");
    co_await seconds(1);
    water->setActive(false);
    co_await seconds(1);
    UIManager::instance->isGameCompleted = true;
}

} // namespace fl
