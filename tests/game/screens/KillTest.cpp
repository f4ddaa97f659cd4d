// Sessions of the real game that earn and buy in the garage, killed with SIGKILL at random
// moments: after each kill the store opens, SQLite's integrity check passes, nothing saved is
// lost, and coins and vehicles always agree (no purchase without its payment, no coins gone
// without a purchase). The sessions are this test binary run again (KillSession.Run).
#include "app/Game.h"
#include "game/screens/RobotSelection.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/Json.h"
#include "tests/support/KillHarness.h"
#include "tests/support/TempDir.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fl::test {
namespace {
namespace fs = std::filesystem;

constexpr const char* kSessionEnv = "FL_KILL_SESSION_DATA";
constexpr const char* kFramesEnv = "FL_KILL_SESSION_FRAMES";
constexpr const char* kReadyEnv = "FL_KILL_SESSION_READY_FD"; // told when the garage is up
// What the session has earned in all: written in the same frame as the coins it adds, so that
// coins = earned - the prices of the vehicles bought, after any kill.
constexpr const char* kEarned = "KillTestEarned";

// The garage's prices, from the shipped scene.
std::vector<int> prices() {
    const auto scene = test::Json::parseFile(fs::path(FL_TEST_ASSETS) / "scenes" / "garage.json");
    std::function<std::vector<int>(const test::Json&)> find =
        [&](const test::Json& objects) -> std::vector<int> {
        for (const auto& o : objects.elements()) {
            for (const auto& c : o["components"].elements())
                if (c["type"] == "RobotSelection")
                    return c["fields"]["playerPrice"].get<std::vector<int>>();
            if (auto p = find(o["children"]); !p.empty()) return p;
        }
        return {};
    };
    return find(scene["objects"]);
}

// Slow enough that the vehicles are bought across many sessions, not all in the first.
constexpr long kEarnEvery = 25;

// One session: the garage earns 100 coins every kEarnEvery frames through FreeCash and buys the
// first locked vehicle, paging to it with the arrows, whenever the coins cover its price. It runs
// until it is killed, or for FL_KILL_SESSION_FRAMES frames and then quits cleanly.
TEST(KillSession, Run) {
    const char* data = std::getenv(kSessionEnv);
    if (!data) GTEST_SKIP() << "a session of the kill test; it runs it";
    const char* framesText = std::getenv(kFramesEnv);
    const long frames = framesText ? std::atol(framesText) : -1;
    Log::setQuiet(true);
    GameOptions o;
    o.dataDir = data;
    o.assetsDir = FL_TEST_ASSETS;
    o.firstScene = "Vehicle Selection";
    Game game(std::move(o));
    const float dt = 1.0f / 60;
    for (int i = 0; i < 600 && !RobotSelection::instance.alive(); ++i) game.frame(dt);
    ASSERT_TRUE(RobotSelection::instance.alive());
    if (const char* fd = std::getenv(kReadyEnv)) {
        const char ready = 'r';
        if (write(std::atoi(fd), &ready, 1) != 1) return;
    }
    PrefStore& prefs = game.prefs();
    for (long f = 0; frames < 0 || f < frames; ++f) {
        RobotSelection& garage = RobotSelection::instance.get();
        if (f % kEarnEvery == 0) {
            garage.FreeCash();
            prefs.setInt(kEarned, prefs.getInt(kEarned) + 100);
        }
        int locked = -1;
        for (int i = 1; i < garage.playerList.count() && locked < 0; ++i)
            if (prefs.getInt("Vehicle" + std::to_string(i + 1)) == 0) locked = i;
        if (locked > 0 && prefs.getInt("TotalEarning") >= garage.playerPrice[locked]) {
            while (garage.activeObjectIdx < locked) garage.RightFun();
            while (garage.activeObjectIdx > locked) garage.LeftFun();
            garage.Buy_Player();
        }
        game.frame(dt);
        std::this_thread::sleep_for(std::chrono::microseconds(300)); // spread over the kills
    }
}

struct Seen {
    int earned = 0;
    int coins = 0;
    std::vector<bool> owned;
};

class KillTest : public ::testing::Test {
  protected:
    // Starts a session on `data`; with frames >= 0 it quits by itself after them. It says when
    // the garage is up (Child::waitReady).
    std::unique_ptr<Child> startSession(long frames) {
        return std::make_unique<Child>([&](int readyFd) {
            setenv(kSessionEnv, data.c_str(), 1);
            setenv(kReadyEnv, std::to_string(readyFd).c_str(), 1);
            if (frames >= 0) setenv(kFramesEnv, std::to_string(frames).c_str(), 1);
            const int devnull = ::open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execl("/proc/self/exe", "kill-session", "--gtest_filter=KillSession.Run", nullptr);
            _exit(127);
        });
    }

    // What the store holds now, checked: it opens as it is, SQLite finds it whole, and the
    // coins are what was earned less what was bought.
    Seen check(const std::vector<int>& price) {
        Seen s;
        {
            sqlite3* raw = nullptr;
            // Read through its log, as the next session will; the check itself changes nothing.
            EXPECT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr);
            EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
            const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            EXPECT_STREQ(verdict ? verdict : "?", "ok");
            sqlite3_finalize(st);
            sqlite3_close(raw);
        }
        Log::clear();
        auto store = PrefStore::open(db);
        for (const auto& l : Log::lines()) EXPECT_EQ(l.rfind("error:", 0), std::string::npos) << l;
        EXPECT_FALSE(store->file().empty()) << "the store could not be used";
        s.earned = store->getInt(kEarned);
        s.coins = store->getInt("TotalEarning");
        int64_t spent = 0;
        for (size_t i = 0; i < price.size(); ++i) {
            s.owned.push_back(store->getInt("Vehicle" + std::to_string(i + 1)) != 0);
            if (i > 0 && s.owned.back()) spent += price[i];
        }
        EXPECT_EQ(int64_t(s.coins), int64_t(s.earned) - spent)
            << "coins and purchases disagree: earned " << s.earned << ", spent " << spent;
        return s;
    }

    TempDir tmp{"kill"};
    fs::path data = tmp / "data";
    fs::path db = data / "prefs.db";
};

TEST_F(KillTest, KilledSessionsLeaveAWholeStoreWhoseCoinsAndPurchasesAgree) {
    if (std::getenv(kSessionEnv)) GTEST_SKIP();
    Log::setQuiet(true);
    const std::vector<int> price = prices();
    ASSERT_EQ(price.size(), 10u);
    std::mt19937 rng(20261224);
    // Kills land anywhere: one in three in the start-up (from the fork), the others in play (from
    // the moment the garage is up, however long the build takes to get there): in a frame's
    // save or between frames.
    std::uniform_int_distribution<int> delayMs(1, 150);
    constexpr int kKills = 60;
    Seen last;
    last.owned.assign(price.size(), false);
    int killedMidway = 0;
    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        const auto child = startSession(-1);
        if (k % 3 != 0) {
            ASSERT_TRUE(child->waitReady(30000)) << "the session did not reach the garage";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        const int status = child->kill();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the session ended by itself: " << status;
        if (!fs::exists(db)) continue; // killed before the store was made
        if (fs::exists(db.string() + "-wal")) ++killedMidway;
        const Seen now = check(price);
        if (HasFailure()) return;
        // Nothing saved before is lost: earnings only grow, vehicles are never taken away.
        EXPECT_GE(now.earned, last.earned);
        for (size_t i = 0; i < price.size(); ++i)
            EXPECT_TRUE(now.owned[i] || !last.owned[i]) << "vehicle " << i + 1 << " was lost";
        last = now;
    }
    EXPECT_GT(killedMidway, kKills / 2) << "most kills should leave a log to recover";
    EXPECT_GT(last.earned, 0);

    // The session goes on and ends cleanly: the whole save is in prefs.db.
    const int status = startSession(2000)->wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(fs::exists(db.string() + "-wal"));
    const Seen end = check(price);
    EXPECT_EQ(end.earned, last.earned + 2000 / kEarnEvery * 100);
    EXPECT_TRUE(end.owned[1]) << "the session bought nothing";

    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const double cpu = children.ru_utime.tv_sec + children.ru_stime.tv_sec +
                       (children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e6;
    std::printf("kill test: %d kills, %d left a log to recover, %d coins earned, %d vehicles;"
                " sessions' CPU %.1f s\n",
                kKills, killedMidway, last.earned,
                static_cast<int>(std::count(end.owned.begin(), end.owned.end(), true)), cpu);
}

} // namespace
} // namespace fl::test
