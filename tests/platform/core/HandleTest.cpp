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
    EXPECT_THROW(l[2], EngineError);
    EXPECT_THROW(l.at(-1), EngineError);
}

TEST(Handles, MissingChildOrComponentIsAnEngineError) {
    World world;
    auto& o = world.createObject("o");
    EXPECT_THROW(o.child(0), EngineError);
    EXPECT_THROW(o.get<Probe>(), EngineError);
}

} // namespace
} // namespace fl::test
