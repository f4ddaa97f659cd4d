// The advertising side of the whole game, headless with the shipped assets.
#include "ads/GoogleAdMobController.h"
#include "ads/ISAds.h"
#include "ads/RemoteValues.h"
#include "app/Game.h"
#include "game/screens/OnRewardedComplete.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/ErrorLines.h"
#include "tests/support/TempDir.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

namespace fl {
namespace {

namespace fs = std::filesystem;

// Drives the assembled game in two ways. Tests that need to look inside build a Game with
// launch(), advance it with run() and then inspect the live controller, adapter and world. The
// others start the real binary through runBinary() and judge it by exit status, printed lines and
// the files it leaves in its data folder. The log and the Instance references are shared by every
// launch in the process, so a test that launches repeatedly clears the log and destroys one game
// before building the next. The controller() and adapter() helpers need a running game behind
// those references.
class GameAds : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
    // The data folder is the same for each launch within a test, so a second game finds what the
    // first one stored. An empty script leaves the options' own script value in place instead of
    // parsing an empty text.
    std::unique_ptr<Game> launch(bool remoteConfig = true, const std::string& scene = "",
                                 const std::string& script = "", bool network = true) {
        GameOptions o;
        o.dataDir = data;
        o.assetsDir = FL_TEST_ASSETS;
        o.remoteConfig = remoteConfig;
        o.network = network;
        o.firstScene = scene;
        if (!script.empty()) o.script = PlayScript::parse(script);
        return std::make_unique<Game>(std::move(o));
    }
    // Steps whole frames of 1/60 s until the unscaled clock has advanced by the given time: 0.5 s
    // takes 30 frames. The small tolerance keeps a rounding error in the summed time from costing
    // an extra frame.
    static void run(Game& g, double seconds) {
        const double end = g.world().time().unscaledTime + seconds;
        while (g.world().time().unscaledTime + 1e-9 < end) g.frame(1 / 60.f);
    }
    static GoogleAdMobController& controller() { return GoogleAdMobController::Instance.get(); }
    // Reached through RemoteValues rather than an instance of its own, so RemoteValues must be
    // alive when this is called.
    static ISAds& adapter() { return RemoteValues::Instance->ISManager.get(); }
    // Returns a copy, so a test can walk through the lines without depending on the log staying
    // unchanged.
    static std::vector<std::string> lines() {
        auto l = Log::lines();
        return {l.begin(), l.end()};
    }

    test::TempDir tmp{"gameads"};
    // Built from tmp, so it must stay declared after it: members are initialised in declaration
    // order.
    fs::path data = tmp / "data";
};

// Runs the binary through the shell and returns stdout and stderr merged. The arguments are pasted
// into the command as they are, which is why callers put quotes around paths. If the process
// cannot be started, status is left untouched, so callers set it to -1 beforehand.
std::string runBinary(const std::string& args, int& status) {
    const std::string cmd = std::string(FL_TEST_BINARY) + " " + args + " 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    // Called only once the pipe has been read to its end, so the child can write all its output.
    // The result is a wait status, not an exit code, and has to be unpacked.
    const int st = ::pclose(p);
    // A process that exits with 3 gives 3; one ended by a signal gives -1, which no normal exit
    // code can equal.
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

TEST_F(GameAds, AHeadlessRunStartsBothNetworksInOrderAndRecordsAnalytics) {
    int status = -1;
    const std::string out =
        runBinary("--headless --data-dir '" + data.string() + "' --seconds 10", status);
    ASSERT_EQ(status, 0) << out;
    // The order matters, and so does the repeated line: each of the two networks has to report its
    // own completion before the first request.
    const std::vector<std::string> expected = {
        "Fetched Settings",
        "Initialization complete.",
        "Initialization complete.",
        "Requesting Admob Image Interstitial ad1.",
        "Requesting Admob Interstitial ad1.",
        "Requesting Admob Rewarded ad1.",
        "Requesting Admob Rewarded Interstitial ad1.",
        "Requesting Admob App Open ad.",
    };
    size_t at = 0;
    for (const auto& line : expected) {
        // Newlines on both sides make this a whole-line match. The search restarts one character
        // before the previous line's closing newline, because that newline is also the opening one
        // of a line that follows directly.
        const size_t found = out.find("\n" + line + "\n", at == 0 ? 0 : at - 1);
        ASSERT_NE(found, std::string::npos) << "missing after the previous line: " << line << "\n"
                                            << out;
        // Lands on the closing newline of the match. With the opening newline at 1 and the 16
        // characters of "Fetched Settings" at 2 to 17, this gives 18. The same occurrence cannot
        // match twice, so the second "Initialization complete." must be a separate line.
        at = found + line.size() + 1;
    }
    EXPECT_EQ(out.find("\nerror:"), std::string::npos) << out;

    std::ifstream in(data / "analytics" / "gameanalytics.jsonl");
    ASSERT_TRUE(in) << "no analytics file";
    int count = 0;
    for (std::string l; std::getline(in, l); ++count) {
        // With exceptions turned off, a malformed line comes back as a discarded value, so the
        // assertion below can print it.
        const auto j = nlohmann::json::parse(l, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << l;
        EXPECT_TRUE(j.contains("kind")) << l;
    }
    EXPECT_GT(count, 0);
}

TEST_F(GameAds, WithoutTheServiceTheAdsStartFromDefaultsUnlessAnAnswerIsCached) {
    struct Case {
        const char* name;
        bool cacheFirst; // an earlier run with the service left its answer behind
        bool enabled;
    };
    const Case cases[] = {
        {"empty data folder: default values", false, true},
        {"a cached answer: the scene's state stands", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case decides for itself whether a cached answer exists, so nothing may remain from
        // the case before.
        fs::remove_all(data);
        if (c.cacheFirst) {
            auto g = launch(true);
            run(*g, 1);
            ASSERT_TRUE(fs::exists(data / "remote-config-cache.json"));
            // The first game has to be gone before the second starts, since the shared references
            // should lead to the second one only.
            g.reset();
            // The first run logs its own start-up, which would otherwise satisfy or spoil the
            // check for "Initialization complete." below.
            Log::clear();
        }
        auto g = launch(false);
        run(*g, 3);
        ASSERT_TRUE(RemoteValues::Instance.alive());
        EXPECT_EQ(controller().enabled(), c.enabled);
        EXPECT_EQ(adapter().enabled(), c.enabled);
        // Components, timer and networks go together: defaults switch all of them on, with 35 in
        // timeToComplete, while a cached answer leaves them off and the value at 0.
        EXPECT_EQ(RemoteValues::Instance->timerStarted, c.enabled);
        EXPECT_FLOAT_EQ(RemoteValues::Instance->timeToComplete, c.enabled ? 35 : 0);
        EXPECT_EQ(Log::contains("Initialization complete."), c.enabled);
        Log::clear();
    }
}

TEST_F(GameAds, AClosedFullScreenAdLetsTheReturnPassAndHoldsInputMeanwhile) {
    // The script counts game time from the launch. The test shows the ad at 3 s and taps at 3.5 s,
    // so the ad is still up for both and closes at about 4 s.
    auto g = launch(true, "", "at 4 close-ad\n");
    run(*g, 3);
    ASSERT_TRUE(controller().interstitialAd);
    auto& screen = g->world().get<MainAdNetwork>().screen();
    RemoteValues::Instance->Show_Timer_Interstitial();
    run(*g, 0.5);
    ASSERT_TRUE(screen.fullScreenAdShowing());
    EXPECT_TRUE(controller().ShowingAd);

    // The player's taps do not reach the game while the ad is up.
    g->world().get<Input>().tap({960, 540});
    run(*g, 0.1);
    EXPECT_TRUE(Log::contains("input: ignored while a full-screen ad is up"));

    // Remembers the log's length so that only lines written from here on count as a reaction to
    // the closing.
    const size_t from = Log::lines().size();
    double closed = -1;
    // The limit of 6 s ends the loop if the ad stays up; closed then keeps its -1 and the
    // assertion below fails instead of the test hanging.
    while (g->world().time().unscaledTime < 6 && closed < 0) {
        g->frame(1 / 60.f);
        if (!screen.fullScreenAdShowing()) closed = g->world().time().unscaledTime;
    }
    ASSERT_GT(closed, 0);
    run(*g, 0.2);
    std::vector<std::string> reaction;
    const auto all = lines();
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].rfind("App State is", 0) == 0 || all[i].rfind("Status of Ad", 0) == 0 ||
            all[i].rfind("Showing Ad", 0) == 0)
            reaction.push_back(all[i]);
    // Comparing the whole list fixes order and number. The return to the foreground reads the flag
    // while it is still raised, and that is what holds back the app-open ad.
    EXPECT_EQ(reaction, (std::vector<std::string>{"App State is Foreground", "Status of Ad = True",
                                                  "Showing Ad Thats Why No App Open"}));
    EXPECT_FALSE(screen.fullScreenAdShowing()); // no app-open ad came up
    // Brings the time since closing to about 0.7 s, with the flag still up. The next 0.3 s reach
    // about 1.0 s, by which time it must be down, so the flag is lowered with a delay and not on
    // closing.
    run(*g, 0.5);
    EXPECT_TRUE(controller().ShowingAd);
    run(*g, 0.3);
    EXPECT_FALSE(controller().ShowingAd);
}

TEST_F(GameAds, AStartAtAnotherSceneMeetsTheSplashScenesPersistentObjects) {
    // Names a first scene other than Splash. The advertising objects must exist and have started
    // all the same, because the garage scene relies on them.
    auto g = launch(true, "Vehicle Selection");
    run(*g, 3);
    EXPECT_EQ(g->world().get<SceneManager>().activeSceneName(), "Vehicle Selection");
    ASSERT_TRUE(RemoteValues::Instance.alive());
    EXPECT_TRUE(RemoteValues::Instance->object().persistent());
    EXPECT_TRUE(OnRewardedComplete::instance.alive());
    EXPECT_TRUE(controller().enabled());
    EXPECT_TRUE(controller().started());
    EXPECT_EQ(g->world().find("Splash"), nullptr); // only the persistent objects came along
    EXPECT_FALSE(test::loggedError());
}

TEST_F(GameAds, TheFacadeSurvivesTheSceneSwitch) {
    // Here the change of scene happens during play, half a second in, so the objects must outlive
    // the scene they began in.
    auto g = launch(true, "", "at 0.5 click Splash.StartGame\n");
    run(*g, 3);
    EXPECT_EQ(g->world().get<SceneManager>().activeSceneName(), "Vehicle Selection");
    ASSERT_TRUE(RemoteValues::Instance.alive());
    EXPECT_TRUE(controller().started());
    EXPECT_TRUE(adapter().started());
    EXPECT_FALSE(test::loggedError());
}

TEST_F(GameAds, WithoutANetworkTheVideoButtonsDoNothing) {
    struct Case {
        const char* scene;
        const char* click;
    };
    const Case cases[] = {
        {"Vehicle Selection", "RobotSelection.WatchVideo"},
        {"Level Selection", "levelSelectionScript.WatchVideo"},
        {"Game Over", "GameOver.WatchVideo"},
    };
    for (const Case& c : cases)
        for (const bool network : {true, false}) {
            SCOPED_TRACE(std::string(c.scene) + (network ? ", online" : ", offline"));
            // The free-cash counter and "R" are stored preferences; without a fresh folder an
            // online run would leave its values to the offline run after it.
            fs::remove_all(data);
            Log::clear();
            auto g = launch(true, c.scene, std::string("at 3 click ") + c.click + "\n", network);
            // Leaves a few frames after the click at 3 s for its effects to reach the log and the
            // preferences.
            run(*g, 3.1);
            ASSERT_EQ(g->world().get<SceneManager>().activeSceneName(), c.scene);
            // Shows that the click was really carried out. Otherwise the offline half would pass
            // just as well if the button had never been pressed.
            EXPECT_TRUE(Log::contains(std::string("script: at 3 click ") + c.click));
            EXPECT_FALSE(Log::contains("refused")) << "the click reached the button";
            EXPECT_EQ(Log::contains("ISAds: rewarded video asked for"), network);
            if (!network) {
                EXPECT_EQ(g->prefs().getInt("FreeCash", 0), 0);
            }
            // "none" is only the fallback passed to this read, so getting it back means the key
            // was not stored at all.
            EXPECT_EQ(g->prefs().getString("R", "none"), network ? "Single" : "none");
            g.reset();
        }
}

TEST_F(GameAds, WithoutANetworkEveryAdRequestFailsAndTheGameGoesOn) {
    int status = -1;
    const std::string out = runBinary("--headless --network off --data-dir '" + data.string() +
                                          "' --scene 'Vehicle Selection' --seconds 15",
                                      status);
    ASSERT_EQ(status, 0) << out;
    // Matches complete lines only, so a message that merely contains the text does not count.
    auto has = [&](const std::string& line) {
        return out.find("\n" + line + "\n") != std::string::npos;
    };
    // No service: the defaults start the networks, whose requests all fail along their chains.
    EXPECT_TRUE(has("remote config: answer from Default")) << out;
    EXPECT_TRUE(has("Initialization complete."));
    // Four formats with three slots each give twelve failure lines, which shows that every chain
    // is followed to its last slot.
    for (const char* p : {"Admob Interstitial", "Admob Image Interstitial", "Admob Rewarded",
                          "Admob Rewarded interstitial"})
        for (int n = 1; n <= 3; ++n)
            EXPECT_TRUE(has(std::string(p) + " ad" + std::to_string(n) +
                            " failed to load with error: Network error."))
                << p << n;
    EXPECT_TRUE(has("Admob App open ad failed to load with error: Network error."));
    EXPECT_TRUE(has("Failed to load all Admob Banners.")) << "the garage's banner";
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
        EXPECT_FALSE(l.rfind("ad: ", 0) == 0 && l.ends_with(" loaded")) << "nothing fills: " << l;
        EXPECT_NE(l.rfind("error:", 0), 0u) << l;
    }
    EXPECT_NE(out.find("No internet connection"), std::string::npos) << "the second network";
}

TEST_F(GameAds, TheSeedDecidesWhichAdvertsFillAndTheSameSeedRepeatsBitForBit) {
    // Ordinary play with the shipped sandboxes: a video in the garage, Play, the first mission
    // driven by the autopilot. Seed 8 is one whose draws leave the video unfilled.
    const fs::path script = tmp / "mission.txt";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely on disk before the binary reads it.
    std::ofstream(script) << "at 1 click Splash.StartGame\n"
                             "at 4 click RobotSelection.WatchVideo\n"
                             "at 5 close-ad\n"
                             "at 6 click RobotSelection.Play\n"
                             "at 10 close-ad\n"
                             "at 14 click levelSelectionScript.LevelButtonClicked 1\n"
                             "at 15 drive on\n"
                             "at 45 quit\n";
    struct Run {
        std::string log, prefs, analytics, position;
    };
    // Each run gets its own folder, so equal results come from the seed and not from shared
    // preferences. There is no time limit in the arguments; the script's quit at 45 s ends the
    // run.
    auto play = [&](unsigned seed, const std::string& name) {
        const fs::path dir = tmp / name;
        Run r;
        int status = -1;
        r.log = runBinary("--headless --seed " + std::to_string(seed) + " --data-dir '" +
                              dir.string() + "' --script '" + script.string() + "'",
                          status);
        EXPECT_EQ(status, 0) << r.log;
        r.prefs = runBinary("prefs --data-dir '" + dir.string() + "'", status);
        // If no brace is found, the whole text is erased, and the search for the earnings in the
        // first run then fails.
        r.prefs.erase(0, r.prefs.find('{')); // the line naming the store names the folder too
        for (const char* file : {"gameanalytics.jsonl", "firebase.jsonl"}) {
            std::ifstream in(dir / "analytics" / file);
            r.analytics += std::string(std::istreambuf_iterator<char>(in), {});
        }
        const std::string at = "script: the player's vehicle is at ";
        const size_t p = r.log.find(at);
        EXPECT_NE(p, std::string::npos) << "no vehicle at the end\n" << r.log;
        // Keeps the text up to the end of the line, so the final position is compared exactly as
        // printed.
        if (p != std::string::npos) r.position = r.log.substr(p, r.log.find('\n', p) - p);
        return r;
    };
    const Run first = play(1, "seed1"), again = play(1, "seed1-again"), other = play(8, "seed8");

    EXPECT_EQ(again.prefs, first.prefs);
    EXPECT_EQ(again.analytics, first.analytics);
    EXPECT_EQ(again.position, first.position);
    EXPECT_FALSE(first.analytics.empty());

    EXPECT_NE(other.prefs, first.prefs) << "the video paid with one seed only";
    EXPECT_NE(first.prefs.find("\"TotalEarning\": 500"), std::string::npos) << first.prefs;
    // The key must be missing altogether, not merely zero: the unpaid run never stored any
    // earnings.
    EXPECT_EQ(other.prefs.find("\"TotalEarning\""), std::string::npos) << other.prefs;
    EXPECT_NE(other.analytics, first.analytics);
    // The fallback chains ran in ordinary play: a banner moved to its next id, a slot to the
    // next slot.
    EXPECT_NE(first.log.find("ad: banner main-banner-2 requested"), std::string::npos);
    EXPECT_NE(other.log.find("Requesting Admob Rewarded ad2."), std::string::npos);
    EXPECT_NE(other.log.find("Admob Rewarded ad is not ready yet."), std::string::npos);
}

} // namespace
} // namespace fl
