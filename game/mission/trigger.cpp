/*
 * Sorts what the vehicle touches by tag. Coins and checkpoints are removed from the world, while
 * ground swaps the vehicle for its wreck and raises deadDely, leaving the outcome to the HUD.
 */
#include "game/mission/trigger.h"

#include "game/mission/UIManager.h"
#include "game/settings/SoundManager.h"
#include "platform/core/EngineError.h"

namespace fl {

void trigger::describe(Schema<trigger>& s) {
    s.field("vehicleRagdollPrefab", &trigger::vehicleRagdollPrefab)
        .field("coinParticle", &trigger::coinParticle);
}

void trigger::onZoneEntered(SceneObject& other) {
    World& w = world();
    if (other.compareTag("Coin")) {
        SoundManager::instance->PlayStarsSound();
        w.instantiate(coinParticle.get(), other.position(), other.rotation());
        w.destroy(other);
    }
    if (other.compareTag("Ground")) {
        // The parent is what gets replaced, so a trigger without one has nothing to wreck.
        if (!object().parent())
            throw EngineError("the trigger on \"" + object().name() +
                              "\" is not under a vehicle; it belongs on a child of one");
        SceneObject& vehicle = *object().parent();
        w.instantiate(vehicleRagdollPrefab.get(), vehicle.position(), vehicle.rotation());
        UIManager& hud = UIManager::instance.get();
        hud.comFailTextImage[1]->setActive(true);
        SoundManager::instance->PlayFail();
        hud.deadDely = true;
        hud.controlsOff();
        // Comes last: the wreck needed the vehicle's pose, and this trigger is itself a child of
        // the vehicle being switched off.
        vehicle.setActive(false);
    }
    if (other.compareTag("CheckPoint")) w.destroy(other);
}

} // namespace fl
