/*
 * Runs the level selection from stored progress: onStart unlocks buttons up to the newest level,
 * and a click stores the chosen level and hands over to the loader. The store is the only link
 * between choosing and playing, because playButtonClicked reads "CurrentLevel" back instead of
 * taking an argument. Scrolling has two entrances, the arrows through moveGroup and the bar
 * through ScrollTo, and both place the group relative to firstPageX_, which onCreate must have
 * read first.
 */
#include "game/screens/levelSelectionScript.h"

#include "ads/RemoteValues.h"
#include "game/state/LoadingManager.h"
#include "game/state/PrefRange.h"
#include "game/state/SceneNames.h"
#include "game/state/StoreLinks.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefStore.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollBar.h"

#include <algorithm>

namespace fl {

void levelSelectionScript::onCreate() {
    world().get<Device>().setSleepTimeout(SleepTimeout::Never);
    // Taken before onStart moves the scroll bar; a later reading could come from a scrolled group
    // and shift every page.
    firstPageX_ = scrolGroup->position().x;
}

void levelSelectionScript::onStart() {
    world().setTimeScale(1);
    RemoteValues::Instance->HideLoadingAd();
    RemoteValues::Instance->HideBanner();
    auto& prefs = world().get<PrefStore>();
    // A stored value outside the levels of the list is brought into it, so the screen always
    // has a newest level; the store keeps it until a completion raises it.
    const int L = prefInRange(prefs, "UnLockLevel", 1, 1, levelCount());
    // Tests the raw stored value, not L, since L is already at least 1 and would never show that
    // nothing is stored.
    if (prefs.getInt("UnLockLevel", 0) == 0) prefs.setInt("UnLockLevel", 1);
    // So the play button starts the newest level.
    prefs.setInt("CurrentLevel", prefs.getInt("CurrentLevel") == 0 ? 1 : L);

    // Everything is locked first and then opened up to L, so the scene's own flags do not matter.
    // The lists are all indexed like levels: with L = 3, entries 0 to 2 open, and entry 2 gets the
    // hover, the "NEW" text and the shake. A list shorter than L would be read past its end.
    for (auto& lock : locks) lock->setActive(true);
    for (int i = 0; i < L; ++i) locks[i]->setActive(false);
    for (auto& level : levels) level->get<Button>().setInteractable(false);
    for (int i = 0; i < L; ++i) levels[i]->get<Button>().setInteractable(true);
    for (auto& hover : hover_Levels) hover->setActive(false);
    hover_Levels[L - 1]->setActive(true);
    completedText[L - 1]->setText("NEW");
    // Loops without end until LevelButtonClicked kills the tween on this button.
    world().get<Tweens>().shakeScale(levels[L - 1].get(), 0.25f, 0.15f, 1, 90, true).loops(-1);

    const std::string total = std::to_string(prefs.getInt("TotalEarning"));
    cashText->setText(total);
    if (L >= 5 && L <= 20) {
        // The page of the newest level; below 5 the bar keeps its scene value.
        const float value = L <= 8 ? 0.25f : L <= 12 ? 0.5f : L <= 16 ? 0.75f : 0.95f;
        // Level 7 gives 0.25, level 11 gives 0.5, level 14 gives 0.75 and level 18 gives 0.95. The
        // bar passes the value to ScrollTo, so with 5 pages 0.25 moves the group by 0.25 * 6400 =
        // 1600, one page.
        scroller->setValue(value);
    }
    cashText->setText(total);
    StoreText->setText(total);
    ShowBanner();
    UpdateText();
}

int levelSelectionScript::levelCount() const {
    // Keeps the upper bound of the level ranges from falling below their lower bound of 1 when the
    // list is empty.
    return std::max(1, levels.count());
}

// Levels count from 1 and list entries from 0, hence level - 1 throughout. The level must lie
// within the list; later levels are held back by their buttons' interactable flags, not by a test
// here.
void levelSelectionScript::LevelButtonClicked(int level) {
    world().get<Tweens>().kill(levels[level - 1].get());
    for (auto& hover : hover_Levels) hover->setActive(false);
    hover_Levels[level - 1]->setActive(true);
    // Must be stored before playButtonClicked, which takes the level from the store.
    world().get<PrefStore>().setInt("CurrentLevel", level);
    RemoteValues::Instance->ShowLoadingAd();
    playButtonClicked();
    // Asked for after the switch has begun: the loader's bar runs underneath it.
    RemoteValues::Instance->Show_Admob_Image_Interstital();
}

void levelSelectionScript::playButtonClicked() {
    auto& prefs = world().get<PrefStore>();
    // The value is written back so that the mission finds a level of this list: with 12 levels, a
    // stored 15 becomes 12, and a missing value becomes 1.
    prefs.setInt("CurrentLevel", prefInRange(prefs, "CurrentLevel", 1, 1, levelCount()));
    RemoteValues::Instance->ShowLoadingAd();
    Loading->setActive(true);
    LoadingManager::instance->LoadLevel(scenes::Mission, world().sceneName());
}

void levelSelectionScript::BackButtonClicked() {
    // Here the interstitial is asked for before the switch begins, the reverse of the order in
    // LevelButtonClicked.
    RemoteValues::Instance->Show_Admob_Image_Interstital();
    Loading->setActive(true);
    LoadingManager::instance->LoadLevel(scenes::Garage, world().sceneName());
}

void levelSelectionScript::moveGroup(float x) {
    SceneObject& group = scrolGroup.get();
    // Later pages lie at smaller x. With 3 pages and a first page at 0, x stays between -3200 and
    // 0, so an arrow at either end changes nothing.
    x = std::clamp(x, firstPageX_ - range(), firstPageX_);
    glm::vec3 p = group.position();
    p.x = x;
    group.setPosition(p);
    // The bar follows; its notification lands on the same place.
    if (range() > 0) scroller->setValue((firstPageX_ - x) / range());
}

void levelSelectionScript::LeftFun() {
    moveGroup(scrolGroup->position().x + kPageWidth);
}

// Steps a full page from where the group stands now; after a free drag of the bar it does not snap
// to a page edge first.
void levelSelectionScript::RightFun() {
    moveGroup(scrolGroup->position().x - kPageWidth);
}

// The inverse of the value moveGroup sends: with 3 pages, x = -1600 gives 0.5, and 0.5 leads back
// to -1600. It must not set the bar itself, or the two would call each other.
void levelSelectionScript::ScrollTo(float value) {
    SceneObject& group = scrolGroup.get();
    glm::vec3 p = group.position();
    p.x = firstPageX_ - std::clamp(value, 0.0f, 1.0f) * range();
    group.setPosition(p);
}

void levelSelectionScript::WatchVideo() {
    if (!world().get<Device>().reachable()) return;
    // Stored before the video is requested, so the mark is already in place whenever the video
    // ends.
    world().get<PrefStore>().setString("R", "Single");
    RemoteValues::Instance->ShowRewardedVideo();
}

void levelSelectionScript::RateUs() {
    StoreLinks::rateUs(world());
}

void levelSelectionScript::MoreGames() {
    StoreLinks::openDeveloperPage(world(), developerPageAddress);
}

void levelSelectionScript::PrivacyLink() {
    world().get<Device>().openAddress(privacyAddress);
}

void levelSelectionScript::PrivacySave() {
    world().get<PrefStore>().setInt("Privacy", 1);
}

void levelSelectionScript::PrivacyActiveBtn() {}

void levelSelectionScript::ShowBanner() {
    RemoteValues::Instance->ShowBanner(AdSize::smartBanner(), AdPosition::Bottom);
}

void levelSelectionScript::HideBanner() {
    RemoteValues::Instance->HideBanner();
}

void levelSelectionScript::UpdateText() {
    const std::string total = std::to_string(world().get<PrefStore>().getInt("TotalEarning"));
    cashText->setText(total);
    StoreText->setText(total);
}

// The quoted names are the ones scene data and controls bind to, so they must stay as they are
// even if a member is renamed.
void levelSelectionScript::describe(Schema<levelSelectionScript>& s) {
    s.field("levels", &levelSelectionScript::levels)
        .field("locks", &levelSelectionScript::locks)
        .field("hover_Levels", &levelSelectionScript::hover_Levels)
        .field("Loading", &levelSelectionScript::Loading)
        .field("StoreText", &levelSelectionScript::StoreText)
        .field("cashText", &levelSelectionScript::cashText)
        .field("scrolGroup", &levelSelectionScript::scrolGroup)
        .field("completedText", &levelSelectionScript::completedText)
        .field("scroller", &levelSelectionScript::scroller)
        .field("pages", &levelSelectionScript::pages)
        .field("developerPageAddress", &levelSelectionScript::developerPageAddress)
        .field("privacyAddress", &levelSelectionScript::privacyAddress);
    s.op("LevelButtonClicked", &levelSelectionScript::LevelButtonClicked)
        .op("playButtonClicked", &levelSelectionScript::playButtonClicked)
        .op("BackButtonClicked", &levelSelectionScript::BackButtonClicked)
        .op("LeftFun", &levelSelectionScript::LeftFun)
        .op("RightFun", &levelSelectionScript::RightFun)
        .op("ScrollTo", &levelSelectionScript::ScrollTo)
        .op("WatchVideo", &levelSelectionScript::WatchVideo)
        .op("RateUs", &levelSelectionScript::RateUs)
        .op("MoreGames", &levelSelectionScript::MoreGames)
        .op("PrivacyLink", &levelSelectionScript::PrivacyLink)
        .op("PrivacySave", &levelSelectionScript::PrivacySave)
        .op("PrivacyActiveBtn", &levelSelectionScript::PrivacyActiveBtn)
        .op("ShowBanner", &levelSelectionScript::ShowBanner)
        .op("HideBanner", &levelSelectionScript::HideBanner)
        .op("UpdateText", &levelSelectionScript::UpdateText);
}

} // namespace fl
