/*
 * Runs the tween system inside a real World, one fixed step at a time, and checks which values the
 * setters receive, when completions run and what is left active. The fixture builds the world,
 * adds Tweens to it and creates a holder object as the usual target; a test starts tweens, then
 * moves time on only by running frames. The animate helper writes into x and counts its calls in
 * sets, which the tests read between frames. Expected values come from counting frames at 1/60 s,
 * so 30 frames are half a second. The easing curves are checked apart, without a world.
 */
#include "platform/tween/Tweens.h"

#include "platform/core/Behaviour.h"
#include "platform/core/EngineError.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTypes.h"
#include "tests/support/FrameTime.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace fl {
namespace {

using test::kDt;

// Keeps the floats it is sent in arrival order. It is reached by the op name "value", as a binding
// in a scene would reach it, so it needs describe and the registration in the fixture.
class ValueProbe : public Behaviour {
  public:
    std::vector<float> values;
    void value(float v) { values.push_back(v); }
    static void describe(Schema<ValueProbe>& s) { s.op("value", &ValueProbe::value); }
};

class TweenTest : public ::testing::Test {
  protected:
    TweenTest() {
        Log::setQuiet(true);
        Log::clear();
        registerUiTypes();
        ClassRegistry::instance().add<ValueProbe>("ValueProbe");
        // The world takes ownership, so this raw pointer, like holder, is good only while the
        // world keeps the object.
        tweens = &world.add(std::make_unique<Tweens>());
        holder = &world.createObject("Holder");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    // A float on `holder`, animated from 0 to 10 over 1 s.
    Tween animate(float from = 0, float to = 10, float duration = 1) {
        // When two of these run at once they share x, which then holds whatever the last setter
        // wrote.
        return tweens->to(holder, from, to, duration, [this](float v) {
            x = v;
            ++sets;
        });
    }

    World world;
    Tweens* tweens = nullptr;
    SceneObject* holder = nullptr;
    // Outside the 0 to 10 range on purpose: -1 means no setter has run, while 0 means a tween has
    // started.
    float x = -1;
    int sets = 0;
};

struct EaseCase {
    Ease ease;
    float at, expected;
};

TEST(Ease, CurvesAtTheirTellingPoints) {
    // Worked values: OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, InOutQuad at 0.25 is 2 * 0.25 * 0.25
    // = 0.125, and OutCubic at 0.5 is 1 - 0.125 = 0.875.
    const std::vector<EaseCase> cases = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutSine, 1, 1},
        {Ease::OutBounce, 1, 1},
        {Ease::OutBack, 0, 0},
        {Ease::OutBack, 1, 1},
        {Ease::OutQuad, -1, 0},
        {Ease::OutQuad, 2, 1}, // progress is clamped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(applyEase(c.ease, c.at), c.expected, 1e-6);
    }
    EXPECT_GT(applyEase(Ease::OutBack, 0.7f), 1); // overshoots on the way
    EXPECT_LT(applyEase(Ease::InBack, 0.2f), 0);
}

TEST_F(TweenTest, DefaultEasingIsOutQuad) {
    animate();
    frames(30);
    EXPECT_NEAR(x, 7.5f, 1e-3);
    frames(15);
    EXPECT_NEAR(x, 10 * (1 - 0.25f * 0.25f), 1e-3);
}

TEST_F(TweenTest, ADelayLeavesTheValueAloneUntilItIsOver) {
    animate().delay(0.5f).ease(Ease::Linear);
    // 29 frames are 0.483 s, just short of the delay. The 31 after them bring the clock to 1 s, so
    // 0.5 s of the 1 s tween has run and a linear value is at 5.
    frames(29);
    EXPECT_EQ(sets, 0);
    EXPECT_EQ(x, -1);
    frames(31);
    EXPECT_NEAR(x, 5, 1e-3);
}

TEST_F(TweenTest, CompletesOnceInTheFrameItEndsWithTheExactEndValue) {
    std::vector<float> seenAtCompletion;
    // Computed, 0.7 + (0.1 - 0.7) * ease(1) gives 0.100000024f, not 0.1f.
    tweens->to(holder, 0.7f, 0.1f, 0.3f, [this](float v) { x = v; }).onComplete([&] {
        seenAtCompletion.push_back(x);
    });
    frames(17);
    EXPECT_TRUE(seenAtCompletion.empty());
    EXPECT_GT(x, 0.1f);
    frames(1); // 18 frames of 1/60 s reach 0.3 s
    ASSERT_EQ(seenAtCompletion.size(), 1u);
    // Compared exactly, and read inside the callback: the setter must get the end value itself
    // before the completion runs.
    EXPECT_EQ(seenAtCompletion[0], 0.1f);
    const float last = x;
    frames(60);
    EXPECT_EQ(seenAtCompletion.size(), 1u);
    EXPECT_EQ(x, last);
    EXPECT_EQ(tweens->activeCount(), 0);
}

TEST_F(TweenTest, LoopsRunTheirCyclesAndEndlessOnesNeverComplete) {
    int done = 0;
    std::vector<float> seen;
    tweens->to(holder, 0, 1, 0.5f, [&](float v) { seen.push_back(v); })
        .ease(Ease::Linear)
        .loops(2, LoopType::Yoyo)
        .onComplete([&] { ++done; });
    // The first cycle ends at 0.5 s; 0.25 s into the second, half of the way from 1 back to 0 is
    // done.
    frames(45); // 0.75 s: on the way back
    EXPECT_NEAR(seen.back(), 0.5f, 1e-3);
    frames(20);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(seen.back(), 0); // a yoyo of two cycles ends where it began

    Tween endless = animate().loops(-1).onComplete([&] { ++done; });
    // Ten seconds for a cycle of one. The count stays at the 1 left by the tween above, which
    // shares it.
    frames(600);
    EXPECT_TRUE(endless.active());
    EXPECT_EQ(done, 1);
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 10);
}

TEST_F(TweenTest, KillStopsWithoutCompletingUnlessAsked) {
    int done = 0;
    Tween t = animate().onComplete([&] { ++done; });
    animate(5, 6).onComplete([&] { ++done; }); // a second tween of the same target
    frames(30);
    EXPECT_EQ(tweens->kill(*holder), 2);
    const float stopped = x;
    frames(90);
    EXPECT_EQ(x, stopped);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(t.active());
    EXPECT_FALSE(tweens->isTweening(*holder));

    animate().onComplete([&] { ++done; });
    frames(1);
    // Completing on kill jumps to the end value, so x is 10 after a single frame. The count of 1
    // also shows that the two killed earlier are no longer held.
    EXPECT_EQ(tweens->kill(*holder, true), 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KillingAnotherTargetLeavesThisOneRunning) {
    SceneObject& other = world.createObject("Other");
    animate();
    EXPECT_EQ(tweens->kill(other), 0);
    frames(60);
    EXPECT_EQ(x, 10);
}

TEST_F(TweenTest, ATweenOfADestroyedObjectStopsSilently) {
    int done = 0;
    animate().onComplete([&] { ++done; });
    frames(10);
    world.destroy(*holder);
    frames(1); // destroyed at the end of this frame
    // Taken after the frame that removes the object, since the tween may still set a value during
    // that frame.
    const int setsBefore = sets;
    frames(60);
    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(tweens->activeCount(), 0);
    for (const auto& line : Log::lines())
        EXPECT_EQ(line.rfind("error:", 0), std::string::npos) << line;
}

TEST_F(TweenTest, FillStartsFromTheCurrentValueWhenItStarts) {
    Image& bar = holder->add<Image>();
    bar.fillAmount = 0.2f;
    tweens->fillTo(bar, 1, 1).ease(Ease::Linear).delay(0.5f);
    frames(15);
    bar.setFillAmount(0.6f); // changed during the delay: the tween starts from here
    // 60 frames in all: 0.5 s of delay and half of the tween, so 0.6 + 0.4 * 0.5 = 0.8. Starting
    // from the old 0.2 would give 0.6.
    frames(45);
    EXPECT_NEAR(bar.fillAmount, 0.8f, 1e-3);
    frames(31);
    EXPECT_EQ(bar.fillAmount, 1);
}

TEST_F(TweenTest, ASliderTweenNotifiesEveryChangeAndEndsExactly) {
    ValueProbe& probe = holder->add<ValueProbe>();
    Slider& bar = holder->add<Slider>();
    bar.maxValue = 585;
    bar.onValueChanged = {Binding{Ref<Component>(probe), "value", {}}};
    int done = 0;
    tweens->valueTo(bar, 585, 1).delay(1).onComplete([&] { ++done; });
    frames(59);
    EXPECT_TRUE(probe.values.empty());
    frames(62);
    EXPECT_EQ(done, 1);
    ASSERT_FALSE(probe.values.empty());
    EXPECT_EQ(probe.values.back(), 585);
    EXPECT_EQ(bar.value, 585);
    // Strictly rising, so a frame that leaves the value as it was must not notify again.
    for (size_t i = 1; i < probe.values.size(); ++i)
        EXPECT_GT(probe.values[i], probe.values[i - 1]);
}

TEST_F(TweenTest, ScaledTimeStopsWhenPausedRealTimeGoesOn) {
    float y = 0;
    animate().ease(Ease::Linear);
    tweens->to(holder, 0, 10, 1, [&](float v) { y = v; }).ease(Ease::Linear).realtime();
    world.setTimeScale(0);
    frames(30);
    EXPECT_EQ(x, 0); // started, and stays at its start
    EXPECT_NEAR(y, 5, 1e-3);
}

TEST_F(TweenTest, AFailingCallbackIsLoggedAndTheFrameGoesOn) {
    animate(0, 1, 0.1f).onComplete([] { throw EngineError("missing reference: the Image"); });
    float y = 0;
    // Same length as the failing tween and started after it, so it shows that a throw does not
    // cost the others their update.
    tweens->to(holder, 0, 1, 0.1f, [&](float v) { y = v; });
    frames(10);
    EXPECT_TRUE(Log::contains("error: Tweens.onComplete: missing reference: the Image"));
    EXPECT_EQ(y, 1);
    EXPECT_EQ(tweens->activeCount(), 0);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
    float y = 0;
    animate(0, 1, 0.1f).onComplete([&] {
        tweens->to(holder, 0, 2, 0.1f, [&](float v) { y = v; });
    });
    frames(20);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}

TEST_F(TweenTest, ShakeReturnsToTheOriginalScale) {
    holder->setLocalScale({2, 2, 2});
    int done = 0;
    bool moved = false;
    tweens->shakeScale(*holder, 0.25f, 0.15f, 1).onComplete([&] { ++done; });
    for (int i = 0; i < 20; ++i) {
        world.frame(kDt);
        glm::vec3 s = holder->localScale();
        if (s != glm::vec3(2)) moved = true;
        // Each axis may be off by up to 0.15, so the offset is at most 0.15 * sqrt(3), about 0.26,
        // plus a little for rounding.
        EXPECT_LE(glm::length(s - glm::vec3(2)), 0.15f * std::sqrt(3.f) + 1e-4f);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(holder->localScale(), glm::vec3(2));
}

TEST_F(TweenTest, AnEndlessShakeGoesOnUntilKilledAndIsNotCompleted) {
    int done = 0;
    tweens->shakeScale(*holder, 0.25f, 0.15f, 1).loops(-1).onComplete([&] { ++done; });
    int movedFrames = 0;
    for (int i = 0; i < 300; ++i) {
        world.frame(kDt);
        if (holder->localScale() != glm::vec3(1)) ++movedFrames;
    }
    EXPECT_GT(movedFrames, 200);
    EXPECT_EQ(done, 0);
    tweens->kill(*holder);
    // A plain kill leaves the scale wherever the shake had it; the check is that it stays there,
    // not that it returns to 1.
    const glm::vec3 left = holder->localScale();
    frames(30);
    EXPECT_EQ(holder->localScale(), left);
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, TheSameSeedShakesTheSameWay) {
    auto run = [&](uint32_t seed) {
        // Seed and scale are both reset because the run before has used up random numbers and its
        // kill leaves the scale displaced. This also makes the order in which the two runs of one
        // comparison are evaluated irrelevant.
        tweens->seed(seed);
        holder->setLocalScale({1, 1, 1});
        tweens->shakeScale(*holder, 1, 0.5f, 10);
        std::vector<glm::vec3> path;
        for (int i = 0; i < 30; ++i) {
            world.frame(kDt);
            path.push_back(holder->localScale());
        }
        tweens->kill(*holder);
        return path;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

} // namespace
} // namespace fl
