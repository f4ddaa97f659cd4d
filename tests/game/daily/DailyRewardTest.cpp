// The daily-reward calendar: its rules over the store, the garage panel as the player meets it,
// and a claim cut short by a kill of the process.
#include "game/screens/DailyReward.h"
#include "ads/RemoteValues.h"
#include "game/screens/DailyRewardCalendar.h"
#include "game/screens/OnRewardedComplete.h"
#include "game/screens/RobotSelection.h"
#include "platform/adnetworks/LocalClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/game/screens/MenuGame.h"
#include "tests/support/Json.h"
#include "tests/support/KillHarness.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fl {
namespace {

using Calendar = DailyRewardCalendar;
using namespace std::chrono;
namespace fs = std::filesystem;

// Noon, so a time zone cannot move the local day across midnight.
LocalClock::TimePoint noon(int y, unsigned m, unsigned d) {
    return sys_days{year{y} / month{m} / day{d}} + hours(12);
}
const int kToday = Calendar::localDay(noon(2026, 12, 24));

class CalendarRules : public ::testing::Test {
  protected:
    CalendarRules() {
        Log::setQuiet(true);
        Log::clear();
    }
    int coins() const { return prefs->getInt("TotalEarning"); }
    int errors() const {
        int n = 0;
        for (auto& l : Log::lines()) n += l.rfind("error:", 0) == 0;
        return n;
    }
    std::unique_ptr<PrefStore> prefs = PrefStore::inMemory();
    Calendar cal{*prefs};
};

TEST_F(CalendarRules, LocalDaysFollowTheCalendar) {
    EXPECT_EQ(Calendar::localDay(noon(1970, 1, 2)), 1);
    EXPECT_EQ(Calendar::localDay(noon(2026, 12, 25)), kToday + 1);
    EXPECT_EQ(Calendar::localDay(noon(2027, 3, 1)) - Calendar::localDay(noon(2027, 2, 28)), 1);
    EXPECT_EQ(Calendar::localDay(noon(2028, 3, 1)) - Calendar::localDay(noon(2028, 2, 28)), 2);
    EXPECT_TRUE(Calendar::plausibleDay(kToday));
    EXPECT_FALSE(Calendar::plausibleDay(Calendar::localDay(noon(2019, 12, 31))));
    EXPECT_FALSE(Calendar::plausibleDay(Calendar::localDay(noon(2101, 1, 1))));
}

TEST_F(CalendarRules, OneClaimADayInOrderThroughTheWeekAndRoundAgain) {
    struct Step {
        int day; // days after kToday
        bool pays;
        int prizeDay; // 1..7
        int coins;    // total after the step
        const char* granted;
    };
    const Step steps[] = {
        {0, true, 1, 100, nullptr},
        {0, false, 0, 100, nullptr}, // a second claim the same day pays nothing
        {1, true, 2, 250, nullptr},
        {2, true, 3, 450, "Vehicle5"},
        {-1, false, 0, 450, nullptr}, // the clock set back: nothing
        {2, false, 0, 450, nullptr},  // and back to the day of the last claim: still nothing
        {5, true, 4, 700, nullptr},   // two missed days: the row goes on
        {6, true, 5, 1000, "Vehicle7"},
        {7, true, 6, 1400, nullptr},
        {8, true, 7, 2000, "Vehicle10"},
        {9, true, 1, 2100, nullptr}, // a new row
        {10, true, 2, 2250, nullptr},
        {11, true, 3, 2250 + 200 + 1000, nullptr}, // Vehicle5 owned: coins instead
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("day +" + std::to_string(s.day));
        const auto c = cal.claim(kToday + s.day);
        ASSERT_EQ(c.has_value(), s.pays);
        if (s.pays) {
            EXPECT_EQ(c->day, s.prizeDay);
            EXPECT_EQ(prefs->getInt("dailyRewardD"), c->coins);
            EXPECT_EQ(c->vehicleGranted, s.granted != nullptr);
            if (s.granted) {
                EXPECT_EQ(prefs->getInt(s.granted), 1);
            }
        }
        EXPECT_EQ(coins(), s.coins);
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(CalendarRules, StatesAndWhatThePanelShowsAsClaimed) {
    EXPECT_EQ(cal.state(kToday), Calendar::State::Claimable);
    EXPECT_EQ(cal.state(0), Calendar::State::ClockWrong);
    for (int d = 0; d < 7; ++d) cal.claim(kToday + d);
    // Day 7 claimed today: the whole row shows as done until tomorrow.
    EXPECT_EQ(cal.claimedInRow(kToday + 6), 7);
    EXPECT_EQ(cal.nextDay(), 1);
    EXPECT_EQ(cal.state(kToday + 6), Calendar::State::ClaimedToday);
    EXPECT_EQ(cal.state(kToday + 5), Calendar::State::ClockBehind);
    EXPECT_EQ(cal.claimedInRow(kToday + 7), 0);
    EXPECT_EQ(cal.state(kToday + 7), Calendar::State::Claimable);
}

TEST_F(CalendarRules, GarbageAndClocksThatJumpNeverPayTwice) {
    struct Case {
        const char* name;
        std::function<void(PrefStore&)> stored;
        int clock;     // days after kToday (or an absolute day with `absolute`)
        bool absolute; //
        bool pays;
        int errorLines;
    };
    const int farFuture = Calendar::localDay(noon(2090, 1, 1));
    const Case cases[] = {
        {"a stored day of garbage reads as never claimed",
         [](PrefStore& p) { p.setInt("dailyRewardLast", -77); }, 0, false, true, 1},
        {"a stored day beyond 2100 too", [](PrefStore& p) { p.setInt("dailyRewardLast", INT_MAX); },
         0, false, true, 1},
        {"a stored day of another kind is absent",
         [](PrefStore& p) { p.setString("dailyRewardLast", "yesterday"); }, 0, false, true, 0},
        {"a row of garbage starts again at day 1",
         [](PrefStore& p) { p.setInt("dailyRewardDay", 42); }, 0, false, true, 1},
        {"a stored day far in the future waits for it",
         [&](PrefStore& p) { p.setInt("dailyRewardLast", farFuture); }, 0, false, false, 0},
        {"a clock before 2020 pays nothing",
         {},
         Calendar::localDay(noon(1999, 1, 1)),
         true,
         false,
         0},
        {"a clock after 2100 pays nothing",
         {},
         Calendar::localDay(noon(2200, 1, 1)),
         true,
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs = PrefStore::inMemory();
        Log::clear();
        if (c.stored) c.stored(*prefs);
        Calendar fresh(*prefs);
        const int day = c.absolute ? c.clock : kToday + c.clock;
        const auto first = fresh.claim(day);
        EXPECT_EQ(first.has_value(), c.pays);
        if (first) {
            EXPECT_EQ(first->day, 1);
        }
        EXPECT_FALSE(fresh.claim(day).has_value()) << "never twice on one day";
        EXPECT_EQ(coins(), c.pays ? 100 : 0);
        EXPECT_EQ(errors(), c.errorLines);
        if (c.pays) {
            EXPECT_EQ(prefs->getInt("dailyRewardLast"), day);
        }
    }
}

TEST_F(CalendarRules, ClaimsSaturateTheTotal) {
    prefs->setInt("TotalEarning", INT_MAX - 10);
    ASSERT_TRUE(cal.claim(kToday));
    EXPECT_EQ(coins(), INT_MAX);
}

TEST_F(CalendarRules, OpensByItselfOnceADayFromTheSecondDayOfPlay) {
    struct Visit {
        int day;
        bool opens;
        bool claims; // the player claims during the visit
    };
    const Visit visits[] = {
        {0, false, false},                   // the first visit ever: the first day of play
        {0, false, false}, {1, true, false}, // the next day, once
        {1, false, true},                    // not again that day; claimed from the button
        {2, true, true},                     //
        {2, false, false},                   //
        {1, false, false},                   // clock set back
        {3, true, false},
    };
    for (const Visit& v : visits) {
        SCOPED_TRACE("day +" + std::to_string(v.day));
        Calendar visit(*prefs);
        EXPECT_EQ(visit.opensByItself(kToday + v.day), v.opens);
        if (v.claims) {
            EXPECT_TRUE(visit.claim(kToday + v.day));
        }
    }
    // Nothing waiting (claimed already): it stays shut even on a new day's first visit.
    prefs->setInt("dailyRewardLast", kToday + 4);
    EXPECT_FALSE(Calendar(*prefs).opensByItself(kToday + 4));
}

TEST_F(CalendarRules, TheDoublingIsOfferedOncePerClaim) {
    EXPECT_FALSE(cal.canDouble(kToday));
    cal.claim(kToday);
    ASSERT_TRUE(cal.canDouble(kToday));
    EXPECT_EQ(cal.useDouble(kToday), 100);
    EXPECT_FALSE(cal.canDouble(kToday));
    EXPECT_EQ(cal.useDouble(kToday), 0);
    EXPECT_FALSE(cal.canDouble(kToday + 1)) << "a new day's prize must be claimed first";
    cal.claim(kToday + 1);
    EXPECT_TRUE(cal.canDouble(kToday + 1));
}

// A claim and then a kill of the process: before the frame's end nothing of it is in the store,
// after it everything is; never a part.
TEST(CalendarKill, AClaimIsPaidWholeOrNotAtAll) {
    test::TempDir tmp{"daily-kill"};
    const auto db = tmp / "prefs.db";
    for (bool frameEnded : {false, true}) {
        SCOPED_TRACE(frameEnded ? "killed after the frame" : "killed within the frame");
        std::filesystem::remove_all(tmp.path());
        std::filesystem::create_directories(tmp.path());
        {
            auto s = PrefStore::open(db);
            s->setInt("TotalEarning", 1000);
            s->setInt("Vehicle1", 1);
            s->setInt("dailyRewardDay", 2); // day 3 next: coins and Vehicle5
            s->setInt("dailyRewardLast", kToday - 1);
        }
        ASSERT_TRUE(test::killWhere([&](const std::function<void()>& killHere) {
            Log::setQuiet(true);
            auto s = PrefStore::open(db);
            Calendar cal(*s);
            if (!cal.claim(kToday)) return;
            if (frameEnded) s->flush();
            killHere();
        })) << "the child did not claim";
        auto s = PrefStore::open(db);
        if (frameEnded) {
            EXPECT_EQ(s->getInt("TotalEarning"), 1200);
            EXPECT_EQ(s->getInt("Vehicle5"), 1);
            EXPECT_EQ(s->getInt("dailyRewardDay"), 3);
            EXPECT_EQ(s->getInt("dailyRewardLast"), kToday);
            EXPECT_EQ(s->getInt("dailyRewardD"), 200);
        } else {
            EXPECT_EQ(s->getInt("TotalEarning"), 1000);
            EXPECT_FALSE(s->hasKey("Vehicle5"));
            EXPECT_EQ(s->getInt("dailyRewardDay"), 2);
            EXPECT_EQ(s->getInt("dailyRewardLast"), kToday - 1);
            EXPECT_FALSE(s->hasKey("dailyRewardD"));
            // ... and the claim is still there to be made.
            EXPECT_TRUE(Calendar(*s).claim(kToday));
        }
    }
}

// The garage on the shipped assets.
class DailyPanel : public test::MenuGame {
  protected:
    ~DailyPanel() override { LocalClock::useDeviceClock(); }
    void launch(LocalClock::TimePoint at, const std::string& script) {
        LocalClock::setForTests(at);
        GameOptions o;
        o.dataDir = tmp / dataName;
        o.assetsDir = FL_TEST_ASSETS;
        o.script = PlayScript::parse(script);
        game = std::make_unique<Game>(std::move(o));
    }
    DailyReward& daily() { return one<DailyReward>(); }
    bool panelOpen() { return daily().panel->activeInHierarchy(); }
    std::vector<test::Json> lines(const std::string& file) {
        std::vector<test::Json> out;
        std::ifstream in(tmp / dataName / "analytics" / file);
        for (std::string l; std::getline(in, l);) out.push_back(test::Json::parse(l));
        return out;
    }
};

TEST_F(DailyPanel, StaysShutOnTheFirstDayAndOpensOnceOnTheNext) {
    // An empty data folder: the privacy panel, then the garage.
    launch(noon(2026, 12, 24), "at 1 click Splash.StartGame\n");
    ASSERT_GT(runUntilScene("Vehicle Selection"), 0);
    run(2);
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(prefs().getInt("dailyRewardFirst"), kToday);
    // The calendar button opens it; the first claim pays day 1.
    ASSERT_EQ(click("DailyReward", "Open"), "");
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(daily().statusText->text, "Day 1: your prize is waiting!");
    ASSERT_EQ(click("DailyReward", "Claim"), "");
    EXPECT_EQ(prefs().getInt("TotalEarning"), 100);
    EXPECT_EQ(RobotSelection::instance->totalEarningText->text, "100");
    EXPECT_EQ(daily().statusText->text, "Come back tomorrow for day 2.");
    EXPECT_FALSE(daily().claimButton->interactable);
    EXPECT_NE(click("DailyReward", "Claim"), "") << "refused: not interactable";
    EXPECT_EQ(prefs().getInt("TotalEarning"), 100);

    // Both analytics services started: in the log and in their files.
    EXPECT_TRUE(Log::contains("Enabling data collection."));
    const auto firebase = lines("firebase.jsonl");
    ASSERT_GE(firebase.size(), 5u);
    EXPECT_EQ(firebase[0]["kind"], "checkAndFixDependencies");
    EXPECT_EQ(firebase[0]["status"], "Available");
    EXPECT_EQ(firebase[3]["userId"], "uber_user_510");
    int starts = 0;
    for (auto& e : lines("gameanalytics.jsonl")) starts += e["kind"] == "initialize";
    EXPECT_EQ(starts, 2) << "the ad facade and GAEvents each start it";
    EXPECT_FALSE(errorLogged()) << firstError();
    game.reset();

    // The same folder on the next local day: it opens by itself, once.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit == 0 ? "first visit of the day" : "second visit");
        launch(noon(2026, 12, 25), "");
        ASSERT_GT(runUntilScene("Vehicle Selection"), 0);
        run(0.5);
        EXPECT_EQ(panelOpen(), visit == 0);
        if (visit == 0) {
            EXPECT_EQ(daily().statusText->text, "Day 2: your prize is waiting!");
            EXPECT_NE(click("RobotSelection", "Play"), "") << "the panel covers the garage";
            ASSERT_EQ(click("DailyReward", "Close"), "");
            EXPECT_FALSE(panelOpen());
        }
        EXPECT_EQ(prefs().getInt("TotalEarning"), 100);
        EXPECT_FALSE(errorLogged()) << firstError();
        game.reset();
    }
}

TEST_F(DailyPanel, TheDoublingVideoPaysTheClaimOnce) {
    launch(noon(2026, 12, 24), "at 1 click Splash.StartGame\n");
    ASSERT_GT(runUntilScene("Vehicle Selection"), 0);
    run(1);
    prefs().setInt("dailyRewardDay", 2); // day 3 waits: 200 coins and Vehicle5
    ASSERT_EQ(click("DailyReward", "Open"), "");
    EXPECT_EQ(daily().prizeTexts[2]->text, "200\n+ Rescue Van");
    EXPECT_FALSE(daily().doubleButton->activeSelf());
    ASSERT_EQ(click("DailyReward", "Claim"), "");
    EXPECT_EQ(prefs().getInt("Vehicle5"), 1);
    EXPECT_EQ(daily().prizeTexts[2]->text, "1200"); // owned now: coins instead
    ASSERT_TRUE(daily().doubleButton->activeSelf());
    ASSERT_EQ(click("DailyReward", "DoubleReward"), "");
    EXPECT_EQ(prefs().getString("R"), "DailyDouble");
    EXPECT_EQ(prefs().getInt("dailyRewardD"), 200);
    EXPECT_EQ(prefs().getInt("FreeCash"), 1);
    EXPECT_NE(prefs().getInt("dailyRewardDoubled"), kToday) << "used only once a video pays";
    run(30); // the video plays, closes and pays
    EXPECT_EQ(prefs().getInt("TotalEarning"), 400);
    EXPECT_EQ(prefs().getInt("FreeCash"), 0);
    EXPECT_EQ(prefs().getInt("dailyRewardDoubled"), kToday);
    EXPECT_FALSE(daily().doubleButton->activeSelf()) << "one video per claim";
    // The garage's counters show the payment at once, not at the next visit.
    EXPECT_EQ(RobotSelection::instance->totalEarningText->text, "400");
    EXPECT_EQ(RobotSelection::instance->totalEarningText1->text, "400");
    OnRewardedComplete::instance->GiveReward(); // a second report of the same video
    EXPECT_EQ(prefs().getInt("TotalEarning"), 400);
    EXPECT_FALSE(errorLogged()) << firstError();
}

// With no rewarded video ready on either network, DOUBLE IT says so and stays; nothing is
// asked for, nothing is used up, and a later press with a video ready still pays.
TEST_F(DailyPanel, DoublingWithNoVideoReadySaysSoAndKeepsTheOffer) {
    fs::create_directories(tmp / dataName);
    std::ofstream(tmp / dataName / "adnetworks.json")
        << R"({"main": {"formats": {"rewarded": {"fill": 0}, "rewarded-interstitial": {"fill": 0}}},
              "second": {"formats": {"rewarded-video": {"fill": 0}}}})";
    launch(noon(2026, 12, 24), "at 1 click Splash.StartGame\n");
    ASSERT_GT(runUntilScene("Vehicle Selection"), 0);
    run(8); // every rewarded request has had its answer: none filled
    ASSERT_FALSE(RemoteValues::Instance->RewardedVideoReady());
    ASSERT_EQ(click("DailyReward", "Open"), "");
    ASSERT_EQ(click("DailyReward", "Claim"), "");
    ASSERT_EQ(prefs().getInt("TotalEarning"), 100);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        ASSERT_EQ(click("DailyReward", "DoubleReward"), "");
        EXPECT_EQ(daily().statusText->text, DailyReward::kNoVideoText);
        EXPECT_TRUE(daily().doubleButton->activeSelf());
        EXPECT_EQ(prefs().getInt("FreeCash"), 0) << "no video was asked for";
        EXPECT_NE(prefs().getString("R"), "DailyDouble");
        EXPECT_FALSE(prefs().hasKey("dailyRewardDoubled"));
        run(2);
        EXPECT_EQ(prefs().getInt("TotalEarning"), 100);
    }
    EXPECT_TRUE(Calendar(prefs()).canDouble(kToday));
    EXPECT_FALSE(errorLogged()) << firstError();
}

constexpr double kBuyCutscene = 7.6; // the garage's buy cutscene, 0.5 s after the garage starts

// A vehicle granted on the results screen is celebrated by the garage's buy cutscene; on the
// first garage visit of a day the calendar waits until that has ended, then opens by itself.
TEST_F(DailyPanel, TheCalendarWaitsForAGrantedVehiclesCutscene) {
    launch(noon(2026, 12, 24), "at 1 click Splash.StartGame\n");
    ASSERT_GT(runUntilScene("Vehicle Selection"), 0);
    run(1);
    game.reset();
    launch(noon(2026, 12, 25), "");
    prefs().setInt("ShowStartCutScene", 1); // what the results screen leaves after a grant
    prefs().setInt("Vehicle2", 1);
    prefs().setInt("activecheck", 1);
    ASSERT_GT(runUntilScene("Vehicle Selection"), 0);
    SceneObject& cutscene = obj("Buy Cutscene");
    bool cutsceneSeen = false;
    double openedAt = -1;
    for (double t = 0; t < 12 && openedAt < 0; t += kDt) {
        game->frame(kDt);
        cutsceneSeen = cutsceneSeen || cutscene.activeSelf();
        EXPECT_FALSE(panelOpen() && cutscene.activeSelf()) << "opened over the cutscene at " << t;
        if (panelOpen()) openedAt = t;
    }
    EXPECT_TRUE(cutsceneSeen);
    EXPECT_GT(openedAt, 0.5 + kBuyCutscene - 0.1);
    EXPECT_LT(openedAt, 0.5 + kBuyCutscene + 0.2);
    EXPECT_EQ(daily().statusText->text, "Day 1: your prize is waiting!");
    EXPECT_FALSE(errorLogged()) << firstError();
}

} // namespace
} // namespace fl
