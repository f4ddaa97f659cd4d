#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

class Image;
class Label;
class PrefStore;
class Slider;

// The results screen: reads the last mission's outcome, shows the completion or the failure
// panel, pays the mission at once while its bars count up, unlocks the next level after a first
// completion and moves the free-vehicle progress on; every fifth first completion grants the
// next locked vehicle. Every exit goes through the scene's loader.
class GameOver : public Behaviour {
  public:
    static inline Ref<GameOver> instance;

    Ref<SceneObject> crash;
    Ref<SceneObject> levelComplete;
    Ref<SceneObject> loading1;
    Ref<SceneObject> loading2;
    Ref<SceneObject> nextButton;
    Ref<Label> netEarningText;
    Ref<SceneObject> doubleRewardBtn;
    Ref<SceneObject> gameOverBtns;
    Ref<Label> doubleRewardText;
    Ref<Slider> rewardSlider;
    Ref<Slider> doubleRewardSlider;
    Ref<Image> renderBg;
    Ref<Image> renderFiller;
    Ref<Image> unlockPanalRender;
    Ref<SceneObject> unlockPanal;
    // What the player is told, outside both panels so that a skip leaves them: the outcome,
    // the level with the time left or why it failed, and the level a first completion opened.
    Ref<Label> titleText;
    Ref<Label> detailText;
    Ref<Label> unlockedText;
    List<std::string> ambulancesSprites; // sprite per vehicle number - 1
    std::string developerPageAddress;
    std::string privacyAddress;

    float net = 0; // "Earning" + 5 x "Time" of the mission shown

    // Every object of the scene exists; the outcome keys are the mission's.
    void onStart() override;

    void NextBtnFun();
    void RestartBtnFun();
    void HomeBtnFun();
    void DoubleRewardFunction();
    void OnClickNoThanks();
    void SkipMissionFunction();
    void WatchVideo();
    void WatchVideo1000();
    void DoubleEarning();
    void OnClickClaimNow();
    void OnClickNoThanksAmbulance();
    void OnChangeTotalRewardVal();
    void OnChangeDoubleRewardVal();
    void RateUsAwi();
    void RateUsMy();
    void MoreGames();
    void PrivacyLink();
    // For the controls that only store a reward kind: asks for the rewarded video that pays it,
    // when the network is reachable.
    void RequestVideo();

    // The reward dispatcher's calls once the doubling or the skip video has paid.
    void DoDoubleReward();
    void DoSkipMission();

    void ShowCountingAnimation();
    void CheckAmbulanceFiller();
    void GetAmbulancesData();
    void ShowUnlockPanal();

    static void describe(Schema<GameOver>& s);

  private:
    int pay_ = 0; // net as whole coins, at most the largest 32-bit value

    void tell(const PrefStore& prefs, const std::string& outcome, int current, int left);
    void tellUnlocked(int level);
    void keepBestStars(PrefStore& prefs, int current);

    void leave(const char* scene, SceneObject& overlay);
    void requestExitAds();
    bool reachable() const;
};

} // namespace fl
