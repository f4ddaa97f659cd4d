// Stored numbers that a screen uses as an index, a level, a vehicle, a mode or a quality, at and
// past the ends of their range and of the wrong kind: every screen starts all the way, reads the
// value brought into its range, says so in one error line, and keeps what the player chose.
#include "MenuGame.h"
#include "game/mission/GameOver.h"
#include "game/mission/resultstars.h"
#include "game/screens/RobotSelection.h"
#include "game/screens/levelSelectionScript.h"
#include "game/screens/levelstars.h"
#include "game/screens/user_Pref.h"
#include "game/settings/settingScript.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/vehicle/MobileInputMode.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace fl::test {
namespace {

// Starts a screen with one stored number at, past or outside its range, then checks the value the
// screen worked with, the error lines and the settings that must survive. Each Row gives a scene,
// a key, its range, a preset and a check; the loops at the end of the test combine every row with
// a list of awkward values. Each combination gets its own game, data folder and empty log. The
// preset runs before the awkward value is written, and both are in the store before the first
// frame.
class StoredRange : public MenuGame {
  public:
    // For the rows' checks.
    using MenuGame::click;
    using MenuGame::one;
    using MenuGame::prefs;
    using MenuGame::run;
    using MenuGame::world;

    // The log is shared by all games in the process, so this gives one case's errors only if the
    // log was cleared before its start.
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (auto& l : Log::lines())
            if (l.rfind("error:", 0) == 0) out.push_back(l);
        return out;
    }
    // Counts each object's own switch, whatever the state of its parents.
    int activeCount(const List<Ref<SceneObject>>& objects) {
        return static_cast<int>(
            std::count_if(objects.begin(), objects.end(), [](auto& o) { return o->activeSelf(); }));
    }
};

// The player's own settings, which a save after a bad stored value must keep.
void settingsChosen(PrefStore& p) {
    p.setFloat("Sound", -7);
    p.setFloat("Music", -33);
    p.setFloat("Senstivity", 0.8f);
    // Both this and the hand below differ from the readers' defaults, 1 and 0, so a save that fell
    // back to defaults would be noticed.
    p.setInt("Controls", 2);
    p.setInt("ControlLeftRight", 1);
}

// `except` names the key the row itself spoils. Its chosen value was overwritten before the start,
// so the row checks that one and this function the rest.
void expectSettingsKept(PrefStore& p, const char* except) {
    EXPECT_EQ(p.getFloat("Sound"), -7);
    EXPECT_EQ(p.getFloat("Music"), -33);
    EXPECT_FLOAT_EQ(p.getFloat("Senstivity"), 0.8f);
    if (std::string(except) != "Controls") {
        EXPECT_EQ(p.getInt("Controls"), 2);
    }
    if (std::string(except) != "ControlLeftRight") {
        EXPECT_EQ(p.getInt("ControlLeftRight"), 1);
    }
}

struct Row {
    const char* scene;
    const char* key;
    int lo, hi; // the values the screen can use
    // Handed to the check without clamping, so it may lie outside lo..hi. For CurrentLevel on the
    // results screen the range is 1 to 20, yet a string reads as 0, and Next then stores 1.
    int def;    // what a value of another kind reads as: the reader's default
    std::function<void(PrefStore&)> preset;
    // Runs after the start with the value the screen should have read.
    std::function<void(StoredRange&, int readAs)> check;
};

TEST_F(StoredRange, EveryScreenBringsItsStoredNumbersIntoRangeAndKeepsWorking) {
    // With all ten vehicles owned, Play is accepted at whichever index the garage ends up showing.
    const auto ownAll = [](PrefStore& p) {
        for (int n = 1; n <= 10; ++n) p.setInt("Vehicle" + std::to_string(n), 1);
        p.setInt("TotalEarning", 123);
    };
    // The pay is 400 plus 5 for each of the 10 seconds, 450 in all, which takes the balance from
    // 1000 to 1450.
    const auto completed = [](PrefStore& p) {
        p.setString("GameOver", "LevelCompleted");
        p.setInt("CurrentLevel", 5);
        p.setInt("UnLockLevel", 5);
        p.setInt("Earning", 400);
        p.setInt("Time", 10);
        p.setInt("Stars", 2);
        p.setInt("TotalEarning", 1000);
    };
    const Row rows[] = {
        {"Vehicle Selection", "activecheck", 0, 9, 0, ownAll,
         [](StoredRange& t, int i) {
             RobotSelection& g = RobotSelection::instance.get();
             EXPECT_EQ(g.activeObjectIdx, i);
             EXPECT_TRUE(g.playerList[i]->activeSelf());
             EXPECT_EQ(t.activeCount(g.playerList), 1);
             // The rest of the set-up ran.
             EXPECT_EQ(t.prefs().getInt("Vehicle1"), 1);
             EXPECT_EQ(t.prefs().getInt("FirstTime"), 1);
             EXPECT_EQ(g.totalEarningText->text, "123");
             EXPECT_EQ(g.leftButton_P->interactable, i != 0);
             ASSERT_EQ(t.click("RobotSelection", "Play"), "");
             // Vehicle counts from 1 while activecheck counts from 0, so index 9 is stored as
             // vehicle 10.
             EXPECT_EQ(t.prefs().getInt("Vehicle"), i + 1);
             EXPECT_EQ(t.prefs().getInt("activecheck"), i);
         }},
        {"Vehicle Selection",
         "userAvatar",
         0,
         5,
         1,
         {},
         [](StoredRange& t, int i) {
             user_Pref& u = t.one<user_Pref>();
             EXPECT_EQ(u.displayAvatar->sprite, u.avatarAll[i]->get<Image>().sprite);
             EXPECT_EQ(u.displayField->text, "You");
         }},
        {"Vehicle Selection", "Controls", 0, 2, 1, settingsChosen,
         [](StoredRange& t, int mode) {
             // The stored Controls value is the index here, so the order matters: 2 means touch
             // buttons.
             const MobileInput kit[] = {MobileInput::Gyroscope, MobileInput::SteeringWheel,
                                        MobileInput::TouchButtons};
             EXPECT_EQ(t.world().get<MobileInputMode>().mode(), kit[mode]);
             // Saving replaces the bad number with the one in use, and must write the other
             // settings back as the player chose them.
             settingScript::instance->saveButtonClicked();
             EXPECT_EQ(t.prefs().getInt("Controls"), mode);
             expectSettingsKept(t.prefs(), "Controls");
         }},
        {"Vehicle Selection", "ControlLeftRight", 0, 1, 0, settingsChosen,
         [](StoredRange& t, int hand) {
             settingScript::instance->saveButtonClicked();
             EXPECT_EQ(t.prefs().getInt("ControlLeftRight"), hand);
             expectSettingsKept(t.prefs(), "ControlLeftRight");
         }},
        {"Level Selection", "UnLockLevel", 1, 20, 1,
         [](PrefStore& p) { p.setInt("CurrentLevel", 3); },
         [](StoredRange& t, int L) {
             auto& s = t.one<levelSelectionScript>();
             // L counts levels from 1 and the lists count from 0: L = 1 opens index 0 alone, L =
             // 20 opens all of them.
             for (int i = 0; i < 20; ++i) {
                 EXPECT_EQ(s.levels[i]->get<Button>().interactable, i < L) << i;
                 EXPECT_EQ(s.locks[i]->activeSelf(), i >= L) << i;
             }
             EXPECT_TRUE(s.hover_Levels[L - 1]->activeSelf());
             EXPECT_EQ(s.completedText[L - 1]->text, "NEW");
             // The screen selects the newest unlocked level, replacing the 3 from the preset.
             EXPECT_EQ(t.prefs().getInt("CurrentLevel"), L);
             s.playButtonClicked();
             EXPECT_EQ(t.prefs().getInt("CurrentLevel"), L);
         }},
        {"Level Selection",
         "LevelStar0",
         -1,
         2,
         0,
         {},
         [](StoredRange& t, int v) {
             t.run(3);
             for (levelstars* s : t.world().findComponents<levelstars>(true))
                 if (s->lev == 0) {
                     // The stored value is one less than the number of stars: -1 lights none, 2
                     // lights three.
                     EXPECT_EQ(t.activeCount(s->starFX), v + 1);
                 }
         }},
        {"Game Over", "CurrentLevel", 1, 20, 0, completed,
         [](StoredRange& t, int level) {
             EXPECT_EQ(t.prefs().getInt("TotalEarning"), 1450);
             // The count rises only when the completed level is the newest, 5 here. The values
             // tried read as 0, 1 or 20, so they leave it at 5.
             EXPECT_EQ(t.prefs().getInt("UnLockLevel"), level == 5 ? 6 : 5);
             EXPECT_EQ(GameOver::instance->nextButton->activeSelf(), level < 20);
             GameOver::instance->NextBtnFun();
             if (level < 20) {
                 EXPECT_EQ(t.prefs().getInt("CurrentLevel"), level + 1);
             }
         }},
        {"Game Over", "UnLockLevel", 1, 20, 0, completed,
         [](StoredRange& t, int unlocked) {
             // Level 5 completed: the newest level raises the count, an earlier one is a
             // replay that leaves it (and the progress bar's picture) alone.
             if (unlocked <= 5) {
                 EXPECT_EQ(t.prefs().getInt("UnLockLevel"), unlocked + 1);
             }
             EXPECT_TRUE(GameOver::instance->levelComplete->activeSelf());
             EXPECT_TRUE(GameOver::instance->nextButton->activeSelf());
             EXPECT_EQ(t.prefs().getInt("TotalEarning"), 1450);
         }},
        {"Game Over", "Earning", 0, INT_MAX, 0, completed,
         [](StoredRange& t, int earning) {
             // The 50 is the time bonus for 10 seconds. The sum is made in 64 bits because INT_MAX
             // + 50 doesn't fit an int; the expected pay stops at INT_MAX.
             const int64_t pay = std::min<int64_t>(int64_t(earning) + 50, INT_MAX);
             EXPECT_EQ(t.prefs().getInt("TotalEarning"), std::min<int64_t>(1000 + pay, INT_MAX));
             GameOver::instance->DoDoubleReward();
             // Doubling pays the same amount again: with earnings of 0 the balance goes from 1050
             // to 1100.
             EXPECT_EQ(t.prefs().getInt("TotalEarning"),
                       std::min<int64_t>(1000 + 2 * pay, INT_MAX));
         }},
        {"Game Over", "Time", 0, INT_MAX, 0, completed,
         [](StoredRange& t, int seconds) {
             const int64_t pay = std::min<int64_t>(400 + 5 * int64_t(seconds), INT_MAX);
             EXPECT_EQ(t.prefs().getInt("TotalEarning"), std::min<int64_t>(1000 + pay, INT_MAX));
             // A sum that wrapped round would show up as a negative net.
             EXPECT_GE(t.one<GameOver>().net, 0);
         }},
        {"Game Over", "Stars", 0, 3, 0, completed,
         [](StoredRange& t, int stars) {
             t.run(3);
             // Here the stored value is the number of stars itself, unlike LevelStar0.
             EXPECT_EQ(t.activeCount(t.one<resultstars>().starFX), stars);
         }},
    };

    struct Stored {
        std::optional<int> number; // else the string "7"
    };
    int caseNo = 0;
    for (const Row& row : rows) {
        std::vector<Stored> values = {{-1}, {0}, {INT_MIN}, {INT_MAX}, {std::nullopt}};
        // For a range that ends at INT_MAX there is no next int, and adding 1 would overflow.
        if (row.hi < INT_MAX) values.push_back({row.hi + 1});
        for (const Stored& v : values) {
            const std::string shown = v.number ? std::to_string(*v.number) : "\"7\"";
            SCOPED_TRACE(std::string(row.scene) + " " + row.key + " = " + shown);
            dataName = "case" + std::to_string(caseNo++);
            // Assigning the new game in start() would destroy the old one only after the new one
            // was built, so the old one has to go first.
            game.reset(); // the singletons of one game at a time
            Log::clear();
            start(row.scene, [&](PrefStore& p) {
                if (row.preset) row.preset(p);
                if (v.number)
                    p.setInt(row.key, *v.number);
                else
                    p.setString(row.key, "7");
            });
            const bool inRange = v.number && *v.number >= row.lo && *v.number <= row.hi;
            // With the range -1 to 2, a stored 3 reads as 2 and INT_MIN as -1, while a string
            // takes the default.
            const int readAs = !v.number ? row.def : std::clamp(*v.number, row.lo, row.hi);
            const auto lines = errors();
            if (inRange) {
                EXPECT_TRUE(lines.empty()) << lines.front();
            } else {
                // Stops here on a wrong count, because lines[0] is read below and an empty list
                // has none.
                ASSERT_EQ(lines.size(), 1u) << (lines.size() > 1 ? lines[1] : "");
                const std::string said = std::string("\"") + row.key + "\" holds " +
                                         (v.number ? shown : "the string \"7\"");
                EXPECT_NE(lines[0].find(said), std::string::npos) << lines[0];
            }
            row.check(*this, readAs);
            // A failed ASSERT leaves only the function or lambda it stands in, so the loop must
            // end the test itself.
            if (HasFatalFailure()) return;
        }
    }
}

} // namespace
} // namespace fl::test
