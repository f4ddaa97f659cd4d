/*
 * Drives a level change from a progress bar to the new scene. LoadLevel starts a tween on the bar
 * and, beside it, the waitfor sequence that copies the bar into the label. When the tween
 * completes, its callback starts LoadAsynchronously, which holds the new scene back until enough
 * is loaded and then calls SwitchScene. The bar therefore shows the tween's time, not the progress
 * of the load, which begins only after it.
 */
#include "game/state/LoadingManager.h"

#include "platform/scene/SceneManager.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace fl {

void LoadingManager::onCreate() {
    instance = this;
}

void LoadingManager::LoadLevel(std::string LoadSceneName, std::string UnloadSceneName) {
    startSequence("waitfor", waitfor());
    Image& bar = loadingBar.get();
    Ref<LoadingManager> self(this);
    // The callback runs after LoadLevel has returned, so it owns a copy of the scene name and
    // holds a Ref; if the manager is gone by then, tryGet gives null and no load starts.
    world().get<Tweens>().fillTo(bar, 1.0f, 3.0f).onComplete([self, LoadSceneName] {
        if (LoadingManager* m = self.tryGet()) {
            // The label follows the bar to 90 % (waitfor); a full bar reads as done.
            if (Label* text = m->loadingText.tryGet()) text->setText("100 %");
            m->startSequence("LoadAsynchronously", m->LoadAsynchronously(LoadSceneName));
        }
    });
    unloadSceneName = UnloadSceneName;
    loadingSceneName = LoadSceneName;
    LoadingWindow->setActive(true);
}

// Ends at 0.9 so that it stops writing the label before the callback sets "100 %". The last text
// can still be "90 %": a fill of 0.896 gives 89.6, which rounds to 90.
Sequence LoadingManager::waitfor() {
    for (;;) {
        float f = loadingBar->fillAmount;
        if (f >= 0.9f) co_return;
        // nearbyint rounds half to even, so 0.125 shows "12 %".
        loadingText->setText(std::to_string(static_cast<int>(std::nearbyint(f * 100.0f))) + " %");
        co_await nextFrame();
    }
}

Sequence LoadingManager::LoadAsynchronously(std::string sceneName) {
    operation = world().get<SceneManager>().loadSceneAsync(sceneName);
    operation->allowActivation = false;
    for (;;) {
        if (operation->isDone()) co_return;
        // Runs again on each frame from 0.9 until isDone; that is harmless, because SwitchScene
        // only sets the same flag to true.
        if (operation->progress() >= 0.9f) SwitchScene();
        co_await nextFrame();
    }
}

void LoadingManager::SwitchScene() {
    // operation is empty until LoadAsynchronously has run once, so a call during the bar's tween
    // of a first load throws.
    if (!operation) throw EngineError("no scene load in progress");
    operation->allowActivation = true;
}

void LoadingManager::CancelOperation() {
    auto& scenes = world().get<SceneManager>();
    scenes.unloadSceneAsync(loadingSceneName);
    scenes.loadScene(unloadSceneName);
}

void LoadingManager::describe(Schema<LoadingManager>& s) {
    s.field("loadingBar", &LoadingManager::loadingBar)
        .field("LoadingWindow", &LoadingManager::LoadingWindow)
        .field("loadingText", &LoadingManager::loadingText)
        .field("unloadSceneName", &LoadingManager::unloadSceneName)
        .field("loadingSceneName", &LoadingManager::loadingSceneName);
    s.op("SwitchScene", &LoadingManager::SwitchScene)
        .op("CancelOperation", &LoadingManager::CancelOperation)
        .sequence("waitfor", &LoadingManager::waitfor);
}

} // namespace fl
