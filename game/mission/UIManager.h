#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

class Label;

// The mission HUD: the level's countdown and the damage counter, the labels, the pause menu and
// the outcome. Other behaviours only raise its flags or lower `carhit`; every frame it turns the
// flags into one outcome, writes the outcome keys and loads "Game Over" at once.
//
// A "CurrentLevel" with no entry in the per-level tables leaves the HUD idle: the set-up has
// logged it and is leaving for the level selection, so no outcome is written.
class UIManager : public Behaviour {
  public:
    static inline Ref<UIManager> instance;

    Ref<SceneObject> pauseMenu;
    Ref<SceneObject> loadingfadeIn;
    Ref<SceneObject> homeloadingfadeIn;
    Ref<Label> timeText;
    Ref<Label> levelText;
    Ref<Label> totalEarningText;
    bool isGameCompleted = false;
    bool gameOver = false;
    bool deadDely = false;
    bool hitGameOver = false;
    bool isPause = false;
    int levelNum = 0;
    int earning = 0;
    float mytime = 0;
    Ref<SceneObject> player;
    List<float> LevelTime;
    List<Ref<SceneObject>> comFailTextImage;
    List<int> threeStarEarning;
    List<int> twoStarEarning;
    List<int> oneStarEarning;
    List<Ref<SceneObject>> controls;
    Ref<SceneObject> truckLights;
    Ref<SceneObject> LightsOnBtn;
    Ref<SceneObject> rateUsBG;
    int carhit = 15000;
    Ref<Label> hitCounterText;
    std::string developerPageAddress;

    // Every object of the scene exists.
    void onCreate() override;
    // The level is on and the vehicle placed (the set-up's onCreate ran).
    void onStart() override;
    // After every onFrame: the countdown, then the outcome check.
    void onLateFrame() override;

    void PauseBtnFun();
    void Resume();
    void Home();
    void Restart();
    void Yes();
    void No();
    void LightsOnBtnFun();
    void LightsOffBtnFun();
    void RateUs();
    void MoreGames();
    void WatchVideo();
    void WatchVideo1000();
    // For the controls that store a reward kind: asks for the video that pays it.
    void RequestVideo();
    void controlsOff();
    void ShowBanner(); // delayed call: the standard banner at the top
    void Delaydead();  // delayed call: the wreck ends the mission

    // The time scale the mission should run at now: the pause's while the pause menu is open,
    // else 1. What ends over an open pause menu (its home prompt, a hit's slow motion) puts
    // this back instead of 1, so the mission stays paused.
    static constexpr float kPausedTimeScale = 0.0001f;
    float runningTimeScale() const;

    // The outcome check, in its order of precedence.
    void GameOverController();

    // mm:ss of a number of seconds (rounded to the millisecond; hours dropped).
    static std::string SetTimeSpan(float time);

    static void describe(Schema<UIManager>& s);

    // Why the last mission failed: "TimeUp", "Wrecked" or "DamageUsedUp".
    static constexpr const char* kKeyFailReason = "FailReason";

  private:
    void writeFailure(const char* hitOver, const char* why);
    void fail(const char* why); // raises gameOver
    // Writes `text()` into `label` unless it already shows what was last written there for
    // `value` (kept in `shownValue`, `shownText`): the readouts change a few times a second, the
    // frames come sixty times.
    template <class F>
    static void show(Label& label, long long value, long long& shownValue, std::string& shownText,
                     F text);
    std::string failReason_;
    bool idle_ = false;                          // no level to count down
    long long shownTime_ = -1, shownTotal_ = -1; // the values the labels were last given
    std::string shownTimeText_, shownTotalText_;
};

} // namespace fl
