#include "Probe.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace fl::test {
namespace {

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        registerProbe();
        Probe::journal = &journal;
        Log::setQuiet(true);
        Log::clear();
    }
    // The pointer is static and would outlive the fixture's vector, so it is cleared before the
    // members are destroyed. Hooks that run after this point record nothing.
    void TearDown() override { Probe::journal = nullptr; }

    // The object's active flag is set before the Probe is added, and the enabled flag after it.
    // Inside a replaceScene callback the hooks wait until the build ends, so they already see the
    // final id and flags.
    Probe& make(const std::string& id, SceneObject* parent = nullptr, bool active = true,
                bool enabled = true) {
        SceneObject& o = world.createObject(id, parent);
        o.setActive(active);
        Probe& p = o.add<Probe>();
        p.id = id;
        p.setEnabled(enabled);
        return p;
    }
    // The journal so far, without fixed steps (their count depends on the frame's delta).
    std::vector<std::string> take() {
        auto j = std::exchange(journal, {});
        std::erase_if(j, [](const std::string& s) { return s.ends_with(".fixed"); });
        return j;
    }

    std::vector<std::string> journal;
    World world;
};

using V = std::vector<std::string>;

TEST_F(Lifecycle, SceneBuildWakesObjectsInOrderThenStartsBeforeFirstFrame) {
    // The exact list shows each object woken completely before the next: a is created and enabled
    // before b is created. onStart is not part of waking; it comes with the first frame.
    world.replaceScene("test", [&] {
        make("a");
        make("b", nullptr, true, false); // disabled: created, not enabled
        make("c", nullptr, false);       // inactive: nothing yet
    });
    EXPECT_EQ(take(), (V{"a.create", "a.enabled", "b.create"}));
    world.frame(1 / 60.f);
    EXPECT_EQ(take(), (V{"a.start", "a.frame", "a.late"}));
}

// Runs `fn` in its onFrame (never registered, so it has no class record).
class FrameHook : public Behaviour {
  public:
    std::function<void()> fn;
    void onFrame() override { fn(); }
};
// Its hooks come from a class between it and Behaviour.
class ProbeHeir : public Probe {};

// A pass keeps to the behaviours live when it begins until a hook changes that; from then on it
// meets every later one as it stands when reached, as a walk over all of them would.
TEST_F(Lifecycle, APassMeetsWhatAnEarlierHookSwitchedOnOrOffLaterInTheList) {
    ClassRegistry::instance().add<ProbeHeir, Probe>("ProbeHeir");
    FrameHook* hook = nullptr;
    Probe *b = nullptr, *c = nullptr, *d = nullptr;
    world.replaceScene("test", [&] {
        hook = &world.createObject("switcher").add<FrameHook>();
        b = &make("b");
        c = &make("c");
        d = &make("d");
        SceneObject& e = world.createObject("e");
        auto& heir = e.add<ProbeHeir>();
        heir.id = "e";
    });
    hook->fn = [] {};
    world.frame(1 / 60.f);
    c->object().setActive(false);
    d->setEnabled(false);
    world.frame(1 / 60.f);
    take();
    world.frame(1 / 60.f);
    EXPECT_EQ(take(), (V{"b.frame", "e.frame", "b.late", "e.late"}));

    hook->fn = [&] {
        c->object().setActive(true);
        d->setEnabled(true);
        b->setEnabled(false);
    };
    world.frame(1 / 60.f);
    EXPECT_EQ(take(), (V{"c.enabled", "d.enabled", "b.disabled", "c.frame", "d.frame", "e.frame",
                         "c.late", "d.late", "e.late"}));
    hook->fn = [&] { c->object().setActive(false); };
    world.frame(1 / 60.f);
    EXPECT_EQ(take(), (V{"c.disabled", "d.frame", "e.frame", "d.late", "e.late"}));
}

TEST_F(Lifecycle, DisabledBehaviourStartsWhenFirstEnabled) {
    Probe* b = nullptr;
    world.replaceScene("test", [&] { b = &make("b", nullptr, true, false); });
    world.frame(1 / 60.f);
    take();
    // onCreate already ran for the disabled behaviour when the scene was built, so enabling it
    // reports just "enabled". Its onStart still waits for the next frame.
    b->setEnabled(true);
    EXPECT_EQ(take(), (V{"b.enabled"}));
    world.frame(1 / 60.f);
    EXPECT_EQ(take(), (V{"b.start", "b.frame", "b.late"}));
}

TEST_F(Lifecycle, ActivatingMidFrameCreatesAtOnceAndStartsBeforeItsFirstFrame) {
    struct Activator : Behaviour {
        SceneObject* target = nullptr;
        void onFrame() override {
            if (target) target->setActive(true);
            // Cleared so that the activation happens in one frame only; the second frame then
            // shows late running by itself.
            target = nullptr;
        }
    };
    Probe* late = nullptr;
    world.replaceScene("test", [&] {
        auto& o = world.createObject("activator");
        late = &make("late", nullptr, false);
        o.add<Activator>().target = &late->object();
    });
    world.frame(1 / 60.f);
    // The object woken in the middle of this frame gets neither onStart nor onFrame in it. Both
    // come in the following frame, in that order.
    EXPECT_EQ(take(), (V{"late.create", "late.enabled"}));
    world.frame(1 / 60.f);
    EXPECT_EQ(take(), (V{"late.start", "late.frame", "late.late"}));
}

TEST_F(Lifecycle, InstantiatedTemplateWakesAtOnceWithOwnCopies) {
    SceneObject* tmpl = nullptr;
    world.replaceScene("test", [&] {
        tmpl = &world.createTemplate("tmpl");
        tmpl->add<Probe>().id = "copy";
    });
    EXPECT_TRUE(take().empty()); // a template never wakes
    EXPECT_EQ(world.find("tmpl"), nullptr);
    // No scene is being built here, so the copy wakes inside the call. The journal entry reads
    // "copy.create", which means the id had been copied before onCreate ran.
    SceneObject& copy = world.instantiate(*tmpl, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(take(), (V{"copy.create", "copy.enabled"}));
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_EQ(copy.position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(copy.get<Probe>().id, "copy"); // fields copied through the schema
    world.frame(1 / 60.f);
    EXPECT_EQ(take(), (V{"copy.start", "copy.frame", "copy.late"}));
}

TEST_F(Lifecycle, DeactivationStopsHooksAndChildrenFollowParent) {
    Probe* parent = nullptr;
    Probe* child = nullptr;
    world.replaceScene("test", [&] {
        parent = &make("p");
        child = &make("c", &parent->object());
    });
    world.frame(1 / 60.f);
    take();
    parent->object().setActive(false);
    EXPECT_EQ(take(), (V{"p.disabled", "c.disabled"}));
    // The parent's state changes what activeInHierarchy() gives for the child but leaves the
    // child's own flag alone. That is why activating the parent is enough to bring the child back.
    EXPECT_FALSE(child->object().activeInHierarchy());
    EXPECT_TRUE(child->object().activeSelf());
    world.frame(1 / 60.f);
    EXPECT_TRUE(take().empty());
    parent->object().setActive(true);
    EXPECT_EQ(take(), (V{"p.enabled", "c.enabled"})); // created once only
}

TEST_F(Lifecycle, DestroyIsDeferredToEndOfFrameAndHarmlessTwice) {
    Probe* a = nullptr;
    world.replaceScene("test", [&] { a = &make("a"); });
    world.frame(1 / 60.f);
    take();
    Ref<SceneObject> ref(a->object());
    world.destroy(a->object());
    world.destroy(a->object());
    EXPECT_TRUE(ref.alive());
    world.frame(1 / 60.f); // it still takes part in the frame, then goes at its end
    // The two destroy calls lead to one "destroyed" entry, and no "disabled" entry comes before
    // it.
    EXPECT_EQ(take(), (V{"a.frame", "a.late", "a.destroyed"}));
    EXPECT_FALSE(ref.alive());
    world.frame(1 / 60.f);
    EXPECT_TRUE(take().empty());
}

TEST_F(Lifecycle, ReplaceSceneKeepsPersistentObjects) {
    Probe* keep = nullptr;
    world.replaceScene("one", [&] {
        keep = &make("keep");
        keep->object().setPersistent(true);
        make("gone");
    });
    world.frame(1 / 60.f);
    take();
    Ref<Probe> keepRef(keep);
    world.replaceScene("two", [&] { make("new"); });
    // The old scene's objects are gone before the new ones are created. The persistent object adds
    // nothing to the list: it is neither destroyed nor woken a second time.
    EXPECT_EQ(take(), (V{"gone.destroyed", "new.create", "new.enabled"}));
    EXPECT_TRUE(keepRef.alive());
    EXPECT_EQ(world.sceneName(), "two");
}

TEST_F(Lifecycle, GuardLogsNamedErrorAndGoesOn) {
    Probe* bad = nullptr;
    world.replaceScene("test", [&] {
        bad = &make("bad");
        make("good");
    });
    // Set after the build, so create, enabled and start are unaffected. Probe notes the hook
    // before it throws, which is why a failing onFrame still leaves "bad.frame" in the journal.
    bad->throwIn = 2;
    world.frame(1 / 60.f);
    EXPECT_TRUE(Log::contains("error: Probe.onFrame: boom"));
    V j = take();
    // good was created after bad, so its entry shows that the error did not end the walk over the
    // remaining behaviours.
    EXPECT_NE(std::find(j.begin(), j.end(), "good.frame"), j.end());
    world.frame(1 / 60.f); // and again the next frame: nothing is switched off
    j = take();
    EXPECT_NE(std::find(j.begin(), j.end(), "bad.frame"), j.end());
}

TEST_F(Lifecycle, FindByTagSeesActiveObjectsOnly) {
    world.replaceScene("test", [&] {
        auto& a = world.createObject("inactive");
        a.setTag("Level");
        a.setActive(false);
        world.createObject("active").setTag("Level");
    });
    ASSERT_NE(world.findWithTag("Level"), nullptr);
    EXPECT_EQ(world.findWithTag("Level")->name(), "active");
    EXPECT_EQ(world.findAllWithTag("Level").size(), 1u);
    std::string walked;
    world.forEachWithTag("Level", [&](SceneObject& o) { walked += o.name(); });
    EXPECT_EQ(walked, "active");
}

// A repeated look-up by type answers for the world as it stands after each kind of change.
TEST_F(Lifecycle, FindComponentsFollowsEveryChangeBetweenLookUps) {
    SceneObject& a = world.createObject("a");
    SceneObject& b = world.createObject("b");
    SceneObject& tpl = world.createTemplate("template");
    auto names = [&](bool includeInactive) {
        std::string out;
        for (Probe* p : world.findComponents<Probe>(includeInactive)) out += p->object().name();
        return out;
    };
    // The walk without a copy sees the same list.
    auto walked = [&](bool includeInactive) {
        std::string out;
        for (Probe* p : world.eachComponent<Probe>(includeInactive)) out += p->object().name();
        return out;
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
        const char* active;
        const char* all; // inactive ones too
    } cases[] = {
        {"nothing yet", [] {}, "", ""},
        {"a probe added to a", [&] { a.add<Probe>(); }, "a", "a"},
        {"a second one on a", [&] { a.add<Probe>(); }, "aa", "aa"},
        {"one on b", [&] { b.add<Probe>(); }, "aab", "aab"},
        {"b switched off", [&] { b.setActive(false); }, "aa", "aab"},
        {"a new object with one", [&] { world.createObject("c").add<Probe>(); }, "aac", "aabc"},
        {"b on again", [&] { b.setActive(true); }, "aabc", "aabc"},
        {"a moved under the template", [&] { a.setParent(&tpl); }, "bc", "bc"},
        {"b destroyed", [&] { world.destroy(b), world.frame(1 / 60.f); }, "c", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        EXPECT_EQ(names(false), c.active);
        EXPECT_EQ(names(true), c.all);
        EXPECT_EQ(walked(false), c.active);
        EXPECT_EQ(walked(true), c.all);
    }
}

// A walk without a copy that changes the scene and looks the type up again inside is stopped
// with an engine error, not left reading a list that was filled again; one that only changes the
// scene walks on over the list as it was.
TEST_F(Lifecycle, AWalkOverTheCachedListStopsWhenTheListIsFilledAgain) {
    world.createObject("a").add<Probe>();
    world.createObject("b").add<Probe>();
    std::string walked;
    for (Probe* p : world.eachComponent<Probe>()) {
        walked += p->object().name();
        world.createObject("made while walking").add<Probe>();
    }
    EXPECT_EQ(walked, "ab");
    walked.clear();
    auto walk = [&] {
        for (Probe* p : world.eachComponent<Probe>()) {
            walked += p->object().name();
            world.createObject("c").add<Probe>();
            (void)world.findComponents<Probe>();
        }
    };
    EXPECT_THROW(walk(), EngineError);
    EXPECT_EQ(walked, "a");
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
    struct Case {
        float scale;
        int frames;
        // Steps are 0.02 s of scaled time. 60 frames of 1/60 s at scale 0.5 make 0.5 s, hence 25
        // steps; 30 frames at scale 2 make 1 s, hence 50.
        int expectedSteps;
    } cases[] = {{1.0f, 60, 50}, {0.5f, 60, 25}, {0.0f, 60, 0}, {2.0f, 30, 50}};
    for (auto c : cases) {
        World w;
        auto& o = w.createObject("p");
        auto& p = o.add<Probe>();
        p.id = "p";
        w.frame(0); // start
        take();
        w.setTimeScale(c.scale);
        for (int i = 0; i < c.frames; ++i) w.frame(1 / 60.f);
        // take() would drop the ".fixed" entries, so the journal is emptied directly here.
        V j = std::exchange(journal, {});
        EXPECT_EQ(std::count(j.begin(), j.end(), "p.fixed"), c.expectedSteps)
            << "scale " << c.scale;
    }
}

TEST_F(Lifecycle, TimeIsScaledClampedAndUnscaled) {
    world.setTimeScale(0.5f);
    world.frame(0.1f);
    EXPECT_FLOAT_EQ(world.time().deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 0.1f);
    world.frame(2.0f); // a stall is clamped to a third of a second before scaling
    EXPECT_FLOAT_EQ(world.time().deltaTime, 0.5f / 3.0f);
    EXPECT_NEAR(world.time().time, 0.05 + 0.5 / 3.0, 1e-6);
    // The unscaled total is 0.1 + 2.0, so the clamp applies to scaled time alone.
    EXPECT_NEAR(world.time().unscaledTime, 2.1, 1e-6);
}

// Inside a fixed step the delta is the step's, whatever the frame's and the time scale; the
// frame's is back for onFrame.
TEST_F(Lifecycle, FixedStepHooksSeeTheStepsDelta) {
    struct Reader : Behaviour {
        std::vector<float> fixed, frame;
        void onFixedStep() override { fixed.push_back(time().deltaTime); }
        void onFrame() override { frame.push_back(time().deltaTime); }
    };
    struct Case {
        float scale, realDelta;
    } cases[] = {{1, 1 / 60.f}, {3, 1 / 60.f}, {0.5f, 1 / 60.f}, {1, 0.1f}, {2, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", frame " << c.realDelta);
        World w;
        Reader& r = w.createObject("r").add<Reader>();
        w.frame(0);
        w.setTimeScale(c.scale);
        for (int i = 0; i < 10; ++i) w.frame(c.realDelta);
        ASSERT_FALSE(r.fixed.empty());
        for (float d : r.fixed) EXPECT_FLOAT_EQ(d, Time::kFixedStep);
        const float frameDelta = std::min(c.realDelta, Time::kMaxDelta) * c.scale;
        EXPECT_FLOAT_EQ(r.frame.back(), frameDelta);
        EXPECT_FLOAT_EQ(w.time().deltaTime, frameDelta);
    }
}

class Unregistered {};

// The two commonest look-ups that fail say the class as the scene files write it.
TEST_F(Lifecycle, LookUpErrorsNameTheClassNotItsMangledName) {
    SceneObject& o = world.createObject("truck");
    struct Case {
        const char* name;
        std::function<void()> lookUp;
        const char* message;
    } cases[] = {
        {"component", [&] { o.get<Probe>(); }, "object \"truck\" has no Probe component"},
        {"platform layer", [&] { world.get<Unregistered>(); }, "no Unregistered in this world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.lookUp();
            ADD_FAILURE() << "no error";
        } catch (const EngineError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Which calls run hooks before they return, and what a new behaviour's onCreate can see of the
// fields its creator sets (Behaviour.h says the same).
TEST_F(Lifecycle, HooksRunInsideTheCallsThatBringABehaviourToLife) {
    struct Case {
        const char* how;
        std::function<void(World&)> make;
        V inCall;           // the journal once the call returned
        const char* idSeen; // the id onCreate saw
    } cases[] = {
        {"add<T> on an active object",
         [](World& w) { w.createObject("o").add<Probe>().id = "p"; },
         {".create", ".enabled"},
         ""},
        {"add<T> on an inactive object, then activated",
         [](World& w) {
             SceneObject& o = w.createObject("o");
             o.setActive(false);
             o.add<Probe>().id = "p";
             o.setActive(true);
         },
         {"p.create", "p.enabled"},
         "p"},
        {"add<T> inside a batch",
         [](World& w) {
             w.beginBatch();
             w.createObject("o").add<Probe>().id = "p";
             w.endBatch();
         },
         {"p.create", "p.enabled"},
         "p"},
        {"instantiate of a template",
         [](World& w) {
             SceneObject& t = w.createTemplate("t");
             t.add<Probe>().id = "p";
             w.instantiate(t).get<Probe>().id = "changed after";
         },
         {"p.create", "p.enabled"},
         "p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        World w;
        journal.clear();
        c.make(w);
        EXPECT_EQ(take(), c.inCall);
        bool seen = false;
        for (auto& o : w.objects())
            if (Probe* p = o->isTemplate() ? nullptr : o->find<Probe>()) {
                EXPECT_EQ(p->idAtCreate, c.idSeen);
                seen = true;
            }
        EXPECT_TRUE(seen);
    }
}

} // namespace
} // namespace fl::test
