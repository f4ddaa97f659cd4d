/*
 * Checks how DeviceCheck judges memory and the internet connection, and how PingService answers or
 * refuses an address. CheckInternet() starts a ping, looks at it in rounds about a second apart as
 * frames pass, and hands the verdict and the ping to a callback. While it runs, locked turns
 * further calls away and tempTime counts towards giving up; both are reset at the end. The
 * fixture's tests finish fake pings by hand to control the timing, while the later ones use the
 * real service.
 */
#include "analytics/DeviceCheck.h"
#include "analytics/AnalyticsTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/PingService.h"
#include "tests/support/FrameTime.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

using test::kDt;

// Pings answered by the test: each start hands out a new ping the test finishes by hand.
class FakePings : public PingService {
  public:
    FakePings() : PingService(PingSettings{"127.0.0.1", true, 4}) {}
    std::shared_ptr<Ping> start(const std::string& ip) override {
        // The list shares ownership with whoever asked, so the test can still finish a ping later,
        // and its index tells which check started it.
        started.push_back(std::make_shared<Ping>(ip));
        return started.back();
    }
    std::vector<std::shared_ptr<Ping>> started;
};

// Collects what a check reports. The callback captures this object's address, so an Answer has to
// stay in place for as long as frames may still deliver to it. The time is copied out instead of
// keeping a reference to the ping.
struct Answer {
    int calls = 0;
    bool good = false;
    int time = 0;
    DeviceCheck::Callback callback() {
        return [this](bool g, const Ping& p) {
            ++calls;
            good = g;
            time = p.time();
        };
    }
};

class DeviceChecks : public ::testing::Test {
  protected:
    explicit DeviceChecks(int memoryMB = 2048) : device(DeviceSettings{"id", {}, memoryMB}) {
        registerAnalyticsTypes();
        Log::setQuiet(true);
        Log::clear();
        world.provide<Device>(&device);
        // Added under the base type so that a lookup for PingService finds the fake. The cast back
        // is valid because the object was created as FakePings just here.
        pings = &static_cast<FakePings&>(
            world.add<PingService>(std::unique_ptr<PingService>(new FakePings)));
        SceneObject& o = world.createObject("Device Check");
        check = &o.add<DeviceCheck>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }

    // Declared before the world, which is given its address, so it is destroyed after the world.
    Device device;
    World world;
    FakePings* pings = nullptr;
    DeviceCheck* check = nullptr;
};

TEST_F(DeviceChecks, MemoryMustBeAboveOneGigabyte) {
    // The limit itself fails: 1024 MB is not enough and 1025 MB is.
    for (auto [mb, valid] : {std::pair{1024, false}, {1025, true}, {512, false}}) {
        Device d(DeviceSettings{"id", {}, mb});
        world.provide<Device>(&d);
        EXPECT_EQ(check->IsDeviceValid(), valid) << mb;
    }
    // Each d above ends with its round of the loop, so the world gets the fixture's device back
    // and is not left with the address of a dead one.
    world.provide<Device>(&device);
}

TEST_F(DeviceChecks, AReplyUnderTheLimitIsAGoodConnection) {
    struct Case {
        int ms;
        bool good;
    };
    // The limit is 100 ms and excluded: 99 is good, 100 is not. A reply of 0 ms counts as a real
    // and good reply.
    for (const Case c : {Case{99, true}, Case{100, false}, Case{0, true}, Case{250, false}}) {
        SCOPED_TRACE(c.ms);
        Answer a;
        check->CheckInternet(a.callback());
        ASSERT_EQ(pings->started.size(), 1u);
        EXPECT_EQ(pings->started[0]->ip(), "127.0.0.1");
        EXPECT_TRUE(check->locked);
        frames(2);
        pings->started[0]->finish(c.ms);
        // At 60 frames a second the reply is in after 2 frames, yet at frame 32, about half a
        // second in, the check has not looked again. By frame 72, at 1.2 s, the next round has
        // seen it.
        frames(30);
        EXPECT_EQ(a.calls, 0) << "the next round is a second after the last";
        frames(40);
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(a.good, c.good);
        EXPECT_EQ(a.time, c.ms);
        // All cases use the same DeviceCheck, so a lock left set here would make the next case's
        // call be dropped.
        EXPECT_FALSE(check->locked);
        EXPECT_EQ(check->tempTime, 0);
        EXPECT_TRUE(Log::contains("Ping is : " + std::to_string(c.ms)));
        pings->started.clear();
    }
}

TEST_F(DeviceChecks, ACallWhileACheckRunsIsDroppedForGood) {
    Answer first, second;
    check->CheckInternet(first.callback());
    check->CheckInternet(second.callback()); // same frame
    // The lock is taken inside the call itself, not on the next frame, so the second call starts
    // no ping. Over three seconds of frames then show that its callback was not queued either.
    ASSERT_EQ(pings->started.size(), 1u);
    pings->started[0]->finish(5);
    frames(200);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
}

TEST_F(DeviceChecks, NoReplyAndFailedPingsAnswerFalseOnce) {
    // Without a reply the budget is spent one frame duration per one-second round: about a
    // minute at 60 frames a second.
    Answer silent;
    check->CheckInternet(silent.callback());
    // 3540 frames are 59 rounds, still within the budget; the 180 frames after them carry the
    // check past the 60th round and it gives up.
    frames(59 * 60);
    EXPECT_EQ(silent.calls, 0);
    frames(3 * 60);
    EXPECT_EQ(silent.calls, 1);
    EXPECT_FALSE(silent.good);
    EXPECT_EQ(silent.time, -1);
    EXPECT_EQ(check->tempTime, 0);
    frames(120);
    EXPECT_EQ(silent.calls, 1);

    // Refused, unreachable or unavailable: done at once with no reply, never good (the time of
    // such a ping is -1, which is below any limit).
    for (const char* why : {"refused", "Network is unreachable", "unavailable: EACCES"}) {
        SCOPED_TRACE(why);
        // Emptied so that index 0 is this round's ping and not the silent one from above.
        pings->started.clear();
        Answer a;
        check->CheckInternet(a.callback());
        pings->started[0]->fail(why);
        frames(120);
        EXPECT_EQ(a.calls, 1);
        EXPECT_FALSE(a.good);
        EXPECT_EQ(check->tempTime, 0); // the next check has the whole budget again
    }
}

TEST_F(DeviceChecks, ACheckCutShortCallsNothingAndFreesTheNextOne) {
    Answer cut, next;
    check->CheckInternet(cut.callback());
    frames(2);
    check->object().setActive(false);
    // The ping is finished while the object is inactive. Switching the object back on must not
    // resume the old check, even though its answer is now there.
    pings->started[0]->finish(10);
    check->object().setActive(true);
    frames(120);
    EXPECT_EQ(cut.calls, 0);
    EXPECT_FALSE(check->locked);
    check->CheckInternet(next.callback());
    // The list was not cleared, so the cut check's ping is still at 0 and the new one is at 1.
    pings->started[1]->finish(10);
    frames(120);
    EXPECT_EQ(next.calls, 1);
    EXPECT_TRUE(next.good);
}

TEST_F(DeviceChecks, TheFirstCheckStaysTheInstance) {
    SceneObject& o = world.createObject("Second Check");
    DeviceCheck& second = o.add<DeviceCheck>();
    EXPECT_EQ(DeviceCheck::Instance.tryGet(), check);
    // The second component is looked at after a frame as well, not only right after it was added.
    frames(1);
    EXPECT_TRUE(Ref<DeviceCheck>(second).alive()); // kept, not destroyed
}

// The real service: the shipped target, refused in a headless run, answers false once and
// sends nothing.
TEST(DeviceCheckRealPing, TheShippedTargetIsRefusedHeadlessAndAnswersFalseOnce) {
    registerAnalyticsTypes();
    Log::setQuiet(true);
    Log::clear();
    World world;
    Device device(DeviceSettings{"id", {}, 2048});
    world.provide<Device>(&device);
    auto& service = world.add(std::make_unique<PingService>()); // the shipped settings
    // The shipped target lies outside loopback (its address stays in PingSettings).
    const std::string target = service.settings().target;
    // These three conditions are what the expected refusal rests on. If the shipped settings
    // change, the test stops here and starts no ping.
    ASSERT_EQ(target, PingSettings{}.target);
    ASSERT_NE(target.rfind("127.", 0), 0u) << target;
    ASSERT_TRUE(service.settings().loopbackOnly);
    DeviceCheck& check = world.createObject("Device Check").add<DeviceCheck>();
    Answer a;
    check.CheckInternet(a.callback());
    // Five seconds of frames, far less than the minute a ping without reply would need, so an
    // answer here means that the refusal ended the ping early.
    for (int i = 0; i < 300; ++i) world.frame(kDt);
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.good);
    EXPECT_EQ(a.time, -1);
    EXPECT_TRUE(Log::contains("ping: " + target + " refused"));
}

// The real service, towards this machine only.
TEST(PingServiceTest, LoopbackRepliesOrTheSystemSaysItIsUnavailable) {
    Log::setQuiet(true);
    Log::clear();
    World world;
    auto& service = world.add(std::make_unique<PingService>());
    auto p = service.start("127.0.0.1");
    // Gives up after 600 frames, about ten seconds of game time, so a ping that never finishes
    // fails the assertion below and does not hang the run.
    for (int i = 0; i < 600 && !p->isDone(); ++i) world.frame(kDt);
    ASSERT_TRUE(p->isDone());
    // Both outcomes pass, because it depends on the system whether this process may ping at all.
    // What is checked is that each outcome is reported consistently.
    if (p->replied()) {
        EXPECT_GE(p->time(), 0);
        EXPECT_LT(p->time(), 100);
        EXPECT_EQ(p->failure(), "");
    } else {
        EXPECT_EQ(p->failure().rfind("unavailable: ", 0), 0u) << p->failure();
        EXPECT_TRUE(Log::contains("ping: unavailable:"));
        // Said once a run, not once a ping.
        service.start("127.0.0.2");
        int lines = 0;
        for (auto& l : Log::lines()) lines += l.rfind("ping: unavailable:", 0) == 0;
        EXPECT_EQ(lines, 1);
    }
}

TEST(PingServiceTest, AddressesBeyondLoopbackAndGarbageAreRefusedAtOnce) {
    struct Case {
        std::string ip;
        const char* failure;
        std::string line;
    };
    const std::string shipped = PingSettings{}.target;
    const Case cases[] = {
        {shipped, "refused",
         "ping: " + shipped + " refused: this run pings loopback addresses (127.0.0.0/8) only"},
        {"128.0.0.1", "refused",
         "ping: 128.0.0.1 refused: this run pings loopback addresses (127.0.0.0/8) only"},
        {"127.0.0.1; rm -rf /", "not an IPv4 address",
         "ping: \"127.0.0.1; rm -rf /\" is not an IPv4 address"},
        {"", "not an IPv4 address", "ping: \"\" is not an IPv4 address"},
        {"::1", "not an IPv4 address", "ping: \"::1\" is not an IPv4 address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ip);
        Log::setQuiet(true);
        Log::clear();
        PingService service; // headless: loopback only
        auto p = service.start(c.ip);
        // No world and no frame are involved: the ping that start() returns is already finished.
        EXPECT_TRUE(p->isDone());
        EXPECT_FALSE(p->replied());
        EXPECT_EQ(p->time(), -1);
        EXPECT_EQ(p->failure(), c.failure);
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_EQ(Log::lines()[0], c.line);
    }
}

} // namespace
} // namespace fl
