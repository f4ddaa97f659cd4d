#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

class Label;
class ScrollBar;

// The level selection: one button per level, every level up to "UnLockLevel" playable, the
// newest one marked "NEW" and shaking, the later ones locked. A level button starts that mission
// through the loader at once.
class levelSelectionScript : public Behaviour {
  public:
    // One page of the level list, in units of the group's world x.
    static constexpr float kPageWidth = 1600;

    List<Ref<SceneObject>> levels;
    List<Ref<SceneObject>> locks;
    List<Ref<SceneObject>> hover_Levels;
    Ref<SceneObject> Loading;
    Ref<Label> StoreText;
    Ref<Label> cashText;
    Ref<SceneObject> scrolGroup;
    List<Ref<Label>> completedText;
    Ref<ScrollBar> scroller;
    int pages = 1; // pages of the level list; the arrows and the scroll bar stay within them
    std::string developerPageAddress;
    std::string privacyAddress;

    // Every object of the scene exists: the level list is on its first page.
    void onCreate() override;
    void onStart() override;

    void LevelButtonClicked(int level);
    void playButtonClicked();
    void BackButtonClicked();
    void LeftFun();
    void RightFun();
    // Bound to the scroll bar: 0 shows the first page, 1 the last.
    void ScrollTo(float value);
    void WatchVideo();
    void RateUs();
    void MoreGames();
    void PrivacyLink();
    void PrivacySave();
    void PrivacyActiveBtn();
    void ShowBanner();
    void HideBanner();
    void UpdateText();

    static void describe(Schema<levelSelectionScript>& s);

  private:
    int levelCount() const; // the levels the list holds, at least one
    float range() const { return pages > 1 ? (pages - 1) * kPageWidth : 0; }
    void moveGroup(float x);
    float firstPageX_ = 0;
};

} // namespace fl
