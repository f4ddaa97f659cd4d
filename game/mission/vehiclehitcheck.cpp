/*
 * Sorts contacts by the other object's tag. A pedestrian goes through replace(), which ends in
 * hit(), while a traffic car goes to hit() directly. hit() lowers the HUD counter and starts the
 * slow motion, which a delayed call by name ends, so the string in timeScaleget() has to match the
 * one in describe().
 */
#include "game/mission/vehiclehitcheck.h"

#include "game/mission/UIManager.h"
#include "platform/device/Device.h"
#include "platform/ui/Label.h"

namespace fl {

void vehiclehitcheck::describe(Schema<vehiclehitcheck>& s) {
    s.field("girl", &vehiclehitcheck::girl)
        .field("girl1", &vehiclehitcheck::girl1)
        .field("man", &vehiclehitcheck::man);
    s.op("timeScaleget", &vehiclehitcheck::timeScaleget)
        .op("PanelCareFull", &vehiclehitcheck::PanelCareFull);
}

void vehiclehitcheck::onContact(SceneObject& other) {
    if (other.compareTag("ItsGirl")) replace(other, girl);
    if (other.compareTag("ItsGirl1")) replace(other, girl1);
    if (other.compareTag("ItsMan")) replace(other, man);
    if (other.compareTag("TrafficCar")) hit();
}

void vehiclehitcheck::replace(SceneObject& pedestrian, const Ref<SceneObject>& figure) {
    // The figure takes the pedestrian's position and rotation.
    world().instantiate(figure.get(), pedestrian.position(), pedestrian.rotation());
    pedestrian.setActive(false);
    hit();
}

void vehiclehitcheck::hit() {
    UIManager& hud = UIManager::instance.get();
    hud.carhit -= 1;
    hud.hitCounterText->setText(std::to_string(hud.carhit));
    timeScaleget();
    world().get<Device>().vibrate();
}

void vehiclehitcheck::timeScaleget() {
    world().setTimeScale(0.5f);
    invoke("PanelCareFull", 0.5f);
}

// Unlike hit(), this copes with a missing HUD, since it runs later: the time scale then returns to
// 1.
void vehiclehitcheck::PanelCareFull() {
    // A slow motion that ends while the pause menu is open leaves the mission paused.
    const UIManager* hud = UIManager::instance.tryGet();
    world().setTimeScale(hud ? hud->runningTimeScale() : 1.0f);
}

} // namespace fl
