/*
 * Looks up the animator once at start, then runs the show; later calls of playCutScne by name rely
 * on that lookup having been done.
 */
#include "game/screens/BuyCutsceneManager.h"

#include "platform/anim/Animator.h"

namespace fl {

void BuyCutsceneManager::onStart() {
    anim = object().find<Animator>();
    playCutScne();
}

void BuyCutsceneManager::playCutScne() {
    SceneObject& stage = object().child(0);
    stage.child(2).setActive(false);
    stage.setActive(true);
    anim->play("Buy Cutscene Car");
}

void BuyCutsceneManager::describe(Schema<BuyCutsceneManager>& s) {
    s.op("playCutScne", &BuyCutsceneManager::playCutScne);
}

} // namespace fl
