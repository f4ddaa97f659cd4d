#include "platform/traffic/TrafficPath.h"
#include "platform/core/World.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>

namespace fl {
namespace {

// Uneven segments, one of no length (a point given twice) and one that climbs.
const std::vector<glm::vec3> kLine = {{0, 0, 0},  {0, 0, 10}, {0, 0, 10},
                                      {5, 1, 15}, {5, 1, 17}, {20, 0, 17}};

struct Frame {
    glm::vec3 centre, heading, right;
    float bend;
    size_t segment;
};

Frame frameAt(const TrafficPath& path, float distance, int direction, size_t hint) {
    Frame f{};
    f.segment = hint;
    path.frame(distance, direction, f.centre, f.heading, f.right, &f.bend,
               hint == TrafficPath::kNoHint ? nullptr : &f.segment);
    return f;
}

bool sameBits(glm::vec3 a, glm::vec3 b) {
    for (int k = 0; k < 3; ++k)
        if (std::bit_cast<uint32_t>(a[k]) != std::bit_cast<uint32_t>(b[k])) return false;
    return true;
}

// The line's point at `distance` along it (clamped), walked out here segment by segment.
glm::vec3 onLine(const std::vector<glm::vec3>& line, float distance) {
    distance = std::max(distance, 0.0f);
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const float len = glm::length(line[i + 1] - line[i]);
        if (distance <= len && len > 0) return line[i] + (line[i + 1] - line[i]) * (distance / len);
        distance -= len;
    }
    return line.back();
}

// A car's last segment is only where the search starts: wherever it starts (the right segment,
// a neighbour, far off, past the end), the frame is the one found without it, to the bit; and
// that frame is the line's, on the segment that holds the distance.
TEST(TrafficPath, AFrameIsTheSameWhereverTheSearchForItsSegmentStarts) {
    World world;
    SceneObject& road = world.createObject("Road");
    auto& path = road.add<TrafficPath>();
    for (const glm::vec3& p : kLine) path.points.push_back(p);
    const std::vector<float>& a = path.along();
    const size_t last = kLine.size() - 2;
    struct Place {
        float distance;
        size_t segment; // the one holding it
    };
    const Place places[] = {
        {-3, 0},           {0, 0},    {5, 0},  {a[1], 2},        {a[1] + 1, 2},       {a[3], 3},
        {a[3] - 0.01f, 2}, {a[4], 4}, {30, 4}, {a.back(), last}, {a.back() + 4, last}};
    for (int direction : {1, -1})
        for (const Place& p : places) {
            const Frame plain = frameAt(path, p.distance, direction, TrafficPath::kNoHint);
            const glm::vec3 expected = onLine(kLine, std::min(p.distance, a.back()));
            EXPECT_LT(glm::length(plain.centre - expected), 1e-4f) << p.distance;
            EXPECT_LT(std::abs(plain.heading.y), 1e-6f);
            EXPECT_NEAR(glm::length(plain.heading), 1, 1e-6f);
            const glm::vec3 way = kLine[p.segment + 1] - kLine[p.segment];
            EXPECT_GT(glm::dot(plain.heading, way) * static_cast<float>(direction), 0)
                << p.distance;
            for (size_t hint : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, last + 3,
                                size_t{1} << 40}) {
                const Frame hinted = frameAt(path, p.distance, direction, hint);
                EXPECT_EQ(hinted.segment, p.segment) << p.distance << " from " << hint;
                EXPECT_TRUE(sameBits(hinted.centre, plain.centre) &&
                            sameBits(hinted.heading, plain.heading) &&
                            sameBits(hinted.right, plain.right) &&
                            std::bit_cast<uint32_t>(hinted.bend) ==
                                std::bit_cast<uint32_t>(plain.bend))
                    << p.distance << " from " << hint;
            }
        }
}

// The lane point and the frame agree: the lane lies `laneOffset` to the right of the centre
// line, on either way, on the climbing segment too.
TEST(TrafficPath, TheLaneLiesToTheRightOfTheLineEitherWay) {
    World world;
    SceneObject& road = world.createObject("Road");
    auto& path = road.add<TrafficPath>();
    for (const glm::vec3& p : kLine) path.points.push_back(p);
    path.laneOffset = 2;
    for (float distance : {4.0f, 12.0f, 18.0f, 25.0f})
        for (int direction : {1, -1}) {
            glm::vec3 lane, heading;
            path.sample(distance, direction, lane, heading);
            const Frame f = frameAt(path, distance, direction, TrafficPath::kNoHint);
            EXPECT_LT(glm::length(lane - (f.centre + f.right * path.laneOffset)), 1e-4f);
            EXPECT_NEAR(glm::dot(f.right, f.heading), 0, 1e-6f);
            // Right of the way: +X for a way along +Z, the way turned a quarter about +Y.
            EXPECT_NEAR(glm::cross(f.heading, f.right).y, 1, 1e-5f) << distance;
        }
}

// Up +Z for 100 m, a half turn of 5 m radius, back down at x = 10: a point every 2 m (or so).
std::vector<glm::vec3> hairpin(size_t& backFrom) {
    std::vector<glm::vec3> line;
    for (int z = 0; z <= 100; z += 2) line.push_back({0, 0, static_cast<float>(z)});
    for (int k = 1; k < 8; ++k) {
        const float a = glm::radians(180.0f * static_cast<float>(k) / 8);
        line.push_back({5 - 5 * std::cos(a), 0, 100 + 5 * std::sin(a)});
    }
    backFrom = line.size();
    for (int z = 100; z >= 0; z -= 2) line.push_back({10, 0, static_cast<float>(z)});
    return line;
}

// The nearest place on a long line that comes back beside itself: on the leg the point is
// beside, however far along the line that leg is; a point as near to both legs takes the first.
TEST(TrafficPath, TheNearestPlaceIsOnTheLegBesideThePoint) {
    World world;
    SceneObject& road = world.createObject("Road");
    auto& path = road.add<TrafficPath>();
    size_t backFrom = 0;
    for (const glm::vec3& p : hairpin(backFrom)) path.points.push_back(p);
    const float back = path.along()[backFrom]; // at (10, 0, 100)
    struct Case {
        glm::vec3 p;
        float at, side;
    };
    const Case cases[] = {
        {{0.5f, 0, 37}, 37, 0.5f},                 // beside the way up
        {{9.5f, 0, 37}, back + 63, 0.5f},          // beside the way down, far along the line
        {{12, 3, 1}, back + 99, std::sqrt(13.0f)}, // off the end of the way down
        {{5, 0, 37}, 37, 5},                       // as near to both: the first
        {{-4, 0, -3}, 0, 5},                       // before the start
    };
    for (const Case& c : cases) {
        float side = 0;
        EXPECT_NEAR(path.nearest(c.p, &side), c.at, 1e-3f) << c.p.x << " " << c.p.z;
        EXPECT_NEAR(side, c.side, 1e-4f) << c.p.x << " " << c.p.z;
    }
}

} // namespace
} // namespace fl
