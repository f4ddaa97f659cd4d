// The engine's re-entrant paths: a hook (or a sequence step, or posted work) that creates,
// destroys, switches scenes or starts sequences while the engine is walking its own lists. One
// row per path; each must hold under AddressSanitizer.
#include "platform/core/MainThread.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/PlayerInput.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fl::test {
namespace {

std::vector<std::string> journal;

// A behaviour whose hooks do what the row asks.
class Actor : public Behaviour {
  public:
    std::string id;
    Ref<Actor> other;
    std::function<void(Actor&)> frameDo, fixedDo, destroyedDo;
    std::function<void(Actor&, SceneObject&)> zoneDo;
    std::function<void(Actor&, bool)> pauseDo;
    std::function<void(Actor&)> opDo;

    void note(const std::string& what) { journal.push_back(id + "." + what); }
    void onStart() override { note("start"); }
    void onFrame() override {
        note("frame");
        if (frameDo) frameDo(*this);
    }
    void onFixedStep() override {
        if (fixedDo) fixedDo(*this);
    }
    void onZoneEntered(SceneObject& o) override {
        note("zone " + o.name());
        if (zoneDo) zoneDo(*this, o);
    }
    void onContact(SceneObject& o) override { note("contact " + o.name()); }
    void onAppPause(bool paused) override {
        note(paused ? "paused" : "resumed");
        if (pauseDo) pauseDo(*this, paused);
    }
    void onDestroyed() override {
        note("destroyed");
        if (destroyedDo) destroyedDo(*this);
    }
    // An operation a control can be bound to.
    void Act() {
        note("act");
        if (opDo) opDo(*this);
    }

    Sequence Leaf() {
        note("leaf");
        co_await nextFrame();
        note("leaf done");
    }
    // Its first step starts more sequences than the running list has room for.
    Sequence Fan() {
        for (int i = 0; i < 16; ++i) startSequence("leaf" + std::to_string(i), Leaf());
        note("fanned");
        co_await nextFrame();
        note("fan done");
    }
    Sequence Wait() {
        note("wait0");
        co_await seconds(0.1f);
        note("wait1");
    }
    Sequence AwaitOther() {
        co_await other->Wait();
        note("awaited");
    }
    static void describe(Schema<Actor>& s) {
        s.field("id", &Actor::id);
        s.sequence("Fan", &Actor::Fan);
        s.op("Act", &Actor::Act);
    }
};

class Unlisted : public Behaviour {}; // never registered

// Reports the pairs it is given once each, at the fixed step, as the physics layer does.
struct FakeContacts : Subsystem {
    struct Pair {
        Ref<SceneObject> self, other;
        bool zone;
    };
    std::vector<Pair> next;
    void fixedStep(World& w, float) override {
        auto now = std::exchange(next, {});
        for (auto& p : now)
            if (p.self.alive() && p.other.alive())
                p.zone ? w.dispatchZoneEntered(*p.self, *p.other)
                       : w.dispatchContact(*p.self, *p.other);
    }
};

struct Rig {
    World world;
    FakeContacts* contacts = nullptr;
    Rig() { contacts = &world.add(std::make_unique<FakeContacts>()); }
    Actor& make(const std::string& id, SceneObject* parent = nullptr) {
        Actor& a = world.createObject(id, parent).add<Actor>();
        a.id = id;
        return a;
    }
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }
    bool has(const std::string& entry) const { return count(entry) > 0; }
};

using V = std::vector<std::string>;

struct Case {
    const char* name;
    std::function<void(Rig&)> run;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    // The window reports focus loss between frames: the pause hook destroys, creates and
    // starts a sequence while the world is not inside a frame.
    {"AppPauseBetweenFramesCreatesAndDestroys",
     [](Rig& r) {
         Actor *a = nullptr, *b = nullptr;
         r.world.replaceScene("s", [&] {
             a = &r.make("a");
             b = &r.make("b");
         });
         r.world.frame(1 / 60.f);
         a->pauseDo = [&](Actor& self, bool paused) {
             if (!paused) return;
             r.world.destroy(b->object());
             r.make("c");
             self.startSequence("wait", self.Wait());
         };
         b->pauseDo = [](Actor& self, bool) { self.note("b saw the pause"); };
         r.world.dispatchAppPause(true);
         r.world.dispatchAppPause(false);
         for (int i = 0; i < 10; ++i) r.world.frame(1 / 60.f);
         EXPECT_TRUE(r.has("a.paused"));
         EXPECT_TRUE(r.has("a.resumed"));
         EXPECT_TRUE(r.has("b.destroyed"));
         EXPECT_TRUE(r.has("c.start"));
         EXPECT_TRUE(r.has("a.wait1"));
     }},
    // A replay hands the person's input over before its frame, as the window does: the pause
    // hook destroys an object and starts a sequence in the middle of the handover, and what
    // came before and after it in the handover (a key, a finger) still reaches the frame.
    {"PlayerInputHandedOverBeforeAFramePausesTheAppInTheMiddle",
     [](Rig& r) {
         Input& input = r.world.add(std::make_unique<Input>());
         Actor *a = nullptr, *b = nullptr;
         r.world.replaceScene("s", [&] {
             a = &r.make("a");
             b = &r.make("b");
         });
         r.world.frame(1 / 60.f);
         a->pauseDo = [&](Actor& self, bool paused) {
             if (!paused) return;
             r.world.destroy(b->object());
             r.make("c");
             self.startSequence("wait", self.Wait());
         };
         PlayerInput player(r.world);
         PlayerEvent key, pause, finger, resume;
         key.kind = PlayerEvent::Kind::KeyDown;
         key.key = Key::Up;
         pause.kind = PlayerEvent::Kind::AppPause;
         finger.kind = PlayerEvent::Kind::TouchDown;
         finger.id = 7;
         finger.at = {300, 200};
         resume.kind = PlayerEvent::Kind::AppResume;
         for (const PlayerEvent& e : {key, pause, finger, resume}) EXPECT_TRUE(player.apply(e));
         r.world.frame(1 / 60.f);
         EXPECT_TRUE(input.keyHeld(Key::Up));
         ASSERT_NE(input.findTouch(7), nullptr);
         EXPECT_EQ(input.findTouch(7)->position, glm::vec2(300, 200));
         for (int i = 0; i < 10; ++i) r.world.frame(1 / 60.f);
         EXPECT_TRUE(r.has("a.paused"));
         EXPECT_TRUE(r.has("a.resumed"));
         EXPECT_TRUE(r.has("b.destroyed"));
         EXPECT_TRUE(r.has("c.start"));
         EXPECT_TRUE(r.has("a.wait1"));
     }},
    {"SequenceStartsSequencesInItsFirstStep",
     [](Rig& r) {
         Actor* a = nullptr;
         r.world.replaceScene("s", [&] { a = &r.make("a"); });
         r.world.frame(1 / 60.f);
         a->startSequence("Fan");
         EXPECT_TRUE(r.has("a.fanned"));
         EXPECT_EQ(r.count("a.leaf"), 16);
         r.world.frame(1 / 60.f);
         EXPECT_TRUE(r.has("a.fan done"));
         EXPECT_EQ(r.count("a.leaf done"), 16);
         EXPECT_EQ(r.world.scheduler().runningSequences(), 0u);
     }},
    {"AwaitingAnotherBehavioursSequenceIsRefused",
     [](Rig& r) {
         Actor *a = nullptr, *b = nullptr;
         r.world.replaceScene("s", [&] {
             a = &r.make("a");
             b = &r.make("b");
         });
         r.world.frame(1 / 60.f);
         a->other = Ref<Actor>(b);
         a->startSequence("outer", a->AwaitOther());
         EXPECT_TRUE(Log::contains("cannot await a sequence of Actor on \"b\""));
         r.world.destroy(b->object()); // b goes while a would be waiting on its routine
         for (int i = 0; i < 12; ++i) r.world.frame(1 / 60.f);
         EXPECT_FALSE(r.has("b.wait0"));
         EXPECT_FALSE(r.has("b.wait1"));
         EXPECT_FALSE(r.has("a.awaited"));
         // Started on a behaviour it does not belong to: refused the same way.
         Actor& c = r.make("c");
         EXPECT_THROW(a->startSequence("wrong", c.Wait()), EngineError);
         EXPECT_FALSE(r.has("c.wait0"));
     }},
    {"ReplaceSceneFromAHookIsRefusedAndThePassGoesOn",
     [](Rig& r) {
         Actor *keep = nullptr, *x = nullptr;
         r.world.replaceScene("s", [&] {
             x = &r.make("x");
             for (int i = 0; i < 8; ++i) r.make("filler" + std::to_string(i));
             keep = &r.make("keep");
             keep->object().setPersistent(true);
         });
         r.world.frame(1 / 60.f);
         journal.clear();
         x->frameDo = [&](Actor&) { r.world.replaceScene("t", [&] { r.make("new"); }); };
         r.world.frame(1 / 60.f);
         EXPECT_EQ(r.count("keep.frame"), 1);
         EXPECT_EQ(r.count("filler7.frame"), 1);
         EXPECT_TRUE(Log::contains("ask the SceneManager"));
         EXPECT_EQ(r.world.find("new"), nullptr);
         EXPECT_EQ(r.world.sceneName(), "s");
     }},
    {"CreatingUnderADyingParentIsRefused",
     [](Rig& r) {
         Actor* a = nullptr;
         r.world.replaceScene("s", [&] { a = &r.make("a"); });
         r.world.frame(1 / 60.f);
         a->destroyedDo = [&](Actor& self) { r.world.createObject("orphan", &self.object()); };
         r.world.destroy(a->object());
         r.world.frame(1 / 60.f);
         EXPECT_TRUE(Log::contains("the parent is being destroyed; create the object under "
                                   "another parent or after the frame"));
         EXPECT_EQ(r.world.find("orphan"), nullptr);
         for (auto& o : r.world.objects()) EXPECT_NE(o->name(), "orphan");
     }},
    {"ObjectsMadeInOnDestroyedDuringASwitchGoToo",
     [](Rig& r) {
         Actor* a = nullptr;
         r.world.replaceScene("one", [&] { a = &r.make("a"); });
         r.world.frame(1 / 60.f);
         a->destroyedDo = [&](Actor&) {
             Actor& s = r.make("stray");
             s.destroyedDo = [&](Actor&) { r.make("stray2"); };
         };
         r.world.replaceScene("two", [&] { r.make("b"); });
         EXPECT_EQ(r.world.find("stray"), nullptr);
         EXPECT_EQ(r.world.find("stray2"), nullptr);
         ASSERT_NE(r.world.find("b"), nullptr);
         EXPECT_EQ(r.world.objects().size(), 1u);
         EXPECT_TRUE(r.has("stray.destroyed"));
     }},
    {"InstantiateKeepsDisabledFlagsAndRefusesUnknownComponents",
     [](Rig& r) {
         SceneObject *tpl = nullptr, *bad = nullptr;
         r.world.replaceScene("s", [&] {
             tpl = &r.world.createTemplate("car");
             Actor& off = tpl->add<Actor>();
             off.id = "off";
             off.setEnabled(false);
             r.world.createTemplate("wheel", tpl).add<Actor>().id = "wheel";
             bad = &r.world.createTemplate("bad");
             bad->add<Unlisted>();
         });
         SceneObject& copy = r.world.instantiate(*tpl);
         EXPECT_FALSE(copy.get<Actor>().enabled());
         ASSERT_EQ(copy.childCount(), 1);
         EXPECT_TRUE(copy.child(0).get<Actor>().enabled());
         r.world.frame(1 / 60.f);
         EXPECT_FALSE(r.has("off.start"));
         EXPECT_TRUE(r.has("wheel.start"));
         const size_t before = r.world.objects().size();
         EXPECT_THROW(r.world.instantiate(*bad), EngineError);
         EXPECT_EQ(r.world.objects().size(), before); // nothing half-built stays
     }},
    {"PostedWorkThatFailsIsLoggedAndTheBatchGoesOn",
     [](Rig& r) {
         r.world.replaceScene("s", [] {});
         int ran = 0;
         MainThread::post([&] { ++ran; });
         MainThread::post([] { throw EngineError("posted failure"); });
         MainThread::post([&] { ++ran; });
         r.world.frame(1 / 60.f);
         EXPECT_EQ(ran, 2);
         EXPECT_TRUE(Log::contains("posted failure"));
     }},
    // An advert's callback arrives while the advert holds the world: what it destroys goes at
    // the frame's end as ever; what it creates or starts waits for the hold to end.
    {"PostedWorkInAHeldFrameWaitsForTheHoldToStart",
     [](Rig& r) {
         Actor *a = nullptr, *b = nullptr;
         r.world.replaceScene("s", [&] {
             a = &r.make("a");
             b = &r.make("b");
         });
         bool holding = true;
         r.world.holdWhile([&] { return holding; });
         r.world.frame(1 / 60.f);
         MainThread::post([&] {
             r.world.destroy(b->object());
             r.make("c");
             a->startSequence("wait", a->Wait());
         });
         for (int i = 0; i < 30; ++i) r.world.frame(1 / 60.f);
         EXPECT_TRUE(r.has("b.destroyed"));
         EXPECT_FALSE(r.has("c.start"));
         EXPECT_FALSE(r.has("a.wait1"));
         EXPECT_FALSE(r.has("a.frame"));
         holding = false;
         for (int i = 0; i < 10; ++i) r.world.frame(1 / 60.f);
         EXPECT_TRUE(r.has("c.start"));
         EXPECT_TRUE(r.has("a.wait1"));
     }},
    {"ObjectMadeInsideATriggerDuringAFixedStepHearsItsZone",
     [](Rig& r) {
         Actor* spawner = nullptr;
         SceneObject* zone = nullptr;
         r.world.replaceScene("s", [&] {
             spawner = &r.make("spawner");
             zone = &r.world.createObject("zone");
         });
         r.world.frame(1 / 60.f);
         spawner->fixedDo = [&](Actor& self) {
             self.fixedDo = nullptr;
             Actor& n = r.make("new");
             r.contacts->next.push_back(
                 {Ref<SceneObject>(n.object()), Ref<SceneObject>(*zone), true});
             r.contacts->next.push_back(
                 {Ref<SceneObject>(n.object()), Ref<SceneObject>(*zone), false});
         };
         r.world.frame(0.1f);
         r.world.frame(1 / 60.f);
         std::vector<std::string> heard;
         for (auto& j : journal)
             if (j.starts_with("new.")) heard.push_back(j);
         ASSERT_GE(heard.size(), 3u);
         EXPECT_EQ((V{heard[0], heard[1], heard[2]}),
                   (V{"new.start", "new.zone zone", "new.contact zone"}));
         EXPECT_EQ(r.count("new.zone zone"), 1);
     }},
    // The back key clicks a button from its frame hook; the click destroys the key and the
    // button, makes an object and starts a sequence, and the key stays held.
    {"BackKeyClickDestroysTheKeyAndItsButton",
     [](Rig& r) {
         Input& in = r.world.add(std::make_unique<Input>());
         r.world.add(std::make_unique<UiSystem>(r.world));
         Actor* a = nullptr;
         SceneObject *key = nullptr, *button = nullptr;
         r.world.replaceScene("s", [&] {
             a = &r.make("a");
             button = &r.world.createObject("button");
             Button& b = button->add<Button>();
             b.rect = {0, 0, 100, 100};
             b.onClick = {Binding{Ref<Component>(*a), "Act", {}}};
             key = &r.world.createObject("key");
             key->add<BackKey>().buttons = {Ref<SceneObject>(*button)};
             // A second key lists the same button: it finds it gone.
             r.world.createObject("key2").add<BackKey>().buttons = {Ref<SceneObject>(*button)};
         });
         r.world.frame(1 / 60.f);
         a->opDo = [&](Actor& self) {
             r.world.destroy(*key);
             r.world.destroy(*button);
             r.make("c");
             self.startSequence("wait", self.Wait());
         };
         in.pressKey(Key::Escape);
         for (int i = 0; i < 10; ++i) r.world.frame(1 / 60.f);
         in.releaseKey(Key::Escape);
         r.world.frame(1 / 60.f);
         EXPECT_EQ(r.count("a.act"), 1);
         EXPECT_TRUE(r.has("c.start"));
         EXPECT_TRUE(r.has("a.wait1"));
     }},
    // A fixed step removes other objects (traffic turning off the road, cars cleared by a
    // recovery), again at each step of the frame until they are gone.
    {"DestroyingOthersFromEachFixedStepDestroysThemOnce",
     [](Rig& r) {
         Actor *a = nullptr, *b = nullptr;
         r.world.replaceScene("s", [&] {
             a = &r.make("a");
             b = &r.make("b", nullptr);
             r.make("c", &b->object());
         });
         r.world.frame(1 / 60.f);
         Ref<SceneObject> gone(b->object());
         a->fixedDo = [&](Actor&) {
             if (SceneObject* o = gone.tryGet()) r.world.destroy(*o);
         };
         r.world.frame(0.1f); // five fixed steps
         EXPECT_FALSE(gone.alive());
         EXPECT_EQ(r.count("b.destroyed"), 1);
         EXPECT_EQ(r.count("c.destroyed"), 1);
         const auto framesBefore = r.count("b.frame");
         r.world.frame(1 / 60.f);
         EXPECT_EQ(r.count("b.frame"), framesBefore);
         EXPECT_EQ(r.count("b.destroyed"), 1);
     }},
    {"ObjectMadeInOnZoneEnteredHearsItsOwnZone",
     [](Rig& r) {
         Actor* gate = nullptr;
         SceneObject* car = nullptr;
         r.world.replaceScene("s", [&] {
             gate = &r.make("gate");
             car = &r.world.createObject("car");
         });
         r.world.frame(1 / 60.f);
         gate->zoneDo = [&](Actor& self, SceneObject&) {
             self.zoneDo = nullptr;
             Actor& n = r.make("marker");
             // The next step (in this same frame) reports the marker inside the gate.
             r.contacts->next.push_back(
                 {Ref<SceneObject>(n.object()), Ref<SceneObject>(self.object()), true});
         };
         r.contacts->next.push_back(
             {Ref<SceneObject>(gate->object()), Ref<SceneObject>(*car), true});
         r.world.frame(0.1f); // five fixed steps
         r.world.frame(1 / 60.f);
         EXPECT_EQ(r.count("gate.zone car"), 1);
         EXPECT_EQ(r.count("marker.zone gate"), 1);
     }},
};

class Reentrancy : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        ClassRegistry::instance().add<Actor>("Actor");
        Log::setQuiet(true);
        Log::clear();
        journal.clear();
        MainThread::runPosted(); // nothing left over from another test
    }
};

TEST_P(Reentrancy, Holds) {
    Rig rig;
    GetParam().run(rig);
}

INSTANTIATE_TEST_SUITE_P(Paths, Reentrancy, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

} // namespace
} // namespace fl::test
