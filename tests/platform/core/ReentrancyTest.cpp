// The engine's re-entrant paths: a hook (or a sequence step, or posted work) that creates,
// destroys, switches scenes or starts sequences while the engine is walking its own lists. First
// the paths one row each, then the phase table as a matrix of every entry point by every change
// (platform/core/README.md). Each must hold under AddressSanitizer.
#include "platform/core/MainThread.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/PlayerInput.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace fl::test {
namespace {

// Shared by all actors and rows, so SetUp empties it before each test.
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
    // Held as Refs because an object may be destroyed between being queued and being reported.
    struct Pair {
        Ref<SceneObject> self, other;
        bool zone;
    };
    std::vector<Pair> next;
    void fixedStep(World& w, float) override {
        // The queue is moved out before the walk. A hook called from the loop may push new pairs
        // into next; they wait for the following step instead of growing the vector being walked.
        auto now = std::exchange(next, {});
        for (auto& p : now)
            if (p.self.alive() && p.other.alive())
                p.zone ? w.dispatchZoneEntered(*p.self, *p.other)
                       : w.dispatchContact(*p.self, *p.other);
    }
};

// One world with its fake contact source, new for each row. The world owns the subsystem, and
// contacts is a plain pointer to it for queueing pairs.
struct Rig {
    World world;
    FakeContacts* contacts = nullptr;
    Rig() { contacts = &world.add(std::make_unique<FakeContacts>()); }
    // The id is set after the component is added. Outside a scene build this still comes before
    // onStart, so entries from "start" onwards carry the right id.
    Actor& make(const std::string& id, SceneObject* parent = nullptr) {
        Actor& a = world.createObject(id, parent).add<Actor>();
        a.id = id;
        return a;
    }
    // Matches whole entries, so "a.leaf" does not count "a.leaf done".
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }
    bool has(const std::string& entry) const { return count(entry) > 0; }
};

using V = std::vector<std::string>;

struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::function<void(Rig&)> run;
};

// Found by GoogleTest through the argument's namespace, so a failure prints the row's name instead
// of the bytes of the struct.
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
         // Set after the first frame, so both actors have started by the time the pause arrives.
         // Nothing is checked about whether b still hears it, only that b is destroyed later.
         a->pauseDo = [&](Actor& self, bool paused) {
             if (!paused) return;
             r.world.destroy(b->object());
             r.make("c");
             self.startSequence("wait", self.Wait());
         };
         b->pauseDo = [](Actor& self, bool) { self.note("b saw the pause"); };
         r.world.dispatchAppPause(true);
         r.world.dispatchAppPause(false);
         // Ten frames make about 0.167 s, enough for the 0.1 s wait to end and for c to start.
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
    // A hook asks for a scene that chooses among parts and then changes the key the choice is
    // made by; a hook of the chosen part changes it again and asks for the scene once more, in
    // the background, and last to a part that is refused: each switch builds the choice the key
    // makes at that switch, and the refused one leaves the scene as it stands.
    {"ChoiceKeyChangedAfterAHookAsksForTheScene",
     [](Rig& r) {
         TempDir assets("choice");
         std::filesystem::create_directories(assets / "scenes" / "parts");
         auto write = [&](const std::string& file, const std::string& text) {
             std::ofstream(assets / "scenes" / file) << text;
         };
         write("play.json", R"({"scene": "Play", "chosenBy": "Level", "choices": [
             {"part": "parts/a.json", "root": "a"}, {"part": "parts/b.json", "root": "b"},
             {"part": "parts/bad.json", "root": "bad"}], "objects": []})");
         for (const char* id : {"a", "b"})
             write("parts/" + std::string(id) + ".json",
                   R"({"part": "P", "objects": [{"id": ")" + std::string(id) +
                       R"(", "components": [{"type": "Actor", "fields": {"id": ")" + id +
                       R"("}}]}]})");
         write("parts/bad.json", R"({"part": "P", "objects": [{"id": "bad", "components": [
             {"type": "Nothing"}]}]})");
         auto& scenes = r.world.add(std::make_unique<SceneManager>(assets.path()));
         int level = 1;
         scenes.setChooser([&](std::string_view) { return level; });
         Actor* asker = nullptr;
         r.world.replaceScene("s", [&] { asker = &r.make("asker"); });
         r.world.frame(1 / 60.f);
         int asked = 0; // each hook asks once
         asker->frameDo = [&](Actor&) {
             if (asked++ > 0) return;
             scenes.loadScene("Play");
             level = 2;
         };
         r.world.frame(1 / 60.f);
         r.world.frame(1 / 60.f);
         EXPECT_TRUE(r.has("b.start"));
         EXPECT_FALSE(r.has("a.start"));
         Actor* b = r.world.findComponent<Actor>();
         ASSERT_NE(b, nullptr);
         std::shared_ptr<SceneLoad> again;
         asked = 0;
         b->frameDo = [&](Actor&) {
             if (asked++ > 0) return;
             level = 3;
             again = scenes.loadSceneAsync("Play");
             level = 1;
         };
         for (int i = 0; i < 3; ++i) r.world.frame(1 / 60.f);
         ASSERT_TRUE(again);
         EXPECT_TRUE(again->isDone());
         EXPECT_TRUE(r.has("a.start"));
         Actor* a = r.world.findComponent<Actor>();
         ASSERT_NE(a, nullptr);
         EXPECT_EQ(a->id, "a");
         asked = 0;
         a->frameDo = [&](Actor&) {
             if (asked++ > 0) return;
             scenes.loadScene("Play");
             level = 3;
         };
         for (int i = 0; i < 3; ++i) r.world.frame(1 / 60.f);
         EXPECT_TRUE(Log::contains("cannot load scene \"Play\""));
         EXPECT_EQ(r.world.findComponent<Actor>(), a) << "the scene stays";
         EXPECT_FALSE(r.has("a.destroyed"));
     }},
    {"SequenceStartsSequencesInItsFirstStep",
     [](Rig& r) {
         Actor* a = nullptr;
         r.world.replaceScene("s", [&] { a = &r.make("a"); });
         r.world.frame(1 / 60.f);
         // Fan's first step runs inside this call, and so do the first steps of its 16 leaves; the
         // checks below need no frame in between.
         a->startSequence("Fan");
         EXPECT_TRUE(r.has("a.fanned"));
         EXPECT_EQ(r.count("a.leaf"), 16);
         r.world.frame(1 / 60.f);
         EXPECT_TRUE(r.has("a.fan done"));
         EXPECT_EQ(r.count("a.leaf done"), 16);
         // One frame ends Fan and all the leaves, since each waits just once for the next frame.
         // None may be left in the list.
         EXPECT_EQ(r.world.scheduler().runningSequences(), 0u);
     }},
    // A routine of another behaviour (awaited, or started here) runs for the one that started
    // it, and ends without another step once that other behaviour is gone.
    {"AwaitingAnotherBehavioursSequenceEndsWhenItGoes",
     [](Rig& r) {
         Actor *a = nullptr, *b = nullptr, *c = nullptr;
         r.world.replaceScene("s", [&] {
             a = &r.make("a");
             b = &r.make("b");
             c = &r.make("c");
         });
         r.world.frame(1 / 60.f);
         a->other = Ref<Actor>(b);
         a->startSequence("outer", a->AwaitOther());
         a->startSequence("foreign", c->Wait());
         EXPECT_TRUE(r.has("b.wait0"));
         EXPECT_TRUE(r.has("c.wait0"));
         r.world.destroy(b->object()); // b goes while a waits on its routine
         r.world.destroy(c->object());
         for (int i = 0; i < 12; ++i) r.world.frame(1 / 60.f);
         EXPECT_FALSE(r.has("b.wait1"));
         EXPECT_FALSE(r.has("c.wait1"));
         EXPECT_FALSE(r.has("a.awaited"));
         EXPECT_EQ(r.world.scheduler().runningSequences(), 0u);
         EXPECT_FALSE(Log::contains("error:"));
     }},
    {"ReplaceSceneFromAHookIsRefusedAndThePassGoesOn",
     [](Rig& r) {
         Actor *keep = nullptr, *x = nullptr;
         r.world.replaceScene("s", [&] {
             x = &r.make("x");
             // The fillers put distance between x and keep. x misbehaves early in the pass, and
             // keep and filler7 show that the walk still reaches the end.
             for (int i = 0; i < 8; ++i) r.make("filler" + std::to_string(i));
             keep = &r.make("keep");
             keep->object().setPersistent(true);
         });
         r.world.frame(1 / 60.f);
         journal.clear();
         x->frameDo = [&](Actor&) { r.world.replaceScene("t", [&] { r.make("new"); }); };
         r.world.frame(1 / 60.f);
         // Exactly one entry: the refused switch makes the pass neither skip an object nor visit
         // it twice.
         EXPECT_EQ(r.count("keep.frame"), 1);
         EXPECT_EQ(r.count("filler7.frame"), 1);
         EXPECT_TRUE(Log::contains("ask the SceneManager"));
         // The build callback was never run, and the scene's name is unchanged, so the refusal
         // comes before the switch has any effect.
         EXPECT_EQ(r.world.find("new"), nullptr);
         EXPECT_EQ(r.world.sceneName(), "s");
     }},
    {"CreatingUnderADyingParentIsRefused",
     [](Rig& r) {
         Actor* a = nullptr;
         r.world.replaceScene("s", [&] { a = &r.make("a"); });
         r.world.frame(1 / 60.f);
         // Runs when a is removed at the end of the frame, at which point its object can no longer
         // take children.
         a->destroyedDo = [&](Actor& self) { r.world.createObject("orphan", &self.object()); };
         r.world.destroy(a->object());
         r.world.frame(1 / 60.f);
         EXPECT_TRUE(Log::contains("the parent is being destroyed; create the object under "
                                   "another parent or after the frame"));
         EXPECT_EQ(r.world.find("orphan"), nullptr);
         // find() does not report every object, templates for one, so the list itself is searched
         // too.
         for (auto& o : r.world.objects()) EXPECT_NE(o->name(), "orphan");
     }},
    // Each onDestroyed makes an object and destroys it, whose onDestroyed does the same: the
    // flush stops after its sweeps with an error, and the chain goes on a frame later.
    {"OnDestroyedThatKeepsDestroyingEndsTheFlush",
     [](Rig& r) {
         std::function<void(Actor&)> chain = [&](Actor&) {
             Actor& next = r.make("link");
             next.destroyedDo = chain;
             r.world.destroy(next.object());
         };
         Actor* a = nullptr;
         r.world.replaceScene("s", [&] { a = &r.make("a"); });
         r.world.frame(1 / 60.f);
         a->destroyedDo = chain;
         r.world.destroy(a->object());
         r.world.frame(1 / 60.f);
         EXPECT_TRUE(Log::contains("onDestroyed hooks keep destroying objects"));
         const int first = r.count("link.destroyed");
         EXPECT_GT(first, 1); // more than a frame late's one
         r.world.frame(1 / 60.f);
         EXPECT_GT(r.count("link.destroyed"), first);
         r.world.replaceScene("t", [] {}); // ends it: what a switch's onDestroyed makes goes too
     }},
    {"ObjectsMadeInOnDestroyedDuringASwitchGoToo",
     [](Rig& r) {
         Actor* a = nullptr;
         r.world.replaceScene("one", [&] { a = &r.make("a"); });
         r.world.frame(1 / 60.f);
         // A chain of two: destroying a makes stray, and destroying stray makes stray2. Clearing
         // the old scene once would leave objects behind, so the switch has to go on until none
         // remain.
         a->destroyedDo = [&](Actor&) {
             Actor& s = r.make("stray");
             s.destroyedDo = [&](Actor&) { r.make("stray2"); };
         };
         r.world.replaceScene("two", [&] { r.make("b"); });
         EXPECT_EQ(r.world.find("stray"), nullptr);
         EXPECT_EQ(r.world.find("stray2"), nullptr);
         ASSERT_NE(r.world.find("b"), nullptr);
         // Only b is left, which also rules out a stray that find() would not report.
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
             // The flag belongs to the component, not to its object, so the copy's object is
             // active while its Actor stays disabled.
             off.setEnabled(false);
             r.world.createTemplate("wheel", tpl).add<Actor>().id = "wheel";
             bad = &r.world.createTemplate("bad");
             bad->add<Unlisted>();
         });
         SceneObject& copy = r.world.instantiate(*tpl);
         EXPECT_FALSE(copy.get<Actor>().enabled());
         ASSERT_EQ(copy.childCount(), 1);
         // The child's enabled flag is its own; the disabled Actor on the parent does not affect
         // it.
         EXPECT_TRUE(copy.child(0).get<Actor>().enabled());
         r.world.frame(1 / 60.f);
         EXPECT_FALSE(r.has("off.start"));
         EXPECT_TRUE(r.has("wheel.start"));
         const size_t before = r.world.objects().size();
         // Unlisted has no registry entry to build a copy from. The count taken beforehand shows
         // that the copy's object is removed again when the component is refused.
         EXPECT_THROW(r.world.instantiate(*bad), EngineError);
         EXPECT_EQ(r.world.objects().size(), before); // nothing half-built stays
     }},
    {"PostedWorkThatFailsIsLoggedAndTheBatchGoesOn",
     [](Rig& r) {
         r.world.replaceScene("s", [] {});
         int ran = 0;
         MainThread::post([&] { ++ran; });
         MainThread::post([] { throw EngineError("posted failure"); });
         // Queued behind the failing item. ran reaches 2 only if the batch goes on after the
         // exception.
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
         // 0.1 s holds five fixed steps, so pairs queued in an early step are reported within this
         // same frame.
         r.world.frame(0.1f);
         r.world.frame(1 / 60.f);
         std::vector<std::string> heard;
         for (auto& j : journal)
             if (j.starts_with("new.")) heard.push_back(j);
         ASSERT_GE(heard.size(), 3u);
         // The object was made in the middle of the fixed steps, yet its onStart must come before
         // its first zone or contact hook. Entries after the third do not matter here.
         EXPECT_EQ((V{heard[0], heard[1], heard[2]}),
                   (V{"new.start", "new.zone zone", "new.contact zone"}));
         // FakeContacts reports a pair once only, so a hook that was lost could not be made up for
         // later, and a second entry would mean a double dispatch.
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
         // Queued by hand to set off the chain: the gate hears the car, makes the marker, and the
         // marker's own pair follows.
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
    // The registry, log, journal and posted work are shared by the whole process, so they are
    // prepared again before each row. Actor is registered every time, which the registry has to
    // accept.
    void SetUp() override {
        ClassRegistry::instance().add<Actor>("Actor");
        Log::setQuiet(true);
        Log::clear();
        journal.clear();
        MainThread::runPosted(); // nothing left over from another test
    }
};

TEST_P(Reentrancy, Holds) {
    // Built after SetUp has registered Actor, and destroyed with its world at the end of the row,
    // so no object carries over.
    Rig rig;
    GetParam().run(rig);
}

INSTANTIATE_TEST_SUITE_P(Paths, Reentrancy, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

// --- The matrix: every entry point of game code x every call that changes what exists --------
//
// Each cell runs one change from one hook of "self" (a behaviour on an object under "host"),
// beside "other" (a persistent object) and a persistent template, and checks what the phase
// table promises: done, with its effect in place by the end of that frame, or refused with an
// error that names the class and says what to do instead, with nothing changed. Whatever the
// cell, every behaviour that had onCreate has had onDestroyed once everything is gone.

class Cell : public Behaviour {
  public:
    static inline std::string nextId; // taken by the constructor: onCreate may run inside add<T>
    Cell() : id(nextId) {}
    std::string id;
    std::function<void(Cell&)> createDo, enabledDo, disabledDo, startDo, fixedDo, frameDo, lateDo,
        overlayDo, destroyedDo, opDo, stepDo, pauseDo;
    std::function<void(Cell&, SceneObject&)> zoneDo, contactDo;

    void note(const std::string& what) { journal.push_back(id + "." + what); }
    void onCreate() override {
        note("create");
        run(createDo);
    }
    void onEnabled() override { run(enabledDo); }
    void onDisabled() override { run(disabledDo); }
    void onStart() override {
        note("start");
        run(startDo);
    }
    void onFixedStep() override { run(fixedDo); }
    void onFrame() override { run(frameDo); }
    void onLateFrame() override { run(lateDo); }
    void onOverlay() override { run(overlayDo); }
    void onAppPause(bool) override { run(pauseDo); }
    void onZoneEntered(SceneObject& o) override {
        note("zone " + o.name());
        if (zoneDo) zoneDo(*this, o);
    }
    void onContact(SceneObject& o) override {
        note("contact " + o.name());
        if (contactDo) contactDo(*this, o);
    }
    void onDestroyed() override {
        note("destroyed");
        run(destroyedDo);
    }
    void Act() { run(opDo); }
    Sequence Wait() {
        note("wait0");
        co_await seconds(0.05f);
        note("wait1");
    }
    Sequence ActLater() {
        co_await nextFrame();
        run(stepDo);
    }
    static void describe(Schema<Cell>& s) {
        s.field("id", &Cell::id);
        s.op("Act", &Cell::Act);
    }

  private:
    void run(const std::function<void(Cell&)>& f) {
        if (f) f(*this);
    }
};

// Stands in for the frame's own work: a control clicked at step 1, a scene switch at step 2, a
// platform layer's update at step 6.
struct Stagehand : Subsystem {
    std::function<void()> atInput, atSwitch, atUpdate;
    uint64_t framesEnded = 0;
    void pollInput(World&) override {
        if (auto f = std::exchange(atInput, nullptr)) f();
    }
    void switchScene(World&) override {
        if (auto f = std::exchange(atSwitch, nullptr)) f();
    }
    void update(World&) override {
        if (auto f = std::exchange(atUpdate, nullptr)) f();
    }
    void endFrame(World&) override { ++framesEnded; }
};

struct Stage {
    World world;
    Stagehand* hand = nullptr;
    PhysicsWorld* physics = nullptr;
    Cell *self = nullptr, *host = nullptr, *other = nullptr;
    SceneObject* tpl = nullptr;
    Ref<SceneObject> selfObj, hostObj, otherObj;
    bool acted = false, actedInFrame = false;
    Phase phaseAtAct = Phase::BetweenFrames;
    float deltaAtAct = -1;

    Stage() { hand = &world.add(std::make_unique<Stagehand>()); }
    // A cell on a new object, with its id set before its hooks run.
    Cell& spawn(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject& o = world.createObject(name, parent);
        o.setActive(false);
        Cell::nextId = name;
        Cell& c = o.add<Cell>();
        Cell::nextId.clear();
        o.setActive(true);
        return c;
    }
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }
    bool has(const std::string& entry) const { return count(entry) > 0; }
    SceneObject* named(const std::string& name) const {
        for (auto& o : world.objects())
            if (o->name() == name && !o->isTemplate()) return o.get();
        return nullptr;
    }
    int cellsOn(const Ref<SceneObject>& o) const {
        int n = 0;
        if (SceneObject* p = o.tryGet())
            for (auto& c : p->components())
                if (dynamic_cast<Cell*>(c.get())) ++n;
        return n;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1 / 60.f);
    }
};

struct Entry {
    const char* name;
    // "+" done, "-" refused, one per change in kChanges' order.
    const char* allowed;
    Phase phase; // the world's while the hook runs
    float timeScale = 1;
    // Builds the stage and arms the hook with `act`; the driver then runs frames until it ran.
    std::function<void(Stage&, std::function<void(Cell&)> act)> arm;
};

struct ChangeCase {
    const char* name;
    std::function<void(Stage&, Cell& me)> run;
    // Right after the frame the change was asked in; `done` is the table's promise.
    std::function<void(Stage&, bool done)> check;
    // Some frames later.
    std::function<void(Stage&, bool done)> later = [](Stage&, bool) {};
};

// The common scene: template, other, host and self under it. `wire` sets self's hooks while
// the scene is being built (before its onCreate).
void buildStage(Stage& s, const std::function<void(Stage&)>& wire,
                const std::function<void(Stage&)>& extra = {}) {
    s.world.replaceScene("stage", [&] {
        s.tpl = &s.world.createTemplate("tpl");
        s.tpl->setPersistent(true);
        Cell::nextId = "copy";
        s.tpl->add<Cell>();
        Cell::nextId.clear();
        s.other = &s.spawn("other");
        s.other->object().setPersistent(true);
        s.host = &s.spawn("host");
        s.self = &s.spawn("self", &s.host->object());
        s.selfObj = s.self->object();
        s.hostObj = s.host->object();
        s.otherObj = s.other->object();
        if (extra) extra(s);
        wire(s);
    });
}

const ChangeCase kChanges[] = {
    {"CreateARootObject", [](Stage& s, Cell&) { s.spawn("made"); },
     [](Stage& s, bool) { EXPECT_TRUE(s.has("made.create")); }},
    {"CreateUnderItsOwnObject", [](Stage& s, Cell& me) { s.spawn("made", &me.object()); },
     [](Stage& s, bool done) {
         SceneObject* made = s.named("made");
         if (done) {
             ASSERT_NE(made, nullptr);
             EXPECT_EQ(made->parent(), s.selfObj.tryGet());
         } else {
             EXPECT_EQ(made, nullptr);
             EXPECT_FALSE(s.has("made.create"));
             EXPECT_TRUE(Log::contains("cannot create \"made\" under \"self\": the parent is being "
                                       "destroyed; create the object under another parent"));
         }
     }},
    {"AddToItsOwnObject",
     [](Stage& s, Cell& me) {
         Cell::nextId = "added";
         me.object().add<Cell>();
         Cell::nextId.clear();
         (void)s;
     },
     [](Stage& s, bool done) {
         if (done) {
             EXPECT_EQ(s.cellsOn(s.selfObj), 2);
         } else {
             EXPECT_FALSE(s.has("added.create"));
             EXPECT_TRUE(Log::contains("cannot add Cell to \"self\": the object is being "
                                       "destroyed; add it to another object"));
         }
     }},
    // The host went first in the same flush: its hooks have run.
    {"AddToItsParentObject",
     [](Stage& s, Cell&) {
         Cell::nextId = "added";
         s.hostObj->add<Cell>();
         Cell::nextId.clear();
     },
     [](Stage& s, bool done) {
         if (done) {
             EXPECT_EQ(s.cellsOn(s.hostObj), 2);
         } else {
             EXPECT_FALSE(s.has("added.create"));
             EXPECT_TRUE(Log::contains("cannot add Cell to \"host\": the object is being "
                                       "destroyed"));
         }
     }},
    {"AddToAnotherObject",
     [](Stage& s, Cell&) {
         Cell::nextId = "added";
         s.otherObj->add<Cell>();
         Cell::nextId.clear();
     },
     [](Stage& s, bool) {
         EXPECT_EQ(s.cellsOn(s.otherObj), 2);
         EXPECT_TRUE(s.has("added.create"));
     }},
    {"MoveAnotherUnderItsOwnObject",
     [](Stage& s, Cell& me) { s.otherObj->setParent(&me.object()); },
     [](Stage& s, bool done) {
         if (done) {
             ASSERT_TRUE(s.otherObj.alive());
             EXPECT_EQ(s.otherObj->parent(), s.selfObj.tryGet());
         } else {
             ASSERT_TRUE(s.otherObj.alive());
             EXPECT_EQ(s.otherObj->parent(), nullptr);
             EXPECT_TRUE(Log::contains("cannot move \"other\" under \"self\": the parent is being "
                                       "destroyed; use another parent"));
         }
     }},
    {"InstantiateUnderItsOwnObject",
     [](Stage& s, Cell& me) { s.world.instantiate(*s.tpl, &me.object()); },
     [](Stage& s, bool done) {
         SceneObject* copy = s.named("tpl");
         if (done) {
             ASSERT_NE(copy, nullptr);
             EXPECT_EQ(copy->parent(), s.selfObj.tryGet());
             EXPECT_EQ(s.cellsOn(copy), 1);
         } else {
             EXPECT_EQ(copy, nullptr);
             EXPECT_FALSE(s.has("copy.create"));
             EXPECT_TRUE(Log::contains("cannot create \"tpl\" under \"self\": the parent is being "
                                       "destroyed"));
         }
     }},
    // Gone by the end of the frame it was asked in, onDestroyed once: from onDestroyed too.
    {"DestroyAnotherObject", [](Stage& s, Cell&) { s.world.destroy(*s.otherObj); },
     [](Stage& s, bool) {
         EXPECT_FALSE(s.otherObj.alive());
         EXPECT_EQ(s.count("other.destroyed"), 1);
     }},
    {"DestroyItsOwnObject", [](Stage& s, Cell& me) { s.world.destroy(me.object()); },
     [](Stage& s, bool) {
         EXPECT_FALSE(s.selfObj.alive());
         EXPECT_EQ(s.count("self.destroyed"), 1);
     }},
    {"ReplaceTheScene",
     [](Stage& s, Cell&) {
         s.world.replaceScene("elsewhere", [&] { s.world.createObject("intruder"); });
     },
     [](Stage& s, bool) {
         EXPECT_NE(s.world.sceneName(), "elsewhere");
         EXPECT_EQ(s.named("intruder"), nullptr);
         EXPECT_TRUE(Log::contains("cannot replace the scene with \"elsewhere\""));
         EXPECT_TRUE(Log::contains("ask the SceneManager (loadScene)"));
     }},
    {"StartASequenceOnItself", [](Stage&, Cell& me) { me.startSequence("wait", me.Wait()); },
     [](Stage& s, bool done) {
         EXPECT_EQ(s.has("self.wait0"), done);
         if (!done) {
             EXPECT_TRUE(Log::contains("cannot start sequence \"wait\" of Cell: object \"self\""));
         }
     },
     [](Stage& s, bool done) { EXPECT_EQ(s.has("self.wait1"), done); }},
    {"StartASequenceOnAnother",
     [](Stage& s, Cell&) { s.other->startSequence("wait", s.other->Wait()); },
     [](Stage& s, bool) { EXPECT_TRUE(s.has("other.wait0")); },
     [](Stage& s, bool) { EXPECT_TRUE(s.has("other.wait1")); }},
};
constexpr size_t kChangeCases = sizeof(kChanges) / sizeof(kChanges[0]);

// A body falling into self's trigger volume, or self's body falling onto the ground.
void addZone(Stage& s) {
    s.physics = &s.world.add(std::make_unique<PhysicsWorld>(s.world));
    auto& zone = s.selfObj->add<BoxCollider>();
    zone.size = {2, 2, 2};
    zone.isTrigger = true;
    Cell& mover = s.spawn("mover");
    mover.object().setPosition({0, 1.6f, 0});
    mover.object().add<RigidBody>();
    mover.object().add<BoxCollider>();
}
void addContact(Stage& s) {
    s.physics = &s.world.add(std::make_unique<PhysicsWorld>(s.world));
    Cell& ground = s.spawn("ground");
    ground.object().setPosition({0, -0.5f, 0});
    ground.object().add<BoxCollider>().size = {20, 1, 20};
    s.selfObj->setLocalPosition({0, 0.6f, 0});
    s.selfObj->add<RigidBody>();
    s.selfObj->add<BoxCollider>();
}

// Runs `act` the first time only.
std::function<void(Cell&)> once(Stage& s, std::function<void(Cell&)> act) {
    return [&s, act](Cell& me) {
        if (s.acted) return;
        s.acted = true;
        s.actedInFrame = s.world.time().frameCount != s.hand->framesEnded;
        s.phaseAtAct = s.world.phase();
        s.deltaAtAct = s.world.time().deltaTime;
        act(me);
    };
}

const char* const kHook = "+++++++++-++";      // any hook of a live object, or a layer's update
const char* const kDisabled = "+++++++++--+";  // its object went inactive
const char* const kDestroyed = "+---+--++--+"; // its object is going

std::vector<Entry> entries() {
    std::vector<Entry> e = {
        {"OnCreateAtSceneLoad", kHook, Phase::Building, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) { st.self->createDo = once(st, act); });
         }},
        {"OnEnabledFromOnFrame", kHook, Phase::Frame, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) {
                 st.selfObj->setActive(false);
                 st.self->enabledDo = once(st, act);
                 st.other->frameDo = [&st](Cell&) { st.selfObj->setActive(true); };
             });
         }},
        {"OnDisabledFromOnFrame", kDisabled, Phase::Frame, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) {
                 st.self->disabledDo = once(st, act);
                 st.other->frameDo = [&st](Cell&) { st.selfObj->setActive(false); };
             });
         }},
        {"OnStart", kHook, Phase::Start, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) { st.self->startDo = once(st, act); });
         }},
        {"OnFixedStep", kHook, Phase::FixedStep, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) { st.self->fixedDo = once(st, act); });
         }},
        {"OnFrame", kHook, Phase::Frame, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) { st.self->frameDo = once(st, act); });
         }},
        {"DelayedCall", kHook, Phase::Scheduled, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) {
                 st.self->opDo = once(st, act);
                 st.self->startDo = [](Cell& me) { me.invoke("Act", 0.05f); };
             });
         }},
        {"SequenceStep", kHook, Phase::Scheduled, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) {
                 st.self->stepDo = once(st, act);
                 st.self->startDo = [](Cell& me) { me.startSequence("later", me.ActLater()); };
             });
         }},
        {"PostedWork", kHook, Phase::Scheduled, 1,
         [](Stage& s, auto act) {
             buildStage(s, [](Stage&) {});
             s.frames(1);
             auto run = once(s, act);
             MainThread::post([&s, run] { run(*s.self); });
         }},
        {"OnLateFrame", kHook, Phase::LateFrame, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) { st.self->lateDo = once(st, act); });
         }},
        {"OnOverlay", kHook, Phase::Render, 1,
         [](Stage& s, auto act) {
             s.world.setWindowed(true);
             buildStage(s, [act](Stage& st) { st.self->overlayDo = once(st, act); });
         }},
        {"OnAppPauseBetweenFrames", kHook, Phase::BetweenFrames, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) { st.self->pauseDo = once(st, act); });
             s.frames(1);
             s.world.dispatchAppPause(true);
         }},
        {"ControlClickedAtInput", kHook, Phase::Input, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) { st.self->opDo = once(st, act); });
             s.frames(1);
             s.hand->atInput = [&s] { Binding{Ref<Component>(*s.self), "Act", {}}.fire(); };
         }},
        {"OnDestroyedAtTheEndOfTheFrame", kDestroyed, Phase::Destroying, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) { st.self->destroyedDo = once(st, act); });
             s.frames(1);
             s.world.destroy(*s.hostObj);
         }},
        // No hook: the engine's own code in the middle of the frame, which only the scene
        // manager's step may switch scenes from. Its refusals reach the layer, which logs them.
        {"PlatformLayerUpdate", kHook, Phase::Scheduled, 1,
         [](Stage& s, auto act) {
             buildStage(s, [](Stage&) {});
             s.frames(1);
             auto run = once(s, act);
             s.hand->atUpdate = [&s, run] {
                 try {
                     run(*s.self);
                 } catch (const EngineError& e) {
                     Log::error(std::string("layer: ") + e.what());
                 }
             };
         }},
        // As the scene manager does it, at step 2.
        {"OnDestroyedInASceneSwitch", kDestroyed, Phase::Destroying, 1,
         [](Stage& s, auto act) {
             buildStage(s, [act](Stage& st) { st.self->destroyedDo = once(st, act); });
             s.frames(1);
             s.hand->atSwitch = [&s] { s.world.replaceScene("next", [] {}); };
         }},
    };
    // The trigger and contact hooks through the physics layer's own pair bookkeeping, at time
    // scales that give one fixed step a frame, several, and one every other frame.
    for (float scale : {1.0f, 3.0f, 0.5f}) {
        const char* zone = scale == 1   ? "OnZoneEnteredAtScale1"
                           : scale == 3 ? "OnZoneEnteredAtScale3"
                                        : "OnZoneEnteredAtScaleHalf";
        const char* contact = scale == 1   ? "OnContactAtScale1"
                              : scale == 3 ? "OnContactAtScale3"
                                           : "OnContactAtScaleHalf";
        e.push_back({zone, kHook, Phase::FixedStep, scale, [](Stage& s, auto act) {
                         buildStage(
                             s,
                             [act](Stage& st) {
                                 auto run = once(st, act);
                                 st.self->zoneDo = [run](Cell& me, SceneObject&) { run(me); };
                             },
                             addZone);
                     }});
        e.push_back({contact, kHook, Phase::FixedStep, scale, [](Stage& s, auto act) {
                         buildStage(
                             s,
                             [act](Stage& st) {
                                 auto run = once(st, act);
                                 st.self->contactDo = [run](Cell& me, SceneObject& o) {
                                     if (o.name() == "ground") run(me);
                                 };
                             },
                             addContact);
                     }});
    }
    return e;
}

const std::vector<Entry>& allEntries() {
    static const std::vector<Entry> e = entries();
    return e;
}

class Matrix : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {
  protected:
    void SetUp() override {
        ClassRegistry::instance().add<Cell>("Cell");
        registerPhysicsTypes();
        Log::setQuiet(true);
        Log::clear();
        journal.clear();
        MainThread::runPosted();
    }
};

std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const std::string& l : Log::lines())
        if (l.starts_with("error: ")) out.push_back(l);
    return out;
}

TEST_P(Matrix, KeepsThePhaseTable) {
    const Entry& entry = allEntries()[std::get<0>(GetParam())];
    const ChangeCase& change = kChanges[std::get<1>(GetParam())];
    ASSERT_EQ(std::strlen(entry.allowed), kChangeCases);
    const bool done = entry.allowed[std::get<1>(GetParam())] == '+';

    Stage s;
    s.world.setTimeScale(entry.timeScale);
    entry.arm(s, [&](Cell& me) { change.run(s, me); });
    for (int i = 0; i < 600 && !s.acted; ++i) s.frames(1);
    ASSERT_TRUE(s.acted) << "the hook never ran";
    EXPECT_EQ(phaseName(s.phaseAtAct), std::string(phaseName(entry.phase)));
    if (entry.phase == Phase::FixedStep) {
        EXPECT_FLOAT_EQ(s.deltaAtAct, Time::kFixedStep);
    }
    if (!s.actedInFrame) s.frames(1); // asked between frames: that frame is the next one
    change.check(s, done);
    if (done) {
        EXPECT_EQ(errors(), std::vector<std::string>{});
    } else {
        const auto e = errors();
        ASSERT_EQ(e.size(), 1u) << "a refusal is one error";
        // Named by the hook's class (posted work and the layer have none).
        EXPECT_TRUE(e[0].starts_with("error: Cell.") ||
                    e[0].starts_with("error: engine.posted work: ") ||
                    e[0].starts_with("error: layer: "))
            << e[0];
    }
    s.frames(12);
    change.later(s, done);

    if (s.physics) {
        // Each side of the pair heard of it once, whatever the hook did.
        const bool zone = s.named("mover") != nullptr || s.has("mover.zone self");
        if (zone) {
            EXPECT_EQ(s.count("self.zone mover"), 1);
            EXPECT_EQ(s.count("mover.zone self"), 1);
        } else {
            EXPECT_EQ(s.count("self.contact ground"), 1);
            EXPECT_EQ(s.count("ground.contact self"), 1);
        }
    }
    // Everything goes: every behaviour that had onCreate has onDestroyed, once.
    for (auto& o : s.world.objects())
        if (!o->parent()) s.world.destroy(*o);
    s.frames(1);
    std::map<std::string, int> created, destroyed;
    for (const std::string& j : journal) {
        const auto dot = j.rfind('.');
        if (j.ends_with(".create")) ++created[j.substr(0, dot)];
        if (j.ends_with(".destroyed")) ++destroyed[j.substr(0, dot)];
    }
    EXPECT_EQ(created, destroyed);
}

INSTANTIATE_TEST_SUITE_P(EntryByChange, Matrix,
                         ::testing::Combine(::testing::Range<size_t>(0, allEntries().size()),
                                            ::testing::Range<size_t>(0, kChangeCases)),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& i) {
                             return std::string(allEntries()[std::get<0>(i.param)].name) + "_" +
                                    kChanges[std::get<1>(i.param)].name;
                         });

// A body made inside a trigger volume while the physics layer is dispatching (in the volume's
// onZoneEntered) or stepping (in onFixedStep), through the real pair bookkeeping: it hears of
// the volume once, after its onStart, and the volume of it once, at any time scale.
class MadeInsideAVolume : public ::testing::TestWithParam<std::tuple<float, bool>> {
  protected:
    void SetUp() override {
        ClassRegistry::instance().add<Cell>("Cell");
        registerPhysicsTypes();
        Log::setQuiet(true);
        Log::clear();
        journal.clear();
    }
};

TEST_P(MadeInsideAVolume, HearsOfItOnceAfterItsStart) {
    const auto [scale, fromZone] = GetParam();
    Stage s;
    s.world.setTimeScale(scale);
    s.physics = &s.world.add(std::make_unique<PhysicsWorld>(s.world));
    auto makeMarker = [&s] {
        SceneObject& m = s.world.createObject("marker");
        m.setPosition({1.3f, 0, 0}); // inside the volume, beside the car's fall
        m.setActive(false);
        Cell::nextId = "marker";
        m.add<Cell>();
        Cell::nextId.clear();
        m.add<RigidBody>().isKinematic = true;
        m.add<BoxCollider>();
        m.setActive(true);
    };
    bool made = false;
    s.world.replaceScene("stage", [&] {
        Cell& gate = s.spawn("gate");
        auto& volume = gate.object().add<BoxCollider>();
        volume.size = {4, 4, 4};
        volume.isTrigger = true;
        Cell& car = s.spawn("car");
        car.object().setPosition({0, 2.6f, 0});
        car.object().add<RigidBody>();
        car.object().add<BoxCollider>();
        if (fromZone)
            gate.zoneDo = [&](Cell&, SceneObject& other) {
                if (made || other.name() != "car") return;
                made = true;
                makeMarker();
            };
        else
            gate.fixedDo = [&](Cell&) {
                if (made || car.object().position().y > 2.3f) return;
                made = true;
                makeMarker();
            };
    });
    s.frames(120);
    ASSERT_TRUE(made);
    std::vector<std::string> marker;
    for (const std::string& j : journal)
        if (j.starts_with("marker.")) marker.push_back(j);
    EXPECT_EQ(marker, (V{"marker.create", "marker.start", "marker.zone gate"}));
    EXPECT_EQ(s.count("gate.zone marker"), 1);
    EXPECT_EQ(s.count("gate.zone car"), 1);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(ScalesAndHooks, MadeInsideAVolume,
                         ::testing::Combine(::testing::Values(1.0f, 3.0f, 0.5f), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<float, bool>>& i) {
                             const float scale = std::get<0>(i.param);
                             return std::string(scale == 1   ? "Scale1"
                                                : scale == 3 ? "Scale3"
                                                             : "ScaleHalf") +
                                    (std::get<1>(i.param) ? "_InOnZoneEntered" : "_InOnFixedStep");
                         });

} // namespace
} // namespace fl::test
