#include "platform/vehicle/RouteTraffic.h"
#include "tests/platform/vehicle/VehicleFixture.h"

#include <cmath>

namespace fl::test {
namespace {

// 20 m straight along +Z, a right bend of 25 m radius through 90°, 40 m along +X: a point every
// 2 m, with the distance from the start to each.
struct Route {
    std::vector<glm::vec2> points;
    std::vector<float> along;
    Route() {
        for (int i = 0; i <= 10; ++i) add({0, 2.0f * static_cast<float>(i)});
        for (int i = 1; i <= 20; ++i) {
            const float a = glm::radians(4.5f * static_cast<float>(i));
            add({25 - 25 * std::cos(a), 20 + 25 * std::sin(a)});
        }
        for (int i = 1; i <= 20; ++i) add({25 + 2.0f * static_cast<float>(i), 45});
    }
    void add(glm::vec2 p) {
        along.push_back(points.empty() ? 0 : along.back() + glm::length(p - points.back()));
        points.push_back(p);
    }
    // The point `s` metres along, `side` metres to the right of the route's way there.
    glm::vec2 at(float s, float side) const {
        size_t i = 0;
        while (i + 2 < points.size() && along[i + 1] < s) ++i;
        const glm::vec2 d = glm::normalize(points[i + 1] - points[i]);
        const glm::vec2 p = points[i] + d * (s - along[i]);
        return p + glm::vec2(d.y, -d.x) * side;
    }
    size_t segmentAt(float s) const {
        size_t i = 0;
        while (i + 2 < points.size() && along[i + 1] < s) ++i;
        return i;
    }
};

constexpr float kVehicleHalfWidth = 1.1f, kSedan = 0.9f, kBus = 1.25f;
constexpr float kMargin = RouteTraffic::kMargin;

struct WayCase {
    const char* name;
    float along;     // metres along the route (the vehicle stands at 10)
    float side;      // metres right of the route's line
    float halfWidth; // of the car
    bool inTheWay;
};
void PrintTo(const WayCase& c, std::ostream* os) {
    *os << c.name;
}

class RouteTrafficCases : public VehicleFixture, public ::testing::WithParamInterface<WayCase> {};

TEST_P(RouteTrafficCases, ACarIsInTheWayWhenItsBodyReachesIntoThePathAlongTheRoute) {
    const WayCase c = GetParam();
    const Route route;
    SceneObject& car = world.createObject("Car");
    car.setTag("TrafficCar");
    const glm::vec2 p = route.at(c.along, c.side);
    car.setPosition({p.x, 0, p.y});
    car.add<BoxCollider>().size = {2 * c.halfWidth, 1.5f, 4.4f};
    RouteTraffic traffic;
    const float at = 10;
    const float gap = traffic.gapAhead(world, route.points, route.along, route.segmentAt(at), at,
                                       route.at(at, 0), kVehicleHalfWidth, 45);
    if (c.inTheWay) {
        EXPECT_NEAR(gap, c.along - at, 0.2f);
    } else {
        EXPECT_GT(gap, 1e8f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cars, RouteTrafficCases,
    ::testing::Values(
        WayCase{"InTheLaneOnTheStraight", 18, 0, kSedan, true},
        // 15 m into the bend: 4 m right of the vehicle's nose line, yet in its path.
        WayCase{"InTheLaneInTheBend", 35, 0, kSedan, true},
        // Pulled aside in the bend, where the nose line points: passed.
        WayCase{"AsideInTheBend", 30, -(kVehicleHalfWidth + kSedan + 0.5f), kSedan, false},
        WayCase{"JustInsideTheMargin", 25, kVehicleHalfWidth + kSedan + kMargin - 0.05f, kSedan,
                true},
        WayCase{"BesideOnTheStraightInsideTheMargin", 16,
                -(kVehicleHalfWidth + kSedan + kMargin - 0.05f), kSedan, true},
        WayCase{"JustOutsideTheMargin", 25, kVehicleHalfWidth + kSedan + kMargin + 0.05f, kSedan,
                false},
        WayCase{"AWiderCarReachesIn", 25, kVehicleHalfWidth + kSedan + kMargin + 0.05f, kBus, true},
        WayCase{"InTheOtherLane", 20, -4.5f, kBus, false}, WayCase{"Behind", 6, 0, kSedan, false},
        // Far down the route, where the look-out meets more of its segments.
        WayCase{"DeepInTheBend", 38, 0, kSedan, true},
        WayCase{"AsideDeepInTheBend", 38, kVehicleHalfWidth + kSedan + kMargin + 0.05f, kSedan,
                false},
        WayCase{"JustShortOfTheHorizon", 54, 0, kSedan, true},
        WayCase{"BeyondTheHorizon", 60, 0, kSedan, false}),
    [](const auto& info) { return std::string(info.param.name); });

class RouteTrafficLookup : public VehicleFixture {};

TEST_F(RouteTrafficLookup, TakesTheNearestCarInTheWayAndSkipsInactiveOnes) {
    const Route route;
    auto car = [&](float along, bool active) {
        SceneObject& o = world.createObject("Car");
        o.setTag("TrafficCar");
        const glm::vec2 p = route.at(along, 0);
        o.setPosition({p.x, 0, p.y});
        o.add<BoxCollider>().size = {1.8f, 1.5f, 4.4f};
        o.setActive(active);
        return &o;
    };
    car(40, true);
    SceneObject* hidden = car(20, false);
    car(30, true);
    RouteTraffic traffic;
    EXPECT_NEAR(traffic.gapAhead(world, route.points, route.along, 5, 10, route.at(10, 0),
                                 kVehicleHalfWidth, 45),
                20, 0.2f);
    // A car that appears is seen at the next look-up, a fifth of a second later.
    hidden->setActive(true);
    run(0.25);
    EXPECT_NEAR(traffic.gapAhead(world, route.points, route.along, 5, 10, route.at(10, 0),
                                 kVehicleHalfWidth, 45),
                10, 0.2f);
}

} // namespace
} // namespace fl::test
