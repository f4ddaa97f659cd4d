/*
 * Puts small presentation scripts on objects of a test world and checks what they change: label
 * texts, image fill and alpha, which objects are active, poses and texture offsets. The scripts
 * get their input from fields the test sets, from the preference store and from the world's clock.
 * Fields are therefore filled in before the frame or the enabling that reads them. Timed effects
 * are mostly checked just before and just after the moment they are due, so both an early and a
 * late change fail.
 */
#include "game/presentation/ArrowFollowTarget.h"
#include "game/presentation/AxisRotator.h"
#include "game/presentation/CameraTypes.h"
#include "game/presentation/CurrencyManager.h"
#include "game/presentation/FadeIn.h"
#include "game/presentation/FadeOut.h"
#include "game/presentation/IntrectableOff.h"
#include "game/presentation/NeonFinish.h"
#include "game/presentation/ObjectOff.h"
#include "game/presentation/Typing.h"
#include "game/presentation/UiTextAnimatorScript.h"
#include "game/presentation/doomoffset.h"
#include "game/presentation/helifanrotate.h"
#include "game/presentation/imageonoff.h"
#include "game/presentation/jeeplightscript.h"
#include "game/presentation/jeeponenabled.h"
#include "game/presentation/myfade.h"
#include "game/presentation/skyboxrotate.h"
#include "game/presentation/specbaranimator.h"
#include "game/presentation/trucklightsonoff.h"
#include "game/presentation/water.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/ErrorLines.h"
#include "tests/support/FrameTime.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fl {
namespace {

using test::kDt;

// A world with the interface, tweens, a preference store and the render settings, stepped at
// 60 frames a second.
class Presentation : public ::testing::Test {
  protected:
    Presentation() {
        registerCameraTypes();
        Log::setQuiet(true);
        Log::clear();
        // The world gets plain pointers to the store and the settings; the fixture keeps owning
        // both.
        world.provide<PrefStore>(prefs.get());
        world.provide<RenderSettings>(&render);
        world.add(std::make_unique<UiSystem>(world));
        world.add(std::make_unique<Tweens>());
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    // Frames until at least `t` seconds of game time have passed.
    void until(double t) {
        while (world.time().time < t - 1e-6) world.frame(kDt);
    }
    double now() const { return world.time().time; }

    // Declared above world along with render, so that both are destroyed after it and outlive the
    // components that use them.
    std::unique_ptr<PrefStore> prefs = PrefStore::inMemory();
    RenderSettings render;
    World world;
};

// Every text the label shows, one entry per change, with the frame it appeared in.
struct Texts {
    std::vector<std::string> texts;
    std::vector<uint64_t> frames;
    void watch(const Label& l, uint64_t frame) {
        // Compares with the last entry only, so a text that comes back later is recorded again.
        if (texts.empty() || texts.back() != l.text) {
            texts.push_back(l.text);
            this->frames.push_back(frame);
        }
    }
};

TEST_F(Presentation, TypewriterShowsTwelveTextsEachWay) {
    SceneObject& o = world.createObject("Text");
    Label& label = o.add<Label>();
    label.text = "authored";
    Typing& t = o.add<Typing>();
    frames(1);
    t.startSequence("TypeIn");
    Texts in;
    // The delay ends at 2 s and the twelve texts take about 0.2 s more, so 3 s leaves room to
    // spare.
    while (now() < 3) {
        frames(1);
        in.watch(label, world.time().frameCount);
    }
    // The authored text until 2 s, then "" and one more character a frame.
    ASSERT_EQ(in.texts.size(), 13u);
    EXPECT_EQ(in.texts[0], "authored");
    const std::string msg = "Hello World";
    // Entry 1 is the empty text (n = 0) and entry 12 the whole message (n = 11).
    for (size_t n = 0; n <= msg.size(); ++n) {
        EXPECT_EQ(in.texts[n + 1], msg.substr(0, n));
        // The empty text is left out because the two-second delay lies before it; from the first
        // letter on, each text must come exactly one frame after the last.
        if (n > 0) {
            EXPECT_EQ(in.frames[n + 1], in.frames[n] + 1);
        }
    }
    // The sequence has to end by itself, or it would write to the label alongside the next one.
    EXPECT_EQ(world.scheduler().runningSequences(), 0u);

    t.startSequence("TypeOff");
    Texts off;
    for (int i = 0; i < 20; ++i) {
        // Recorded before the frame, unlike above, to catch the text that is there as soon as the
        // sequence starts.
        off.watch(label, world.time().frameCount);
        frames(1);
    }
    ASSERT_EQ(off.texts.size(), 12u); // the whole message first, the empty text last
    // Entry k has lost k letters: 11 - 0 leaves the whole message, 11 - 11 nothing.
    for (size_t k = 0; k < off.texts.size(); ++k) EXPECT_EQ(off.texts[k], msg.substr(0, 11 - k));

    // Typer replaces the message and the delay; a letter of two bytes is one step.
    t.Typer("Zü", 0);
    Texts typed;
    for (int i = 0; i < 6; ++i) {
        frames(1);
        // The frame number is not checked here, so 0 will do.
        typed.watch(label, 0);
    }
    // Cutting by bytes would show half of the second letter as an extra text between "Z" and "Zü".
    EXPECT_EQ(typed.texts, (std::vector<std::string>{"", "Z", "Zü"}));
}

TEST_F(Presentation, ClearTextEmptiesTheLabelAfterSevenSecondsAndEnds) {
    SceneObject& o = world.createObject("Text");
    Label& label = o.add<Label>();
    label.text = "Reach the fire station";
    o.add<Typing>().startSequence("clearText");
    // Three frames before the seven seconds are up, and the next check three frames after.
    until(6.95);
    EXPECT_EQ(label.text, "Reach the fire station");
    until(7.05);
    EXPECT_EQ(label.text, "");
    frames(2);
    EXPECT_EQ(world.scheduler().runningSequences(), 0u);
    EXPECT_FALSE(Log::contains("error:"));
}

TEST_F(Presentation, RevealReplaysTheAuthoredTextFromEmptyOnEveryEnabling) {
    struct Case {
        const char* authored;
        int steps; // frames of 0.03 s steps until it is whole
    };
    // The empty text is the edge case: there is no first letter to show, and substr(0, 1) of it is
    // empty as well.
    for (const Case c : {Case{"", 0}, Case{"Go!", 3}}) {
        SCOPED_TRACE(c.authored);
        SceneObject& o = world.createObject("Story");
        Label& label = o.add<Label>();
        label.text = c.authored;
        o.add<UiTextAnimatorScript>();
        // The second round shows that the authored text was remembered. Had the script read the
        // label again on enabling, it could have picked up an already emptied one.
        for (int round = 0; round < 2; ++round) {
            // Emptied, and the first letter is there at once: a sequence's first step runs
            // when it starts.
            EXPECT_EQ(label.text, std::string(c.authored).substr(0, 1));
            const double start = now();
            // For "Go!" this waits 3 * 0.03 + 0.05 = 0.14 s. The spare 0.05 s is needed because a
            // step can only end on a frame, so 0.03 s may take two frames, or 0.033 s.
            until(start + 0.03 * c.steps + 0.05);
            EXPECT_EQ(label.text, c.authored);
            o.setActive(false);
            o.setActive(true); // empty again, and typing once more
        }
        EXPECT_EQ(label.text, std::string(c.authored).substr(0, 1));
        world.destroy(o);
        frames(1);
    }
}

TEST_F(Presentation, FadesChangeOnlyTheDrawnAlpha) {
    SceneObject& pic = world.createObject("Splash Image");
    Image& img = pic.add<Image>();
    // Off at first, so that the check after one frame proves the fade switches the image on.
    pic.setActive(false);
    SceneObject& holder = world.createObject("Fader");
    FadeIn& in = holder.add<FadeIn>();
    in.splashImage = img;
    in.time = 0.5f;
    frames(1);
    EXPECT_TRUE(pic.activeSelf());
    until(0.5);
    EXPECT_NEAR(img.renderAlpha(), 1, 1e-5);
    until(2.1);
    // The half-second fade is under way at 2.1 s and over by 2.6 s.
    EXPECT_LT(img.renderAlpha(), 1);
    until(2.6);
    EXPECT_NEAR(img.renderAlpha(), 0, 1e-5);
    EXPECT_TRUE(pic.activeSelf()); // fade in keeps the image on
    // The authored colour stays as it was; only the separate render alpha has moved.
    EXPECT_EQ(img.color.a, 1);

    // Fade out with no time hides the image at the next frame.
    img.setRenderAlpha(1);
    FadeOut& out = holder.add<FadeOut>();
    out.splashImage = img;
    out.time = 0;
    frames(1);
    EXPECT_TRUE(pic.activeSelf());
    frames(1);
    EXPECT_FALSE(pic.activeSelf());
}

TEST_F(Presentation, BarFillsForItsOwnLengthAndCountsUntilHalfASecondAfter) {
    struct Case {
        float fill;
        const char* shown;
        double stopsAt; // seconds after enabling
    };
    // A fill of 0.75 takes 0.75 s and the counting stops 0.5 s later, at 1.25. With a fill of 0
    // only the half second is left, and the text still has two digits.
    for (const Case c : {Case{0.75f, "75", 1.25}, Case{0, "00", 0.5}}) {
        SCOPED_TRACE(c.fill);
        SceneObject& text = world.createObject("Percent");
        Label& label = text.add<Label>();
        SceneObject& o = world.createObject("Bar");
        // Kept off while the components are added and their fields set, so that the enabling below
        // starts with all of them in place.
        o.setActive(false);
        Image& bar = o.add<Image>();
        // Full beforehand, to show that enabling empties the bar at once, before a frame runs.
        bar.fillAmount = 1;
        auto& b = o.add<specbaranimator>();
        b.fillAmount = c.fill;
        b.percentage = label;
        const double start = now();
        o.setActive(true);
        EXPECT_EQ(bar.fillAmount, 0);
        frames(1);
        // With a target of 0 there is nothing between empty and full to check.
        if (c.fill > 0) {
            EXPECT_GT(bar.fillAmount, 0);
            EXPECT_LT(bar.fillAmount, c.fill);
        }
        until(start + c.fill);
        EXPECT_FLOAT_EQ(bar.fillAmount, c.fill);
        EXPECT_EQ(label.text, c.shown);
        // 0.02 s is just over one frame, so the end of the counting is pinned to within about a
        // frame on either side.
        until(start + c.stopsAt - 0.02);
        EXPECT_TRUE(b.updatePercentage);
        until(start + c.stopsAt + 0.02);
        EXPECT_FALSE(b.updatePercentage);
        // A marker text: if the script still wrote the percentage, it would be overwritten in the
        // next two frames.
        label.text = "kept";
        frames(2);
        EXPECT_EQ(label.text, "kept"); // no longer written
        world.destroy(o);
        world.destroy(text);
        frames(1);
    }
}

TEST_F(Presentation, MyfadeEmptiesTheFillOnEachEnabling) {
    SceneObject& o = world.createObject("Bar");
    Image& img = o.add<Image>();
    o.add<myfade>();
    // No frame has run yet: adding the script to an active object already counts as an enabling.
    EXPECT_EQ(img.fillAmount, 0);
    img.setFillAmount(0.6f);
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(img.fillAmount, 0);
}

TEST_F(Presentation, LightChaserSwitchesOneMoreOnThenAllOff) {
    std::vector<SceneObject*> lights;
    List<Ref<SceneObject>> refs;
    for (int i = 0; i < 3; ++i) {
        SceneObject& l = world.createObject("Neon " + std::to_string(i));
        l.setActive(false);
        lights.push_back(&l);
        refs.push_back(l);
    }
    SceneObject& o = world.createObject("Chaser");
    auto& chaser = o.add<NeonFinish>();
    chaser.neonObject = refs;
    auto onCount = [&] {
        int n = 0;
        for (auto* l : lights) n += l->activeSelf();
        return n;
    };
    struct Step {
        double at;
        int on;
    };
    // At 0.5, 0.65, 0.8 one more comes on; 0.95 all off; again from 1.1.
    const Step steps[] = {{0.49, 0}, {0.51, 1}, {0.66, 2}, {0.81, 3},
                          {0.96, 0}, {1.11, 1}, {1.26, 2}};
    for (const Step& s : steps) {
        until(s.at);
        EXPECT_EQ(onCount(), s.on) << "at " << s.at;
    }
    // The count alone does not tell which lights are on; the row has to fill from its first one.
    EXPECT_TRUE(lights[0]->activeSelf() && lights[1]->activeSelf());

    // An empty row switches nothing and every step starts over.
    SceneObject& e = world.createObject("Empty Chaser");
    auto& empty = e.add<NeonFinish>();
    // An index outside the empty row, which must be set back to 0 without touching the list.
    empty.i = 5;
    until(now() + 1);
    EXPECT_EQ(empty.i, 0);
    EXPECT_FALSE(test::loggedError());
}

TEST_F(Presentation, ShortLivedObjectGoesAfterThreeSeconds) {
    SceneObject& o = world.createObject("Effect");
    o.add<ObjectOff>();
    // The Ref can be asked whether the object still exists; the plain reference must not be used
    // once it is destroyed.
    Ref<SceneObject> ref(o);
    until(2.95);
    EXPECT_TRUE(ref.alive());
    until(3.05);
    EXPECT_FALSE(ref.alive());
}

TEST_F(Presentation, RotatorsAndScrollers) {
    SceneObject& rot = world.createObject("Rotator");
    auto& a = rot.add<AxisRotator>();
    a.Axis = {0, 90, 0};
    a.smooth = 2;
    SceneObject& fan = world.createObject("Fan");
    fan.add<helifanrotate>();
    SceneObject& sky = world.createObject("Sky");
    sky.add<skyboxrotate>();
    SceneObject& dome = world.createObject("Dome");
    dome.add<MeshRenderer>();
    auto& d = dome.add<doomoffset>();
    SceneObject& lake = world.createObject("Lake");
    auto& lakeRenderer = lake.add<MeshRenderer>();
    lake.add<water>();
    frames(1);
    // The script has picked up its own renderer's material by the first frame, the very same one
    // and not a copy.
    EXPECT_EQ(d.waterMaterial, &dome.get<MeshRenderer>().material());

    // Three frames in all with the one above, hence 30 degrees.
    frames(2);
    // The rotor turns 10 degrees a frame about its own x axis, whatever the frame's length.
    EXPECT_NEAR(fan.localEulerAngles().x, 30, 1e-3);
    until(0.5);
    // 90 degrees a second times 2, for half a second.
    EXPECT_NEAR(rot.localEulerAngles().y, 90, 0.5);
    // A long run, so that small errors in each frame would add up and show. The sky turns one
    // degree a second.
    until(90);
    EXPECT_NEAR(render.sky.getFloat("_Rotation"), 90, 0.02);
    // Read from the clock again, because the wait ends on a frame and may run slightly past 90.
    const float t = static_cast<float>(now());
    // About 45 after 90 s: the offset keeps growing and is not wrapped into 0 to 1.
    EXPECT_NEAR(dome.get<MeshRenderer>().textureOffset.x, t * 0.5f, 1e-3);
    EXPECT_EQ(dome.get<MeshRenderer>().textureOffset.y, 0);
    EXPECT_EQ(lakeRenderer.textureOffset.x, 0);
    EXPECT_NEAR(lakeRenderer.textureOffset.y, t, 1e-3);
}

TEST_F(Presentation, ScrollerWithoutARendererLogsOnce) {
    SceneObject& o = world.createObject("Bare");
    o.add<water>();
    frames(10);
    int errors = 0;
    // rfind with position 0 matches only at the start of a line, so the word elsewhere in a
    // message does not count.
    for (const auto& l : Log::lines()) errors += l.rfind("error:", 0) == 0;
    // Ten frames but one line: after the first failure the script must not report again every
    // frame.
    EXPECT_EQ(errors, 1);
}

TEST_F(Presentation, BlinkersAlternateEveryThreeTenths) {
    SceneObject& img = world.createObject("Blink Image");
    // Both scripts switch their own object off, so their timers have to go on while it is inactive
    // or it would never come back.
    img.add<imageonoff>();
    SceneObject& truck = world.createObject("Truck Light");
    truck.add<trucklightsonoff>();
    struct Phase {
        double at;
        bool image, truck;
    };
    // The switches fall at 0.3, 0.6 and 0.9 s, and the two objects are always in opposite states.
    const Phase phases[] = {{0.02, true, false}, {0.28, true, false}, {0.32, false, true},
                            {0.58, false, true}, {0.62, true, false}, {0.92, false, true}};
    for (const Phase& p : phases) {
        until(p.at);
        EXPECT_EQ(img.activeSelf(), p.image) << "at " << p.at;
        EXPECT_EQ(truck.activeSelf(), p.truck) << "at " << p.at;
    }
}

TEST_F(Presentation, PreferenceDrivenSwitches) {
    struct Case {
        int value;
        bool set;
        bool buttonInteractable;
        bool lightsOn;
    };
    // Only 1 locks the button; only 0 (or no key) switches the night lights off.
    const Case cases[] = {{0, false, true, false}, {1, true, false, true}, {2, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // One value goes into both keys: the button reads the first, the lights the second.
        if (c.set) {
            prefs->setInt("Vehicle3", c.value);
            prefs->setInt("DayNight", c.value);
        }
        SceneObject& b = world.createObject("Locked Button");
        Button& button = b.add<Button>();
        b.add<IntrectableOff>().prefname = "Vehicle3";
        SceneObject& l = world.createObject("Jeep Lights");
        l.add<jeeplightscript>();
        frames(1);
        EXPECT_EQ(button.interactable, c.buttonInteractable);
        EXPECT_EQ(l.activeSelf(), c.lightsOn);
        world.destroy(b);
        world.destroy(l);
        frames(1);
    }
}

TEST_F(Presentation, ReEnabledObjectReturnsToWhereItWasCreated) {
    SceneObject& o = world.createObject("Jeep");
    o.setPosition({1, 2, 3});
    // The place is remembered as the script is added, so the object must already stand where it is
    // to return to.
    o.add<jeeponenabled>();
    o.setPosition({9, 9, 9});
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(o.position(), glm::vec3(1, 2, 3));
}

TEST_F(Presentation, ArrowRidesAboveThePlayerAndAimsAFrameLate) {
    SceneObject& goal = world.createObject("Finish Point");
    goal.setPosition({0, 0, 100});
    SceneObject& arrow = world.createObject("Arrow");
    auto& a = arrow.add<ArrowFollowTarget>();
    a.Target = goal;
    // Set on adding, before any frame.
    EXPECT_EQ(ArrowFollowTarget::Instance.tryGet(), &a);
    frames(2); // no player yet: it stays, aimed at the goal, and nothing is logged
    EXPECT_EQ(arrow.position(), glm::vec3(0));
    EXPECT_NEAR(glm::dot(arrow.forward(), glm::vec3(0, 0, 1)), 1, 1e-5);

    SceneObject& player = world.createObject("Vehicle");
    player.setTag("Player");
    player.setPosition({100, 0, 0});
    // The arrow aims first and moves afterwards. In the other order it would already point back
    // toward the goal in this frame.
    frames(1);
    EXPECT_EQ(arrow.position(), glm::vec3(100, 1.5f, 0));
    // Aimed from where it was before the move: still straight along +z.
    EXPECT_NEAR(glm::dot(arrow.forward(), glm::vec3(0, 0, 1)), 1, 1e-5);
    frames(1);
    // The goal (0, 0, 100) less the arrow's new place (100, 1.5, 0).
    const glm::vec3 want = glm::normalize(glm::vec3(-100, -1.5f, 100));
    EXPECT_NEAR(glm::dot(arrow.forward(), want), 1, 1e-5);
    EXPECT_FALSE(test::loggedError());
}

TEST_F(Presentation, CoinCounterShowsAndChangesTheTotal) {
    prefs->setInt("TotalEarning", 250);
    SceneObject& o = world.createObject("Coins");
    Label& text = o.add<Label>();
    auto& m = o.add<CurrencyManager>();
    m.CurrencyText = text;
    SceneObject& second = world.createObject("Second Coins");
    Label& secondText = second.add<Label>();
    second.add<CurrencyManager>().CurrencyText = secondText;
    Ref<SceneObject> secondRef(second);
    frames(1);
    // The second counter takes its whole object with it, not just the component.
    EXPECT_FALSE(secondRef.alive()); // only the first counter lives
    EXPECT_EQ(CurrencyManager::Instance.tryGet(), &m);
    EXPECT_EQ(text.text, "250");
    struct Step {
        int amount;
        int total;
    };
    // 250 + 50 = 300, then 300 - 450 = -150: the total may go below zero and is not held at 0.
    for (const Step s : {Step{50, 300}, Step{-450, -150}}) {
        m.UpdateCurrencyAmount(s.amount);
        // Store and label are both up to date when the call returns, without a frame in between.
        EXPECT_EQ(prefs->getInt("TotalEarning"), s.total);
        EXPECT_EQ(text.text, std::to_string(s.total));
    }
}

} // namespace
} // namespace fl
