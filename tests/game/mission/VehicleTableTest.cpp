/*
 * Reads two scene files as JSON and checks that the garage and the mission agree about each
 * numbered vehicle, without building a world. Both scenes are indexed by object id, so a vehicle
 * and its speed label can be looked up directly and their component lists then searched by type.
 */
#include "tests/support/Json.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace fl {
namespace {

using test::Json;

Json readScene(const char* file) {
    return Json::parseFile(std::filesystem::path(FL_TEST_ASSETS) / "scenes" / file);
}

std::map<std::string, Json> byId(const Json& scene) {
    std::map<std::string, Json> out;
    for (const auto& o : scene.at("objects").elements()) out[o.at("id").get<std::string>()] = o;
    return out;
}

// The component of that class, or null.
Json component(const Json& o, const std::string& type) {
    for (const auto& c : o["components"].elements())
        if (c.at("type") == type) return c;
    // The empty Json counts as null, which is what the callers test with is_null.
    return {};
}

// The garage shows the vehicle the player then drives: the same name and top speed.
TEST(VehicleTable, GarageAndMissionShowTheSameVehicles) {
    auto garage = byId(readScene("garage.json"));
    auto mission = byId(readScene("game_play.json"));
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const std::string id = "vehicle" + std::to_string(n);
        // Checked before the lookups below, because [] on a map would quietly add an empty entry
        // for a missing id.
        ASSERT_TRUE(garage.count(id));
        ASSERT_TRUE(mission.count(id));
        const std::string name = garage[id].at("name").get<std::string>();
        EXPECT_EQ(mission[id].at("name"), "Vehicle " + std::to_string(n) + " " + name);
        const Json speed = component(garage["details" + std::to_string(n) + "speed"], "Label");
        ASSERT_FALSE(speed.is_null());
        const Json drive = component(mission[id], "VehicleController");
        ASSERT_FALSE(drive.is_null());
        const int vmax = drive.at("fields").at("maxSpeed").get<int>();
        // The match is exact, down to the two spaces after "speed": a maxSpeed of 120 must read
        // "Top speed  120 km/h".
        EXPECT_EQ(speed.at("fields").at("text"), "Top speed  " + std::to_string(vmax) + " km/h");
        // Every template carries the helpers of the mission.
        for (const char* helper : {"vehicleanglecheck", "vehiclehitcheck", "HandleTyreGrip",
                                   "vehiclesoundmanager", "MeshRenderer"})
            EXPECT_FALSE(component(mission[id], helper).is_null()) << helper;
    }
}

} // namespace
} // namespace fl
