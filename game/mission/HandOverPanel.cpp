/*
 * Runs a one-way sequence of stages that shows or hides a tree of UI elements around the moment
 * the player gets control. onStart sets the opening look, or ends at once when the stored key is
 * already 1; after that onFrame alone moves the stage on, timed by one clock that restarts at each
 * fade. Starting a fade does not wait for it, so the Fading stage lets it run out before the
 * object is switched off.
 */
#include "game/mission/HandOverPanel.h"

#include "game/mission/GamePlayManager.h"
#include "game/mission/UIManager.h"
#include "game/mission/levelscript.h"
#include "platform/core/Time.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/UiElement.h"

namespace fl {
namespace {

template <class F> void eachElement(SceneObject& o, const F& f) {
    for (const auto& c : o.components())
        if (auto* e = dynamic_cast<UiElement*>(c.get())) f(*e);
    for (int i = 0; i < o.childCount(); ++i) eachElement(o.child(i), f);
}

} // namespace

void HandOverPanel::describe(Schema<HandOverPanel>& s) {
    s.field("untilControl", &HandOverPanel::untilControl)
        .field("showSeconds", &HandOverPanel::showSeconds)
        .field("fadeSeconds", &HandOverPanel::fadeSeconds)
        .field("onceKey", &HandOverPanel::onceKey);
}

bool HandOverPanel::playerHasControl(const World&) {
    // The kit's controls are also up for the first tenth of a second of the mission, before the
    // opening hides them: the hand-over is the end of the station cutscene.
    const levelscript* level = levelscript::instance.tryGet();
    if (!level || !level->stationend) return false;
    const GamePlayManager* gm = GamePlayManager::instance.tryGet();
    const SceneObject* canvas = gm ? gm->rccCanvas.tryGet() : nullptr;
    const UIManager* hud = UIManager::instance.tryGet();
    return canvas && canvas->activeInHierarchy() && !(hud && hud->isPause);
}

void HandOverPanel::fadeTo(float alpha, float seconds) {
    eachElement(object(), [&](UiElement& e) { e.crossFadeAlpha(alpha, seconds); });
}

void HandOverPanel::onStart() {
    if (!onceKey.empty() && world().get<PrefStore>().getInt(onceKey, 0) == 1) {
        stage_ = Stage::Done;
        object().setActive(false);
        return;
    }
    if (!untilControl) eachElement(object(), [](UiElement& e) { e.setRenderAlpha(0); });
}

void HandOverPanel::onFrame() {
    clock_ += time().deltaTime;
    switch (stage_) {
    case Stage::Waiting:
        if (!playerHasControl(world())) return;
        // Stored as the panel reacts, not when it has gone: a mission left halfway through still
        // counts as shown.
        if (!onceKey.empty()) world().get<PrefStore>().setInt(onceKey, 1);
        // The clock has been running all through the waiting, so without this reset the next stage
        // would end too early.
        clock_ = 0;
        if (untilControl) {
            fadeTo(0, fadeSeconds);
            stage_ = Stage::Fading;
        } else {
            fadeTo(1, fadeSeconds);
            stage_ = Stage::Showing;
        }
        return;
    case Stage::Showing:
        // The fade in is part of this time: with the defaults, 0.6 s of the 8 s go to appearing.
        if (clock_ < showSeconds) return;
        fadeTo(0, fadeSeconds);
        clock_ = 0;
        stage_ = Stage::Fading;
        return;
    case Stage::Fading:
        if (clock_ < fadeSeconds) return;
        stage_ = Stage::Done;
        object().setActive(false);
        return;
    case Stage::Done:
        return;
    }
}

} // namespace fl
