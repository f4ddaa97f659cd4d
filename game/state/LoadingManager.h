#pragma once
#include "platform/core/World.h"

#include <memory>
#include <string>

namespace fl {

class Image;
class Label;
class SceneLoad;

// The loader of a scene: shows the loading window, fills its bar for three seconds, then loads
// the target in the background and lets it take over once it is ready.
class LoadingManager : public Behaviour {
  public:
    static inline Ref<LoadingManager> instance;

    Ref<Image> loadingBar;
    Ref<SceneObject> LoadingWindow;
    Ref<Label> loadingText;
    std::string unloadSceneName;
    std::string loadingSceneName;
    std::shared_ptr<SceneLoad> operation;

    void onCreate() override;

    // Callers pass the target and the name of the active scene, and show their own overlay.
    void LoadLevel(std::string LoadSceneName, std::string UnloadSceneName);
    // Lets the background load activate the new scene.
    void SwitchScene();
    // Drops the load in progress and loads the scene that was active when it was asked for.
    void CancelOperation();

    Sequence waitfor();
    Sequence LoadAsynchronously(std::string sceneName);

    static void describe(Schema<LoadingManager>& s);
};

} // namespace fl
