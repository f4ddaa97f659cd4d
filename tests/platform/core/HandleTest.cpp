#include "Probe.h"

#include <gtest/gtest.h>

namespace fl::test {
namespace {

TEST(Handles, EmptyDeadAndAlive) {
    Log::setQuiet(true);
    World world;
    Ref<SceneObject> empty;
    EXPECT_FALSE(empty.alive());
    EXPECT_THROW(empty.get(), EngineError);

    auto& o = world.createObject("o");
    Ref<SceneObject> ref(o);
    EXPECT_TRUE(ref.alive());
    EXPECT_EQ(&ref.get(), &o);
    world.destroy(o);
    world.frame(1 / 60.f);
    EXPECT_FALSE(ref.alive());
    EXPECT_THROW(ref->name(), EngineError);

    // A new object that takes over the slot is not reached through the old handle.
    auto& n = world.createObject("n");
    EXPECT_FALSE(ref.alive());
    EXPECT_TRUE(Ref<SceneObject>(n).alive());
}

TEST(Handles, ListIndexOutOfRangeIsAnEngineError) {
    List<int> l{1, 2};
    EXPECT_EQ(l[1], 2);
    // Operator [] is bounds-checked too, unlike that of std::vector. The index may be negative,
    // and -1 is refused rather than wrapped to a huge number.
    EXPECT_THROW(l[2], EngineError);
    EXPECT_THROW(l.at(-1), EngineError);
}

TEST(Handles, MissingChildOrComponentIsAnEngineError) {
    World world;
    auto& o = world.createObject("o");
    EXPECT_THROW(o.child(0), EngineError);
    EXPECT_THROW(o.get<Probe>(), EngineError);
}

// Looking a component up by type finds the first of that type or derived from it; a final class
// is matched by its exact type (the fast path), any other one through its derived classes too.
struct Shape : Component {};
struct Circle final : Shape {};
struct Square final : Shape {};
struct Tag final : Component {};
struct Absent final : Component {};

TEST(Handles, FindByTypeTakesTheFirstOfThatKind) {
    World world;
    auto& o = world.createObject("o");
    Tag& tag = o.add<Tag>();
    Square& square = o.add<Square>();
    Circle& circle = o.add<Circle>();
    Square& second = o.add<Square>();
    EXPECT_EQ(o.find<Shape>(), &square); // a base class: its first derived component
    EXPECT_EQ(o.find<Circle>(), &circle);
    EXPECT_EQ(o.find<Square>(), &square);
    EXPECT_EQ(o.find<const Square>(), &square);
    EXPECT_EQ(o.find<Tag>(), &tag);
    EXPECT_EQ(o.find<Component>(), &tag);
    EXPECT_EQ(o.find<Absent>(), nullptr);
    EXPECT_EQ(world.createObject("empty").find<Tag>(), nullptr);
    auto& p = world.createObject("p");
    Circle& other = p.add<Circle>();
    EXPECT_EQ(world.findComponents<Square>(), (std::vector<Square*>{&square, &second}));
    EXPECT_EQ(world.findComponents<Shape>(),
              (std::vector<Shape*>{&square, &circle, &second, &other}));
    EXPECT_EQ(world.findComponents<Absent>(), std::vector<Absent*>{});
}

// A hook that uses an unset scene-set reference: the error line names the field.
class Wired : public Behaviour {
  public:
    Ref<SceneObject> target;
    List<Ref<Probe>> probes;
    int use = 0;
    void onFrame() override {
        if (use == 0) target->name();
        if (use == 1) probes[1]->id.size();
        if (use == 2) Ref<Probe>()->id.size(); // not a field: the class only
    }
    static void describe(Schema<Wired>& s) {
        // The error line takes its field names from this registration.
        s.field("target", &Wired::target).field("probes", &Wired::probes);
    }
};

TEST(Handles, MissingFieldReferenceNamesTheField) {
    ClassRegistry::instance().add<Wired>("Wired");
    Log::setQuiet(true);
    struct Row {
        int use;
        const char* line;
    } rows[] = {
        {0, "error: Wired.onFrame: missing reference: the SceneObject in field \"target\" is not "
            "set or no longer exists"},
        {1, "error: Wired.onFrame: missing reference: the Probe in field \"probes\" is not set or "
            "no longer exists"},
        {2, "error: Wired.onFrame: missing reference: the Probe is not set or no longer exists"},
    };
    for (const Row& r : rows) {
        // Cleared for each row, so a line from an earlier row cannot satisfy this one.
        Log::clear();
        World world;
        Wired& w = world.createObject("w").add<Wired>();
        w.use = r.use;
        // Two unset references make index 1 valid, so row 1 fails on the reference and not on the
        // list's range check.
        w.probes.resize(2);
        // The error raised in the hook does not leave frame(); the test can only see it in the
        // log.
        world.frame(1 / 60.f);
        world.frame(1 / 60.f);
        EXPECT_TRUE(Log::contains(r.line)) << r.line;
    }
}

} // namespace
} // namespace fl::test
