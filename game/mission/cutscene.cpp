/*
 * The intro is one sequence that schedules its delayed calls and then waits for its own end. The
 * timed end and the skip button share one hand-over, which swaps the two object lists and clears
 * the HUD's pause flag that awi raised.
 */
#include "game/mission/cutscene.h"

#include "game/mission/UIManager.h"

namespace fl {

void cutscene::describe(Schema<cutscene>& s) {
    s.field("gameThings", &cutscene::gameThings)
        .field("cutSceneThings", &cutscene::cutSceneThings)
        .field("Discription", &cutscene::Discription);
    s.op("SkipButton", &cutscene::SkipButton)
        .op("awi", &cutscene::awi)
        .op("DiscriptionPanelOn", &cutscene::DiscriptionPanelOn);
    s.sequence("Intro", &cutscene::Intro);
}

void cutscene::onStart() {
    startSequence("Intro");
}

Sequence cutscene::Intro() {
    // Neither invoke waits, so both delays and the 15 s count from the same moment.
    invoke("awi", 0.1f);
    invoke("DiscriptionPanelOn", 5);
    co_await seconds(15);
    end();
}

void cutscene::end() {
    for (const Ref<SceneObject>& o : gameThings) o->setActive(true);
    for (const Ref<SceneObject>& o : cutSceneThings) o->setActive(false);
    UIManager::instance->isPause = false;
}

void cutscene::SkipButton() {
    end();
}

void cutscene::awi() {
    // Needs at least two entries in gameThings; end() switches on the whole list.
    gameThings[0]->setActive(false);
    gameThings[1]->setActive(false);
    UIManager::instance->isPause = true;
}

void cutscene::DiscriptionPanelOn() {
    Discription->setActive(true);
}

} // namespace fl
