#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

class Button;
class Label;

// The garage: one vehicle shown at a time, paged with two arrows; locked ones are bought with
// coins (or unlocked by a video), owned ones lead on to the level selection. A purchase, or a
// vehicle granted by the results screen, is celebrated with the buy cutscene.
class RobotSelection : public Behaviour {
  public:
    static inline Ref<RobotSelection> instance;

    Ref<SceneObject> startCutScene;
    Ref<SceneObject> cam;
    Ref<SceneObject> geragePanal;
    Ref<SceneObject> selectButton;
    Ref<SceneObject> player_buyWithDollerButton;
    Ref<SceneObject> loadingFadeIn;
    Ref<SceneObject> unloockDialogue_Player;
    Ref<Button> rightButton_P;
    Ref<Button> leftButton_P;
    List<Ref<SceneObject>> playerList;
    List<Ref<SceneObject>> playerDetails;
    List<int> playerPrice;
    Ref<Label> playerPriceText;
    bool isLocked_Player = false;
    int activeObjectIdx = 0;
    Ref<Label> totalEarningText;
    Ref<Label> totalEarningText1;
    Ref<Label> unlockdialoguePriceText;
    Ref<SceneObject> ownedText;
    Ref<SceneObject> lockImage;
    // Says why BUY did nothing (too few coins, and how many are missing); hidden otherwise.
    Ref<Label> buyRefusedText;
    std::string developerPageAddress;

    // Every object of the scene exists; the store holds what the last screen left.
    void onStart() override;
    void onFrame() override;

    void LeftFun();
    void RightFun();
    void Buy_Player();
    void WatchAdDialogue();
    void UnlockNo();
    void BuyWatchVideo();
    void Play();
    void WatchVideo();
    void FreeCash();
    void UpdateText();
    void OnVideoUnlockFunction();
    void ShowBanner();
    void HideBanner();
    void LoadNextLevel();
    void BackFun();
    void RateUs();
    void MoreGames();
    // The celebration: the garage's interface and camera make way for the cutscene for 7.6 s.
    void ShowStartCutScene();
    void StopCutScene();
    // The buy cutscene is playing or about to (a vehicle granted on the results screen).
    bool cutscenePlaying() const;

    static void describe(Schema<RobotSelection>& s);

  private:
    bool cutscenePending_ = false;
    void showBuyRefused(int missing);
    void show(int index);
    void setArrows();
    void checkLock();
    void markOwned();
};

} // namespace fl
