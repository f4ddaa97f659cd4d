// A held world (something outside the game has the whole screen): the scene stands still where
// it was and goes on from there; the device's own layers and its clock go on.
#include "Probe.h"

#include "platform/core/MainThread.h"

#include <gtest/gtest.h>

namespace fl::test {
namespace {

// Waits in real time: a wait that is the scene's, so it stands while the world is held.
class RealWaiter : public Behaviour {
  public:
    int done = 0;
    Sequence Wait() {
        co_await realSeconds(0.3f);
        ++done;
    }
    static void describe(Schema<RealWaiter>&) {}
};

// Counts the steps it is called at; `device` answers runsWhileHeld.
struct Layer : Subsystem {
    bool device = false;
    int polls = 0, switches = 0, fixed = 0, updates = 0, ends = 0;
    void pollInput(World&) override { ++polls; }
    void switchScene(World&) override { ++switches; }
    void fixedStep(World&, float) override { ++fixed; }
    void update(World&) override { ++updates; }
    void endFrame(World&) override { ++ends; }
    bool runsWhileHeld() const override { return device; }
};

class Holding : public ::testing::Test {
  protected:
    void SetUp() override {
        registerProbe();
        ClassRegistry::instance().add<RealWaiter>("RealWaiter");
        Probe::journal = &journal;
        Log::setQuiet(true);
        Log::clear();
        MainThread::runPosted();
        scene = &world.add(std::make_unique<Layer>());
        device = &world.add(std::make_unique<Layer>());
        device->device = true;
        world.holdWhile([this] { return holding; });
        world.replaceScene("test", [&] {
            probe = &world.createObject("p").add<Probe>();
            probe->id = "p";
        });
        world.frame(1 / 60.f);
        journal.clear();
    }
    void TearDown() override { Probe::journal = nullptr; }
    void run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) world.frame(1 / 60.f);
    }
    long count(const std::string& what) { return std::count(journal.begin(), journal.end(), what); }

    std::vector<std::string> journal;
    World world;
    Layer *scene = nullptr, *device = nullptr;
    Probe* probe = nullptr;
    bool holding = false;
};

TEST_F(Holding, TheSceneStandsStillAndGoesOnWhereItStood) {
    probe->invoke("Tick", 0.5f);
    probe->startSequence("Steps", probe->Steps()); // seq0 now, seq1 after 0.5 s
    world.setTimeScale(0.5f);
    run(0.5f); // 0.25 s of scaled time
    auto& waiter = probe->object().add<RealWaiter>();
    waiter.startSequence("Wait", waiter.Wait()); // 0.3 s of real time, from now
    const double scaledBefore = world.time().time, realBefore = world.time().unscaledTime;
    const Layer sceneBefore = *scene, deviceBefore = *device;
    journal.clear();

    holding = true;
    run(10);
    EXPECT_TRUE(world.held());
    EXPECT_TRUE(journal.empty()) << journal.front(); // no hook, call or step of the scene
    EXPECT_EQ(world.time().time, scaledBefore);
    EXPECT_EQ(world.time().deltaTime, 0);
    EXPECT_EQ(world.time().unscaledDeltaTime, 0);
    EXPECT_NEAR(world.time().unscaledTime - realBefore, 10, 1e-6); // the device's clock goes on
    EXPECT_EQ(scene->switches, sceneBefore.switches);
    EXPECT_EQ(scene->fixed, sceneBefore.fixed);
    EXPECT_EQ(scene->updates, sceneBefore.updates);
    EXPECT_EQ(device->updates, deviceBefore.updates + 600); // the advert's own layer runs
    EXPECT_EQ(scene->polls, sceneBefore.polls + 600);       // input is read (and held)
    EXPECT_EQ(scene->ends, sceneBefore.ends + 600);         // the frame's save still happens

    // The hold ends: everything goes on from where it stood, at the scale it had.
    holding = false;
    run(0.2f);
    EXPECT_FALSE(world.held());
    EXPECT_EQ(waiter.done, 0) << "its real seconds ran out while the world was held";
    run(0.25f); // 0.225 s scaled since the hold: 0.475 s in all
    EXPECT_EQ(waiter.done, 1);
    EXPECT_EQ(probe->ticks, 0);
    EXPECT_EQ(count("p.seq1"), 0);
    run(0.1f); // 0.525 s
    EXPECT_EQ(probe->ticks, 1);
    EXPECT_EQ(count("p.seq1"), 1);
    EXPECT_EQ(count("p.frame"), 33);
    EXPECT_NEAR(world.time().time - scaledBefore, 0.275, 1e-5);
}

// A world that is never held runs exactly as one without a hold: the same steps, the same
// clock, bit for bit.
TEST(HoldingNever, AHoldThatNeverComesChangesNothing) {
    registerProbe();
    std::vector<std::string> journal;
    Probe::journal = &journal;
    World held, plain;
    held.holdWhile([] { return false; });
    for (World* w : {&held, &plain}) {
        w->replaceScene("test",
                        [&] { w->createObject("p").add<Probe>().id = w == &held ? "h" : "q"; });
        w->setTimeScale(0.7f);
        for (int i = 0; i < 500; ++i) w->frame(i % 7 == 0 ? 0.05f : 1 / 60.f);
    }
    Probe::journal = nullptr;
    EXPECT_EQ(held.time().time, plain.time().time);
    EXPECT_EQ(held.time().unscaledTime, plain.time().unscaledTime);
    auto count = [&](const std::string& what) {
        return std::count(journal.begin(), journal.end(), what);
    };
    EXPECT_EQ(count("h.fixed"), count("q.fixed"));
    EXPECT_EQ(count("h.frame"), 500);
    EXPECT_EQ(count("q.frame"), 500);
}

} // namespace
} // namespace fl::test
