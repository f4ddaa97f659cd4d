/*
 * Checks how a world's scheduler runs delayed calls, repeating calls and coroutine sequences for a
 * behaviour, and what makes it drop them. A test starts work on the fixture's probe, or on a small
 * behaviour of its own, steps the world in frames of 1/60 s, then reads step counts, the journal
 * or the log. Probes write to one static journal pointer, which the fixture aims at its own vector
 * for the length of a test. The tests never sleep: world.frame is what moves time on.
 */
#include "Probe.h"

#include "platform/core/MainThread.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace fl::test {
namespace {

class Scheduling : public ::testing::Test {
  protected:
    void SetUp() override {
        registerProbe();
        Probe::journal = &journal;
        Log::setQuiet(true);
        Log::clear();
        world.replaceScene("test", [&] {
            probe = &world.createObject("p").add<Probe>();
            probe->id = "p";
        });
        // One frame runs before the test body and its journal entries are dropped, so a test can
        // compare the whole journal with what it caused itself.
        world.frame(1 / 60.f);
        journal.clear();
    }
    // Runs before the fixture's members are destroyed, so the static pointer does not outlive the
    // vector it points to.
    void TearDown() override { Probe::journal = nullptr; }
    void run(float seconds) {
        // Rounded, not cut off: a product such as 0.45f * 60 may land just under 27, and
        // truncation would then lose a frame.
        int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) world.frame(1 / 60.f);
    }
    long count(const std::string& what) { return std::count(journal.begin(), journal.end(), what); }

    std::vector<std::string> journal;
    World world;
    Probe* probe = nullptr;
};

TEST_F(Scheduling, DelayedCallRunsOnceAfterScaledDelay) {
    probe->invoke("Tick", 0.5f);
    // 27 frames bring the wait to 0.45 s, short of the delay; six more make it 0.55 s. The last 60
    // would show a second run if the call repeated.
    run(0.45f);
    EXPECT_EQ(probe->ticks, 0);
    run(0.1f);
    EXPECT_EQ(probe->ticks, 1);
    run(1.0f);
    EXPECT_EQ(probe->ticks, 1);
}

TEST_F(Scheduling, RepeatingCallAndCancelByName) {
    probe->invokeRepeating("Tick", 0.1f, 0.25f);
    run(1.0f); // at 0.1, 0.35, 0.6, 0.85
    EXPECT_EQ(probe->ticks, 4);
    EXPECT_TRUE(probe->isInvoking("Tick"));
    probe->cancelInvoke("Tick");
    EXPECT_FALSE(probe->isInvoking("Tick"));
    run(1.0f);
    EXPECT_EQ(probe->ticks, 4);
}

TEST_F(Scheduling, DelayedCallsSurviveDeactivationAndDieWithDestruction) {
    probe->invoke("Tick", 0.2f);
    probe->object().setActive(false);
    run(0.5f);
    EXPECT_EQ(probe->ticks, 1); // still ran while inactive
    probe->object().setActive(true);
    probe->invokeRepeating("Tick", 0.1f, 0.1f);
    world.destroy(probe->object());
    run(0.5f);
    // The repeat was not yet due when the object went, so only the tick from the first part is
    // there. The journal is asked because probe must not be used after its object is destroyed.
    EXPECT_EQ(count("p.tick"), 1);
}

TEST_F(Scheduling, UnknownOperationIsAnEngineError) {
    // The name is checked when the call is made, not when it falls due, so no frame has to run.
    EXPECT_THROW(probe->invoke("Nope", 1), EngineError);
    EXPECT_THROW(probe->startSequence("Tick"), EngineError); // an operation, not a sequence
}

TEST_F(Scheduling, FailingDelayedCallIsLoggedAndOthersGoOn) {
    // Both calls fall due together, with the failing one scheduled first, so its exception must
    // not keep the other from running.
    probe->invoke("Fail", 0.1f);
    probe->invoke("Tick", 0.1f);
    run(0.2f);
    EXPECT_TRUE(Log::contains("error: Probe.Fail: failed on purpose"));
    EXPECT_EQ(probe->ticks, 1);
}

TEST_F(Scheduling, SequenceFirstStepRunsAtOnceThenWaits) {
    probe->startSequence("Steps");
    EXPECT_EQ(journal, (std::vector<std::string>{"p.seq0"}));
    // Taken right after the first step, from which the wait counts. The limit of 2 s in the loop
    // ends the test if the second step never comes.
    const double startedAt = world.time().time;
    while (count("p.seq1") == 0 && world.time().time < 2) world.frame(1 / 60.f);
    // The small tolerance allows for rounding in the summed frame times. The upper bound says the
    // step comes in the first frame that reaches 0.5 s, less than one frame late.
    EXPECT_GE(world.time().time - startedAt, 0.5 - 1e-6);
    EXPECT_LT(world.time().time - startedAt, 0.5 + 1 / 60.0);
    EXPECT_EQ(count("p.seq2"), 0);
    world.frame(1 / 60.f);
    EXPECT_EQ(count("p.seq2"), 1);
}

TEST_F(Scheduling, WaitShorterThanAFrameLastsOneFrame) {
    struct Short : Behaviour {
        int steps = 0;
        Sequence Run() {
            ++steps;
            co_await seconds(0.0001f);
            ++steps;
            // A wait of zero still suspends: the third step comes in the next frame, not in the
            // one that ran the second.
            co_await seconds(0);
            ++steps;
        }
    };
    auto& s = world.createObject("s").add<Short>();
    s.startSequence("run", s.Run());
    EXPECT_EQ(s.steps, 1);
    world.frame(1 / 60.f);
    EXPECT_EQ(s.steps, 2);
    world.frame(1 / 60.f);
    EXPECT_EQ(s.steps, 3);
}

TEST_F(Scheduling, SequenceWaitsForAnotherSequence) {
    probe->startSequence("Outer");
    // The awaited sequence starts within the same call, so both first steps are noted before any
    // frame runs.
    EXPECT_EQ(journal, (std::vector<std::string>{"p.outer0", "p.inner0"}));
    run(0.05f);
    EXPECT_EQ(count("p.outer1"), 0);
    run(0.1f);
    EXPECT_EQ(count("p.inner1"), 1);
    EXPECT_EQ(count("p.outer1"), 1);
}

TEST_F(Scheduling, SequencesStopOnDeactivationAndByName) {
    struct Case {
        const char* how;
    } cases[] = {{"deactivate"}, {"stop by name"}, {"stop all"}, {"destroy"}};
    // Each way of stopping gets a new object, stopped right after its first step. One second is
    // twice the wait before seq1, so a sequence still alive would have noted it.
    for (auto c : cases) {
        journal.clear();
        Probe& p = world.createObject("q").add<Probe>();
        p.id = "q";
        p.startSequence("Steps");
        std::string how = c.how;
        if (how == "deactivate") p.object().setActive(false);
        if (how == "stop by name") p.stopSequence("Steps");
        if (how == "stop all") p.stopAllSequences();
        if (how == "destroy") world.destroy(p.object());
        run(1.0f);
        if (how == "deactivate") {
            p.object().setActive(true); // reactivating does not resume it
            run(1.0f);
        }
        EXPECT_EQ(count("q.seq1"), 0) << how;
        // In the destroy case p is already gone and must not be touched again.
        if (how != "destroy") world.destroy(p.object());
        world.frame(1 / 60.f);
    }
}

TEST_F(Scheduling, SequenceErrorIsLoggedAndEndsOnlyThatSequence) {
    struct Bad : Behaviour {
        int after = 0;
        Sequence Run() {
            // Puts the throw in a later frame, where the scheduler resumes the sequence, instead
            // of inside startSequence.
            co_await nextFrame();
            throw EngineError("broken step");
            ++after;
        }
    };
    auto& b = world.createObject("b").add<Bad>();
    b.startSequence("run", b.Run());
    probe->startSequence("Steps");
    run(1.0f);
    EXPECT_TRUE(Log::contains("broken step"));
    EXPECT_EQ(b.after, 0);
    EXPECT_EQ(count("p.seq2"), 1);
}

TEST_F(Scheduling, RealtimeWaitGoesOnAtTimeScaleZero) {
    struct Rt : Behaviour {
        int steps = 0;
        Sequence Run() {
            co_await realSeconds(0.2f);
            ++steps;
        }
    };
    auto& r = world.createObject("r").add<Rt>();
    r.startSequence("run", r.Run());
    probe->startSequence("Steps");
    // Set after both sequences have begun waiting, so it has to affect waits already under way.
    // The 30 frames still count as 0.5 s of real time, past the 0.2 s asked for.
    world.setTimeScale(0);
    run(0.5f);
    EXPECT_EQ(r.steps, 1);
    EXPECT_EQ(count("p.seq1"), 0); // scaled waits stand still
}

TEST_F(Scheduling, PostedWorkRunsOnTheMainLoop) {
    int ran = 0;
    std::thread t([&] { MainThread::post([&] { ++ran; }); });
    // Joining first makes it certain that the post was made, and makes reading ran free of a race.
    // It is still 0 because posting only queues the work.
    t.join();
    EXPECT_EQ(ran, 0);
    world.frame(1 / 60.f);
    EXPECT_EQ(ran, 1);
}

// Routines that are no member of the behaviour running them, holding another behaviour.
Sequence blinkTwice(Probe& p) {
    // The coroutine keeps the reference, not a copy of the probe, so resuming it after the probe
    // is destroyed would use a dead object.
    p.note("blink0");
    co_await seconds(0.1f);
    p.note("blink1");
}
Sequence pokeLater(int times, Probe* p) {
    p->note("poke0");
    co_await seconds(0.1f);
    for (int i = 0; i < times; ++i) p->note("poke1");
}
Sequence awaitPoke(Probe* p) {
    co_await pokeLater(1, p);
    p->note("awaited");
}

// Started on `probe`, each holds `q` (as its first argument, in a later one, or through the
// routine it awaits): it runs for probe, and its step after the wait runs only while q lives.
TEST_F(Scheduling, ARoutineHoldingAnotherBehaviourRunsUntilThatOneGoes) {
    struct Case {
        const char* name;
        std::function<Sequence(Probe&)> routine;
        const char* first;
        const char* after;
    } cases[] = {
        {"free, the behaviour first", [](Probe& q) { return blinkTwice(q); }, "q.blink0",
         "q.blink1"},
        {"free, a pointer later", [](Probe& q) { return pokeLater(1, &q); }, "q.poke0", "q.poke1"},
        {"awaiting one that holds it", [](Probe& q) { return awaitPoke(&q); }, "q.poke0",
         "q.awaited"},
        {"a member of the other", [](Probe& q) { return q.Steps(); }, "q.seq0", "q.seq1"},
    };
    for (const Case& c : cases) {
        for (bool qGoes : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (qGoes ? ", q goes" : ", q stays"));
            journal.clear();
            Log::clear();
            Probe& q = world.createObject("q").add<Probe>();
            q.id = "q";
            probe->startSequence("held", c.routine(q));
            EXPECT_EQ(count(c.first), 1);
            if (qGoes) world.destroy(q.object());
            run(1.0f);
            EXPECT_EQ(count(c.after), qGoes ? 0 : 1);
            EXPECT_FALSE(Log::contains("error:"));
            // A sequence whose held object went must be removed from the scheduler, not left
            // waiting; with q alive it has simply finished by now.
            EXPECT_EQ(world.scheduler().runningSequences(), 0u);
            if (!qGoes) world.destroy(q.object());
            world.frame(1 / 60.f);
        }
    }
}

Sequence holdsSeven(Probe& a, Probe& b, Probe& c, Probe& d, Probe& e, Probe& f, Probe& g) {
    a.note("seven0");
    co_await nextFrame();
    for (Probe* p : {&a, &b, &c, &d, &e, &f, &g}) p->note("seven1");
}

// More objects than a sequence can watch: refused before its first step, not run half-watched.
TEST_F(Scheduling, ARoutineHandedMoreObjectsThanItCanWatchIsRefused) {
    std::vector<Probe*> q;
    // Six new probes and the fixture's own make seven, one over the limit of 6.
    for (int i = 0; i < 6; ++i) q.push_back(&world.createObject("q").add<Probe>());
    probe->startSequence("seven", holdsSeven(*probe, *q[0], *q[1], *q[2], *q[3], *q[4], *q[5]));
    run(0.2f);
    EXPECT_TRUE(
        Log::contains("error: Probe.seven: a sequence was handed more than 6 engine objects"));
    EXPECT_EQ(count("p.seven0"), 0);
    EXPECT_EQ(world.scheduler().runningSequences(), 0u);
}

} // namespace
} // namespace fl::test
