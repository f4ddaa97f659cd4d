/*
 * Checks levels at three stages: a route text planned into points, a level file read into layouts,
 * and the shipped levels built into a physics world. The first compares planLevel() with sums done
 * by hand, the second wants the thrown error's message to point at the fault, and the third casts
 * rays and inspects the built objects. Order matters in the last: the level is built under a
 * switched-off root, switched on, and synced into physics before a ray is cast.
 */
#include "game/mission/LevelBuilder.h"
#include "game/mission/LevelData.h"
#include "game/mission/LevelRoute.h"
#include "platform/core/EngineError.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/traffic/TrafficPath.h"
#include "tests/support/ErrorLines.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

namespace fl {
namespace {

// Length is measured on the flat, so a climb does not add to it; heading is in degrees, positive
// to the right.
struct RouteCase {
    const char* route;
    float length; // metres; < 0: refused
    float endHeading;
    float endHeight;
};

TEST(LevelPlan, RoutePiecesAddUp) {
    // A turn is angle/radius: R90/20 is a quarter of a circle of radius 20, 2 x pi x 20 / 4 = 10
    // pi metres. In the fifth row both 45 degree turns of radius 40 are also 10 pi long and cancel
    // in heading, and ^-2 leaves the end 2 m lower.
    const RouteCase cases[] = {
        {"S100", 100, 0, 0},
        {"S100^6", 100, 0, 6},
        {"R90/20", 10 * 3.14159265f, 90, 0},
        {"L90/20 S50", 10 * 3.14159265f + 50, -90, 0},
        {"S40 R45/40^-2 L45/40", 40 + 10 * 3.14159265f * 2, 0, -2},
        {"", -1, 0, 0},
        {"X100", -1, 0, 0},
        {"S-5", -1, 0, 0},
        {"R90", -1, 0, 0},
        {"R90/0", -1, 0, 0},
        {"S100^up", -1, 0, 0},
        {"S10x", -1, 0, 0},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.route);
        LevelLayout layout;
        layout.route = c.route;
        if (c.length < 0) {
            EXPECT_THROW(planLevel(layout), EngineError);
            continue;
        }
        const LevelPlan plan = planLevel(layout);
        EXPECT_NEAR(plan.length(), c.length, 0.01f);
        const glm::vec3 f = plan.forward.back();
        // atan2(x, z) measures from +z towards +x, so a right turn of 90 degrees ends facing +x.
        EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), c.endHeading, 0.01f);
        EXPECT_NEAR(plan.centre.back().y, c.endHeight, 1e-3f);
        // Samples a few metres apart, and the road's length is the walked distance.
        float walked = 0;
        for (size_t i = 1; i < plan.centre.size(); ++i) {
            const glm::vec3 d = plan.centre[i] - plan.centre[i - 1];
            // Height is left out, so S100^6 still walks 100 m. Straight steps cut the curves
            // slightly, hence a looser tolerance than for plan.length().
            walked += std::sqrt(d.x * d.x + d.z * d.z);
            EXPECT_LE(plan.along[i] - plan.along[i - 1], 4.0001f);
        }
        EXPECT_NEAR(walked, c.length, 0.05f);
    }
}

TEST(LevelFile, AFaultNamesTheLevel) {
    test::TempDir tmp("levels");
    // The last two rows fail in other ways: one level lacks its start, and one file is cut off
    // before a level can be read, so the message is only asked to name the file.
    const struct {
        const char* json;
        const char* says;
    } cases[] = {
        {R"({"levels": [{"name": "A", "start": [0,0,0], "route": "S100 Q3"}]})",
         "levels[0] (A): route piece \"Q3\""},
        {R"({"levels": [{"name": "B", "start": [0,0,0], "route": "S100",
             "drops": [[0, 50, "up", 4]]}]})",
         "levels[0] (B): drops[0][2]: a drop's side"},
        {R"({"levels": [{"name": "C", "route": "S100"}]})", "levels[0] (C)"},
        {R"({"levels": [)", "levels.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the file is loaded.
        std::ofstream(tmp / "levels.json") << c.json;
        try {
            loadLevelFile(tmp / "levels.json");
            ADD_FAILURE() << "accepted";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// Every shipped level, built alone and switched on.
TEST(ShippedLevels, EachIsADriveFromItsStartToItsFinish) {
    registerPhysicsTypes();
    Log::setQuiet(true);
    const auto specs = loadLevelFile(std::filesystem::path(FL_TEST_ASSETS) / "levels/levels.json");
    ASSERT_EQ(specs.size(), 20u);
    for (size_t i = 0; i < specs.size(); ++i) {
        const LevelLayout& layout = specs[i];
        SCOPED_TRACE(layout.name);
        World w;
        auto& physics = w.add(std::make_unique<PhysicsWorld>(w));
        SceneObject& root = w.createObject("Level");
        root.setActive(false);
        LevelBuilder::build(root, layout, static_cast<int>(i));
        root.setActive(true);
        physics.sync();
        ASSERT_GE(root.childCount(), 2);
        const SceneObject& start = root.child(0);
        const SceneObject& finish = root.child(1);
        const LevelRoute* route = root.findInChildren<LevelRoute>();
        ASSERT_NE(route, nullptr);
        // Long enough to take 40 s or more, and no longer than 150 s allows.
        EXPECT_GT(route->length(), 700);
        EXPECT_LT(route->length(), 1500);
        EXPECT_LT(glm::length(route->waypoints.at(0) - start.position()), 5);
        EXPECT_LT(glm::length(route->waypoints.back() - finish.position()), 0.01f);
        // The road is under the whole route, up to the finish place at its very end.
        for (size_t k = 0; k + 1 < route->waypoints.size(); k += 5) {
            const glm::vec3 p = route->waypoints.at(static_cast<long long>(k));
            // Starting 3 m up and 6 m long, the ray also reaches 3 m below the waypoint; the first
            // thing hit has to be the road, not land lying over it.
            auto hit = physics.raycast(p + glm::vec3(0, 3, 0), {0, -1, 0}, 6);
            ASSERT_TRUE(hit.has_value()) << "no ground at waypoint " << k;
            EXPECT_EQ(hit->object->name(), "Road") << "at waypoint " << k;
        }
        // Water and drops have their wrecking volumes, and only they do, besides the one under
        // the edge of the land; everything built is drawn.
        int volumes = 0, outOfBounds = 0;
        for (const SceneObject* c : root.children()) {
            if (c->name() == "Road" || c->name() == "Rails" || c->name() == "Land") {
                const MeshRenderer* shown = c->find<MeshRenderer>();
                ASSERT_NE(shown, nullptr) << c->name();
                ASSERT_NE(shown->generated, nullptr) << c->name();
                EXPECT_GT(shown->generated->indices.size(), 0u) << c->name();
                EXPECT_EQ(shown->generated->indices.size() % 3, 0u) << c->name();
            }
            // Left before the tag is looked at, so this volume isn't counted as water or a drop.
            if (c->name() == "Out of Bounds") {
                ++outOfBounds;
                continue;
            }
            if (c->compareTag("Ground")) {
                ++volumes;
                ASSERT_NE(c->find<BoxCollider>(), nullptr);
                EXPECT_TRUE(c->find<BoxCollider>()->isTrigger);
            }
        }
        // Holds both ways: a level with stretches needs a volume, and one without must have none.
        EXPECT_EQ(volumes > 0, !layout.stretches.empty());
        EXPECT_EQ(outOfBounds, 1);
        // The traffic has the road.
        const SceneObject* road = root.findChild("Road");
        ASSERT_NE(road, nullptr);
        ASSERT_NE(road->find<TrafficPath>(), nullptr);
        EXPECT_GT(road->find<TrafficPath>()->length(), 700);
        EXPECT_FALSE(test::loggedError());
    }
}

} // namespace
} // namespace fl
