#pragma once
#include <string>

namespace fl {

// A background scene load as its requester sees it (SceneManager::loadSceneAsync). Main thread
// only; the manager moves it on at step 2 of a frame, so what it reports is the same on every
// run with the same inputs.
class SceneLoad {
  public:
    enum class State {
        Reading,  // the file is being read and checked
        Ready,    // read and checked; waiting for activation to be allowed
        Done,     // the scene has switched
        Failed,   // no scene of that name, or its file was refused (see error())
        Abandoned // replaced by a newer load, or dropped by unloadSceneAsync
    };

    explicit SceneLoad(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    const std::string& sceneName() const { return sceneName_; }
    State state() const { return state_; }
    // 0 while reading, 0.9 once ready, 1 once switched. Failed and abandoned loads keep theirs.
    float progress() const { return progress_; }
    bool isDone() const { return state_ == State::Done; }
    bool failed() const { return state_ == State::Failed; }
    bool abandoned() const { return state_ == State::Abandoned; }
    const std::string& error() const { return error_; }

    // While false a ready load holds at 0.9 and the current scene keeps running; the switch
    // happens at the first step 2 after it becomes true.
    bool allowActivation = true;

  private:
    friend class SceneManager;
    void moveTo(State s, std::string error = {});

    std::string sceneName_;
    State state_ = State::Reading;
    float progress_ = 0;
    std::string error_;
};

} // namespace fl
