/*
 * Compares the ten vehicles of two scene files, the garage and the mission. Each file is parsed to
 * JSON and indexed by object id; a component is then found by its type and its fields are
 * compared. Ids are built from the number n, so vehicle3 of both scenes goes with details3speed of
 * the garage.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace fl {
namespace {

nlohmann::json readScene(const char* file) {
    std::ifstream in(std::filesystem::path(FL_TEST_ASSETS) / "scenes" / file);
    return nlohmann::json::parse(in);
}

std::map<std::string, nlohmann::json> byId(const nlohmann::json& scene) {
    std::map<std::string, nlohmann::json> out;
    // If two objects share an id, the later one replaces the earlier.
    for (const auto& o : scene.at("objects")) out[o.at("id").get<std::string>()] = o;
    return out;
}

// The result points into `o`, so it is valid only while that JSON lives unchanged.
const nlohmann::json* component(const nlohmann::json& o, const std::string& type) {
    if (!o.contains("components")) return nullptr;
    for (const auto& c : o.at("components"))
        if (c.at("type") == type) return &c;
    return nullptr;
}

// The garage shows the vehicle the player then drives: the same name and top speed.
TEST(VehicleTable, GarageAndMissionShowTheSameVehicles) {
    auto garage = byId(readScene("garage.json"));
    auto mission = byId(readScene("game_play.json"));
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const std::string id = "vehicle" + std::to_string(n);
        ASSERT_TRUE(garage.count(id));
        ASSERT_TRUE(mission.count(id));
        const std::string name = garage[id].at("name");
        EXPECT_EQ(mission[id].at("name"), "Vehicle " + std::to_string(n) + " " + name);
        // For an unknown id operator[] inserts a null JSON value; component() then returns null
        // and the next assertion stops the test.
        const nlohmann::json* speed =
            component(garage["details" + std::to_string(n) + "speed"], "Label");
        ASSERT_NE(speed, nullptr);
        const nlohmann::json* drive = component(mission[id], "VehicleController");
        ASSERT_NE(drive, nullptr);
        const int vmax = drive->at("fields").at("maxSpeed");
        EXPECT_EQ(speed->at("fields").at("text"), "Top speed  " + std::to_string(vmax) + " km/h");
        // Every template carries the helpers of the mission.
        for (const char* helper : {"vehicleanglecheck", "vehiclehitcheck", "HandleTyreGrip",
                                   "vehiclesoundmanager", "MeshRenderer"})
            EXPECT_NE(component(mission[id], helper), nullptr) << helper;
    }
}

} // namespace
} // namespace fl
