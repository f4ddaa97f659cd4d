/*
 * Turns level layouts into scene objects: meshes, colliders, trigger boxes and route points.
 * onCreate loads the layouts and hands the chosen ones to build, which samples the road once with
 * planLevel and passes that one plan to the four builders. They index the same samples, so centre,
 * forward, along and stretch of one index belong together, and the land, the volumes and the props
 * line up with the road. build must settle the start and finish children before anything else is
 * added under the root.
 */
#include "game/mission/LevelBuilder.h"

#include "game/mission/LevelData.h"
#include "game/mission/LevelRoute.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/MeshData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/traffic/TrafficPath.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace fl {
namespace {

constexpr float kRail = 1.0f;      // height of the rails along both road edges
constexpr float kUnderRoad = 0.3f; // the land stays this far under the road surface
constexpr float kTerrainStep = 6;  // metres between height samples
constexpr float kMargin = 90;      // land around the road's bounds

float yawOf(glm::vec3 f) {
    return glm::degrees(std::atan2(f.x, f.z));
}

SceneObject& child(SceneObject& root, const std::string& name, const std::string& tag = "") {
    SceneObject& o = root.world().createObject(name, &root);
    if (!tag.empty()) o.setTag(tag);
    return o;
}

// What the window draws of a built piece: its triangles, in the object's own space.
void show(SceneObject& o, const std::vector<glm::vec3>& v, const std::vector<int>& t,
          glm::vec4 color) {
    // Positions and indices are copied, since callers move the same arrays into a collider
    // afterwards; show therefore has to come before that move.
    auto data = std::make_shared<MeshData>();
    data->positions = v;
    data->indices.assign(t.begin(), t.end());
    auto& r = o.add<MeshRenderer>();
    r.mesh.clear();
    r.color = color;
    r.generated = std::move(data);
}

glm::vec4 landColour(const std::string& theme) {
    if (theme == "town") return {0.45f, 0.5f, 0.4f, 1};
    if (theme == "hills") return {0.45f, 0.55f, 0.3f, 1};
    if (theme == "forest") return {0.2f, 0.42f, 0.2f, 1};
    if (theme == "port") return {0.55f, 0.52f, 0.45f, 1};
    if (theme == "night") return {0.12f, 0.18f, 0.14f, 1};
    return {0.4f, 0.6f, 0.3f, 1};
}

struct Mesh {
    std::vector<glm::vec3> v;
    std::vector<int> t;
    // Two triangles that share the diagonal from `a` to `c`: with 4 vertices already stored, the
    // indices added are 4, 5, 6 and 4, 6, 7. `n` must be read before the insert.
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        const int n = static_cast<int>(v.size());
        v.insert(v.end(), {a, b, c, d});
        t.insert(t.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
    }
    // A box standing on `base`, turned by `yaw` degrees: its four walls and its roof.
    void box(glm::vec3 base, glm::vec3 size, float yaw) {
        const glm::quat q = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
        const glm::vec3 h = size * 0.5f;
        glm::vec3 c[8];
        // The bits of the corner number pick the side: 1 is +x, 2 is the top, 4 is +z, so corner 5
        // is +x, bottom, +z. Height is measured up from the base, so only x and z use the half
        // size.
        for (int i = 0; i < 8; ++i)
            c[i] = base +
                   q * glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? size.y : 0, (i & 4) ? h.z : -h.z);
        quad(c[0], c[1], c[3], c[2]);
        quad(c[4], c[6], c[7], c[5]);
        quad(c[0], c[2], c[6], c[4]);
        quad(c[1], c[5], c[7], c[3]);
        quad(c[2], c[3], c[7], c[6]);
    }
};

void buildRoad(SceneObject& root, const LevelLayout& layout, const LevelPlan& plan) {
    const float half = layout.roadWidth / 2;
    Mesh road, rails;
    for (size_t i = 0; i < plan.centre.size(); ++i) {
        const glm::vec3 r = plan.right(i) * half;
        road.v.push_back(plan.centre[i] - r);
        road.v.push_back(plan.centre[i] + r);
        if (i == 0) continue;
        // Every sample adds its left vertex and then its right one, so sample i owns 2i and 2i +
        // 1. For i = 3 the strip joins 4 and 5 of the sample before to 6 and 7 of this one.
        const int a = static_cast<int>(2 * (i - 1)), b = a + 1, c = a + 2, d = a + 3;
        road.t.insert(road.t.end(), {a, c, b, b, c, d});
        const glm::vec3 up(0, kRail, 0);
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec3 p0 = plan.centre[i - 1] + plan.right(i - 1) * half * side;
            const glm::vec3 p1 = plan.centre[i] + plan.right(i) * half * side;
            rails.quad(p0, p1, p1 + up, p0 + up);
        }
    }
    SceneObject& r = child(root, "Road", "Road");
    show(r, road.v, road.t, {0.22f, 0.22f, 0.24f, 1});
    r.add<MeshCollider>().setMesh(std::move(road.v), std::move(road.t));
    auto& path = r.add<TrafficPath>();
    path.points = List<glm::vec3>(plan.centre);
    // A quarter of the width is the middle of one half of the road: 2.25 m from the centre for a 9
    // m road. build puts the player's route at the same offset.
    path.laneOffset = layout.roadWidth / 4;
    path.speed = layout.theme == "town" || layout.theme == "night" ? 32 : 42;
    SceneObject& railing = child(root, "Rails");
    show(railing, rails.v, rails.t, {0.75f, 0.75f, 0.72f, 1});
    railing.add<MeshCollider>().setMesh(std::move(rails.v), std::move(rails.t));
}

// The product stays within 1 and the second term within 0.5, so the result lies between -1.5 and
// 1.5. The 0.5 + 0.5 * rolling in buildLand then runs from -0.25 to 1.25: with `hills` at 10 the
// natural land lies from 3.5 m below to 11.5 m above its base height.
float rolling(float x, float z, float seed) {
    return std::sin(x / 37 + seed) * std::cos(z / 53 - seed) + 0.5f * std::sin((x + z) / 19 + seed);
}

void buildLand(SceneObject& root, const LevelLayout& layout, const LevelPlan& plan, int index) {
    glm::vec2 lo(1e30f), hi(-1e30f);
    float meanY = 0;
    for (const glm::vec3& c : plan.centre) {
        lo = glm::min(lo, glm::vec2(c.x, c.z));
        hi = glm::max(hi, glm::vec2(c.x, c.z));
        meanY += c.y;
    }
    meanY /= static_cast<float>(plan.centre.size());
    lo -= kMargin;
    hi += kMargin;
    // Rounded up, plus one because points outnumber steps by one: a road spanning 20 m in x gives
    // a width of 200 m, 34 steps and 35 columns, reaching 204 m.
    const int cols = static_cast<int>(std::ceil((hi.x - lo.x) / kTerrainStep)) + 1;
    const int rows = static_cast<int>(std::ceil((hi.y - lo.y) / kTerrainStep)) + 1;
    const float half = layout.roadWidth / 2;
    const float seed = static_cast<float>(index) * 1.7f;
    // The nearest road sample of every grid point within kReach: each sample marks the points
    // around it.
    constexpr float kReach = 80;
    const size_t cells = static_cast<size_t>(rows * cols);
    std::vector<float> nearD(cells, 1e30f);
    std::vector<int> nearI(cells, -1);
    const int span = static_cast<int>(std::ceil(kReach / kTerrainStep));
    // The grid's coordinates once, and a sample's squared x distances once per sample rather
    // than at every point of its window (the same sums, so the same nearest samples).
    std::vector<float> gridX(static_cast<size_t>(cols)), dx2(static_cast<size_t>(cols));
    for (int cx = 0; cx < cols; ++cx) gridX[static_cast<size_t>(cx)] = lo.x + cx * kTerrainStep;
    for (size_t i = 0; i < plan.centre.size(); ++i) {
        const glm::vec3 c = plan.centre[i];
        const int cx0 = static_cast<int>(std::lround((c.x - lo.x) / kTerrainStep));
        const int rz0 = static_cast<int>(std::lround((c.z - lo.y) / kTerrainStep));
        const int cxLo = std::max(0, cx0 - span), cxHi = std::min(cols - 1, cx0 + span);
        for (int cx = cxLo; cx <= cxHi; ++cx) {
            const float dx = gridX[static_cast<size_t>(cx)] - c.x;
            dx2[static_cast<size_t>(cx)] = dx * dx;
        }
        for (int rz = std::max(0, rz0 - span); rz <= std::min(rows - 1, rz0 + span); ++rz) {
            const float dz = lo.y + rz * kTerrainStep - c.z;
            const float dz2 = dz * dz;
            float* rowD = nearD.data() + static_cast<size_t>(rz * cols);
            int* rowI = nearI.data() + static_cast<size_t>(rz * cols);
            for (int cx = cxLo; cx <= cxHi; ++cx) {
                const float d = dx2[static_cast<size_t>(cx)] + dz2;
                // Squared distances are enough to compare; the root is taken once per grid point
                // later. The strict test keeps the earlier sample when two are equally near.
                if (d < rowD[cx]) {
                    rowD[cx] = d;
                    rowI[cx] = static_cast<int>(i);
                }
            }
        }
    }
    std::vector<float> h(cells);
    for (int rz = 0; rz < rows; ++rz)
        for (int cx = 0; cx < cols; ++cx) {
            const float x = lo.x + cx * kTerrainStep, z = lo.y + rz * kTerrainStep;
            const size_t k = static_cast<size_t>(rz * cols + cx);
            const int near = nearI[k];
            const float d = std::sqrt(nearD[k]);
            float base = meanY, height;
            if (near < 0) {
                height = base - 1 + layout.hills * (0.5f + 0.5f * rolling(x, z, seed));
            } else {
                const size_t i = static_cast<size_t>(near);
                const glm::vec3 c = plan.centre[i];
                base = c.y;
                const float natural = base - 1 + layout.hills * (0.5f + 0.5f * rolling(x, z, seed));
                // Flat up to 3 m beyond the road's edge, then 22 m of blending to the natural
                // height, squared so that it starts gently. With a 9 m road: flat up to 7.5 m from
                // the centre, a quarter of the way at 18.5 m, natural from 29.5 m.
                const float t = std::clamp((d - half - 3) / 22, 0.0f, 1.0f);
                height = (base - kUnderRoad) + (natural - (base - kUnderRoad)) * t * t;
                if (plan.stretch[i] >= 0) {
                    const LevelStretch& s = layout.stretches[static_cast<size_t>(plan.stretch[i])];
                    const float side =
                        glm::dot(glm::vec3(x, 0, z) - glm::vec3(c.x, 0, c.z), plan.right(i));
                    // A bridge cuts the land to its full depth in place of the blend. A drop
                    // lowers only its own side, where `side * s.side` is positive, and min keeps
                    // land that is already lower. It begins 2.5 m beyond the road's edge, the same
                    // offset buildVolumes uses.
                    if (s.kind == LevelStretch::Kind::Bridge && d < 70)
                        height = base - s.depth;
                    else if (s.kind == LevelStretch::Kind::Drop && side * s.side > half + 2.5f)
                        height = std::min(height, base - s.depth);
                }
            }
            h[k] = height;
        }
    SceneObject& land = child(root, "Land", "Terrain");
    land.setPosition({lo.x, 0, lo.y});
    {
        std::vector<glm::vec3> v;
        std::vector<int> t;
        v.reserve(cells);
        float lowest = 1e30f;
        for (int rz = 0; rz < rows; ++rz)
            for (int cx = 0; cx < cols; ++cx) {
                const float y = h[static_cast<size_t>(rz * cols + cx)];
                lowest = std::min(lowest, y);
                v.push_back({cx * kTerrainStep, y, rz * kTerrainStep});
            }
        for (int rz = 0; rz + 1 < rows; ++rz)
            for (int cx = 0; cx + 1 < cols; ++cx) {
                // Vertices are stored row by row, so k + cols is the neighbour one step along z.
                // By the right-hand rule this order of corners makes both triangles face up.
                const int k = rz * cols + cx;
                t.insert(t.end(), {k, k + cols, k + 1, k + 1, k + cols, k + cols + 1});
            }
        show(land, v, t, landColour(layout.theme));
        // The land throws no shadow worth its place in the shadow map, where it would fill every
        // texel each time the map is drawn: its slopes stay under the sun's height (the steepest,
        // a bridge's banks, face away from it and are dark without a shadow), and what stands on
        // it (the road, rails, props) still casts.
        land.get<MeshRenderer>().castShadows = false;
        // Off the edge of the land: a vehicle that leaves it falls into this and is wrecked.
        SceneObject& out = child(root, "Out of Bounds", "Ground");
        // `lowest` comes from the loop above, so the trigger lies under even the deepest cut. The
        // extra 400 m widens it past the land in both directions.
        out.setPosition({(lo.x + hi.x) / 2, lowest - 8, (lo.y + hi.y) / 2});
        auto& box = out.add<BoxCollider>();
        box.isTrigger = true;
        box.size = {hi.x - lo.x + 400, 4, hi.y - lo.y + 400};
    }
    // Comes last because it moves the heights away, and the mesh above still reads them.
    land.add<HeightFieldCollider>().setHeights(rows, cols, std::move(h), kTerrainStep);
}

// Trigger volumes that wreck the vehicle: the river under a bridge, the foot of a drop.
void buildVolumes(SceneObject& root, const LevelLayout& layout, const LevelPlan& plan) {
    const float half = layout.roadWidth / 2;
    for (size_t s = 0; s < layout.stretches.size(); ++s) {
        const LevelStretch& st = layout.stretches[s];
        std::vector<size_t> in;
        // planLevel gives a sample to one stretch only, so where stretches overlap this list holds
        // just the samples left to this one; a stretch with none gets no volume.
        for (size_t i = 0; i < plan.centre.size(); ++i)
            if (plan.stretch[i] == static_cast<int>(s)) in.push_back(i);
        if (in.empty()) continue;
        if (st.kind == LevelStretch::Kind::Bridge) {
            const size_t mid = in[in.size() / 2];
            SceneObject& v = child(root, "River", "Ground");
            // 1.25 m is half the box's height, so the volume rests on the bed that buildLand cut
            // `depth` below the road. One box serves the whole bridge, turned to the heading of
            // its middle sample.
            v.setPose(plan.centre[mid] - glm::vec3(0, st.depth - 1.25f, 0),
                      glm::angleAxis(glm::radians(yawOf(plan.forward[mid])), glm::vec3(0, 1, 0)));
            auto& box = v.add<BoxCollider>();
            box.isTrigger = true;
            box.size = {130, 2.5f, st.to - st.from + 6};
            continue;
        }
        // One box for every sixth sample, so that the row follows the road's bends. The 30 in the
        // offset is half of the box's 60 m width: with a 9 m road the centre lies 37 m out and the
        // inner edge 7 m out, where the land drops.
        for (size_t k = 0; k < in.size(); k += 6) {
            const size_t i = in[k];
            SceneObject& v = child(root, st.water ? "Harbour Water" : "Drop Floor", "Ground");
            v.setPose(plan.centre[i] + plan.right(i) * (st.side * (half + 2.5f + 30)) -
                          glm::vec3(0, st.depth - 1.5f, 0),
                      glm::angleAxis(glm::radians(yawOf(plan.forward[i])), glm::vec3(0, 1, 0)));
            auto& box = v.add<BoxCollider>();
            box.isTrigger = true;
            box.size = {60, 3, 30};
        }
    }
}

// What stands along the road, by theme, kept clear of every part of the road.
void buildProps(SceneObject& root, const LevelLayout& layout, const LevelPlan& plan, int index) {
    // Seeded from the level's index, so a rebuild with the same standard library gives the same
    // props. The draws form one sequence: adding or removing one shifts the values of those after
    // it.
    std::mt19937 rng(static_cast<uint32_t>(1000 + index));
    auto uni = [&rng](float a, float b) {
        return std::uniform_real_distribution<float>(a, b)(rng);
    };
    const float half = layout.roadWidth / 2;
    Mesh m;
    // Compares with the whole road, not just the nearby sample, because a route can bend back past
    // a spot beside an earlier piece. Height is ignored.
    auto clear = [&](glm::vec3 p, float radius) {
        for (const glm::vec3& c : plan.centre)
            if (glm::length(glm::vec2(c.x - p.x, c.z - p.z)) < half + 2 + radius) return false;
        return true;
    };
    float next = 10;
    for (size_t i = 0; i < plan.centre.size(); ++i) {
        if (plan.along[i] < next || plan.stretch[i] >= 0) continue;
        const glm::vec3 c = plan.centre[i], r = plan.right(i);
        const float yaw = yawOf(plan.forward[i]);
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 size;
            float setback;
            if (layout.theme == "town") {
                size = {uni(10, 14), uni(8, 28), uni(12, 18)};
                setback = uni(4, 7);
            } else if (layout.theme == "forest") {
                size = {0.8f, uni(8, 14), 0.8f};
                setback = uni(3, 16);
            } else if (layout.theme == "port") {
                size = {2.5f, 2.6f * static_cast<float>(1 + rng() % 3), 12};
                setback = uni(4, 12);
            } else if (layout.theme == "night") {
                size = {0.3f, 7, 0.3f}; // street lights, close to the rails
                setback = 1.2f;
            } else {
                size = {uni(1, 3), uni(1, 2.5f), uni(1, 3)}; // rocks and hay bales
                setback = uni(6, 30);
            }
            const float reach = std::max(size.x, size.z) * 0.5f;
            const glm::vec3 at = c + r * (side * (half + setback + reach));
            if (!clear(at, reach)) continue;
            // Sunk by 0.5 m and made that much taller, so the top keeps its height while the foot
            // reaches below the land, which lies 0.3 m under the road close to it.
            m.box(at - glm::vec3(0, 0.5f, 0), size + glm::vec3(0, 0.5f, 0), yaw);
        }
        const float gap = layout.theme == "town" ? 20 : layout.theme == "forest" ? 7 : 28;
        // Moves on even when both sides were refused. In a town the next place is 16 to 26 m
        // further, in a forest 5.6 to 9.1 m.
        next = plan.along[i] + gap * uni(0.8f, 1.3f);
    }
    if (m.t.empty()) return;
    SceneObject& props = child(root, "Props");
    const glm::vec4 colour = layout.theme == "town"     ? glm::vec4(0.7f, 0.62f, 0.52f, 1)
                             : layout.theme == "forest" ? glm::vec4(0.3f, 0.22f, 0.12f, 1)
                             : layout.theme == "port"   ? glm::vec4(0.2f, 0.4f, 0.6f, 1)
                             : layout.theme == "night"  ? glm::vec4(0.85f, 0.8f, 0.5f, 1)
                                                        : glm::vec4(0.55f, 0.5f, 0.4f, 1);
    show(props, m.v, m.t, colour);
    props.add<MeshCollider>().setMesh(std::move(m.v), std::move(m.t));
}

} // namespace

void LevelBuilder::describe(Schema<LevelBuilder>& s) {
    s.field("levels", &LevelBuilder::levels).field("levelFile", &LevelBuilder::levelFile);
}

void LevelBuilder::build(SceneObject& root, const LevelLayout& layout, int index) {
    const LevelPlan plan = planLevel(layout);
    // Existing children are kept and reused. This has to run before the builders, since child 0
    // and child 1 are found by position and the builders add more children.
    while (root.childCount() < 2)
        root.world().createObject(root.childCount() == 0 ? "Start" : "Finish", &root);
    const float lane = layout.roadWidth / 4;
    auto laneAt = [&](size_t i) {
        // The lane narrows back to the middle over the last 30 m, onto the finish place.
        const float t = std::clamp((plan.length() - plan.along[i]) / 30, 0.0f, 1.0f);
        return plan.centre[i] + plan.right(i) * (lane * t);
    };
    auto yawQuat = [](glm::vec3 f) {
        return glm::angleAxis(glm::radians(yawOf(f)), glm::vec3(0, 1, 0));
    };
    // Sample 1 exists because planLevel refuses a route without pieces. Starting there leaves a
    // little road behind the vehicle.
    root.child(0).setPose(laneAt(1) + glm::vec3(0, 0.05f, 0), yawQuat(plan.forward[1]));
    root.child(1).setPose(plan.centre.back(), yawQuat(plan.forward.back()));

    auto& route = child(root, "Route").add<LevelRoute>();
    for (size_t i = 1; i < plan.centre.size(); ++i) route.waypoints.push_back(laneAt(i));

    buildRoad(root, layout, plan);
    buildLand(root, layout, plan, index);
    buildVolumes(root, layout, plan);
    buildProps(root, layout, plan, index);
}

void LevelBuilder::onCreate() {
    const SceneManager* scenes = world().service<SceneManager>();
    const std::filesystem::path file =
        scenes ? scenes->assetsDir() / levelFile : std::filesystem::path(levelFile);
    const std::vector<LevelLayout> specs = loadLevelFile(file);
    // A file with too few levels is only logged; the loop below then stops at the shorter of the
    // two counts. An unreadable or faulty file throws out of loadLevelFile and is not caught here.
    if (static_cast<int>(specs.size()) < levels.count()) {
        Log::error("LevelBuilder: " + levelFile + " has " + std::to_string(specs.size()) +
                   " levels, the scene " + std::to_string(levels.count()));
    }
    // A mission plays one level, the one the store names: the others stay inactive and
    // unbuilt. Without a level to play (no store, or a number out of range) all are built. A
    // scene that read only the chosen level's objects has no roots for the others.
    const PrefStore* prefs = world().service<PrefStore>();
    const int current = prefs ? prefs->getInt("CurrentLevel", 0) : 0;
    // The stored number counts from 1 and the list from 0: a stored 3 builds only index 2. A
    // missing key reads as 0, which builds all levels.
    const bool one = current >= 1 && current <= levels.count();
    for (int i = 0; i < levels.count() && i < static_cast<int>(specs.size()); ++i)
        if (SceneObject* root = levels[static_cast<size_t>(i)].tryGet();
            root && (!one || i == current - 1))
            build(*root, specs[static_cast<size_t>(i)], i);
}

} // namespace fl
