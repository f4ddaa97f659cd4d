/*
 * Checks the data the renderer draws from: built-in primitives, meshes cut into ground cells, the
 * cloud texture, glTF models, PNG images and the check over scene files. Generated data is tested
 * by its geometry or pixel properties, such as winding, bounds and wrap-around steps. Shipped
 * models and scenes are read from the assets folder, while broken input is written to temporary
 * folders to see that it gives an error message.
 */
#include "platform/render/CloudNoise.h"
#include "platform/render/MeshChunks.h"
#include "platform/render/Model.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderDataCheck.h"
#include "platform/render/RgbaImage.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace fl;

namespace {

const std::filesystem::path kAssets = FL_TEST_ASSETS;

// Every triangle of a closed convex mesh centred on the origin faces away from the centre, and
// its stored normals agree with its winding.
void expectOutward(const MeshData& m, const std::string& name) {
    // A failed assertion returns from this helper only, before mismatched arrays are indexed; the
    // calling test carries on.
    ASSERT_EQ(m.normals.size(), m.positions.size()) << name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << name;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                  c = m.positions[m.indices[i + 2]];
        // The cross product points to the side from which the corners run counter-clockwise, and
        // its length is twice the triangle's area.
        glm::vec3 n = glm::cross(b - a, c - a);
        // A triangle with no area has no direction to test.
        if (glm::length(n) < 1e-7f) continue; // the poles of a sphere
        // With the mesh centred on the origin, the centroid itself serves as the outward
        // direction.
        glm::vec3 centroid = (a + b + c) / 3.0f;
        EXPECT_GT(glm::dot(n, centroid), -1e-6f) << name << " triangle " << i / 3;
        // The sum of the corner normals is compared, so smooth normals that lean away from the
        // face still pass as long as they agree overall.
        glm::vec3 stored =
            m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
        EXPECT_GT(glm::dot(n, stored), 0) << name << " triangle " << i / 3;
    }
}

} // namespace

TEST(Primitives, EveryNameFitsTheUnitCubeAndFacesOutward) {
    for (const char* name : Primitives::kNames) {
        auto m = Primitives::get(name);
        ASSERT_TRUE(m) << name;
        EXPECT_TRUE(Primitives::isPrimitive(name));
        EXPECT_FALSE(m->indices.empty()) << name;
        // The box starts inside out, so the first position replaces both limits.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (auto p : m->positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(lo[k], -0.5f - 1e-5f) << name;
            EXPECT_LE(hi[k], 0.5f + 1e-5f) << name;
        }
        // The plane is not a closed mesh and has no inside, so its upward normal is checked
        // separately below.
        if (std::string(name) != "plane") expectOutward(*m, name);
    }
    EXPECT_EQ(Primitives::get("plane")->normals[0], glm::vec3(0, 1, 0));
}

TEST(Primitives, UnknownNamesAreNotPrimitives) {
    // Names are case-sensitive, and a model reference is not a primitive. isPrimitive and get must
    // agree, since a caller may rely on either one.
    for (const char* name : {"", "Box", "cube", "model:vehicle_01.gltf"}) {
        EXPECT_FALSE(Primitives::isPrimitive(name)) << name;
        EXPECT_EQ(Primitives::get(name), nullptr) << name;
    }
}

TEST(Primitives, FlatNormalsFollowTheWinding) {
    MeshData m;
    // The edges from the first corner are (0,0,1) and (1,0,0); their cross product is (0,1,0).
    // Swapping the last two corners would turn the normal down.
    m.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    m.indices = {0, 1, 2};
    computeFlatNormals(m);
    ASSERT_EQ(m.normals.size(), 3u);
    EXPECT_EQ(m.normals[0], glm::vec3(0, 1, 0));
}

TEST(MeshChunks, ALargeMeshIsCutByGroundCellsKeepingEveryTriangleOnce) {
    // A strip of quads along x, 10 m each, from x = 0 to 100: two per quad, with normals and uvs.
    MeshData strip;
    // Makes 22 vertices: for step i, vertex 2i lies at z = 0 and 2i + 1 at z = 10. The rising y
    // and the differing uvs make each vertex recognisable after the cut.
    for (int i = 0; i <= 10; ++i)
        for (float z : {0.f, 10.f}) {
            strip.positions.push_back({i * 10.f, float(i), z});
            strip.normals.push_back({0, 1, 0});
            strip.uvs.push_back({float(i), z});
        }
    for (uint32_t i = 0; i < 10; ++i)
        strip.indices.insert(strip.indices.end(),
                             {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 1, 2 * i + 3, 2 * i + 2});
    MeshData broken = strip;
    // The strip has 22 vertices, so index 99 points past the end.
    broken.indices.insert(broken.indices.end(), {0, 1, 99}); // out of range: left out
    struct Case {
        const char* name;
        const MeshData& mesh;
        float cell;
        size_t minTriangles;
        size_t pieces;
    } cases[] = {
        {"small stays whole", strip, 30, 100, 1},
        {"cells of 30 m", strip, 30, 4, 4}, // x 0-30, 30-60, 60-90, 90-100
        {"one cell holds all", strip, 500, 4, 1},
        {"bad triangle", broken, 50, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The strip has 20 triangles, so a minimum of 100 leaves it whole while a minimum of 4
        // lets it be cut. With 50 m cells, quads 0 to 4 fall in the first cell and 5 to 9 in the
        // second, giving two pieces.
        const auto pieces = splitIntoCells(c.mesh, c.cell, c.minTriangles);
        ASSERT_EQ(pieces.size(), c.pieces);
        // The triangles of all pieces, as corner positions, are the good ones of the mesh.
        std::multiset<std::vector<float>> want, got;
        // Lists position and uv of the three corners in index order. The floats are compared
        // exactly, so a piece must copy its vertices unchanged and keep the corner order.
        auto corners = [](const MeshData& m, size_t t) {
            std::vector<float> out;
            for (int k = 0; k < 3; ++k) {
                const glm::vec3 p = m.positions[m.indices[t + k]];
                const glm::vec2 uv = m.uvs[m.indices[t + k]];
                out.insert(out.end(), {p.x, p.y, p.z, uv.x, uv.y});
            }
            return out;
        };
        // Taken from the intact strip even for the broken mesh, so the bad triangle must be gone
        // from the pieces. A multiset also notices a triangle that appears twice.
        for (size_t t = 0; t + 2 < strip.indices.size(); t += 3) want.insert(corners(strip, t));
        for (const MeshData& p : pieces) {
            ASSERT_EQ(p.normals.size(), p.positions.size());
            ASSERT_EQ(p.uvs.size(), p.positions.size());
            float lo = 1e9f, hi = -1e9f;
            for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
                // Indices must refer to the piece's own vertices; this has to hold before
                // corners() reads through them.
                for (int k = 0; k < 3; ++k) ASSERT_LT(p.indices[t + k], p.positions.size());
                got.insert(corners(p, t));
                // A triangle belongs to the cell of its centroid, since its corners may lie across
                // a border. The first quad has centroids at x = 3.3 and 6.7.
                const float x = (p.positions[p.indices[t]].x + p.positions[p.indices[t + 1]].x +
                                 p.positions[p.indices[t + 2]].x) /
                                3;
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
            // A mesh left whole may span several cells, so the rule applies only after a cut.
            if (c.pieces > 1) {
                EXPECT_EQ(std::floor(lo / c.cell), std::floor(hi / c.cell)) << "one cell a piece";
            }
        }
        EXPECT_EQ(got, want);
    }
}

// The sky repeats this texture across the view: a seam at its edge, or a flat texture, would show.
TEST(CloudNoise, TilesWithoutASeamAndSpreadsOverTheRange) {
    constexpr int n = 192;
    const std::vector<uint8_t> t = cloudNoise(n);
    ASSERT_EQ(t.size(), size_t(n * n));
    EXPECT_EQ(t, cloudNoise(n)) << "the same every run";
    // Coordinates wrap, so -1 reads the last row or column. The bytes become int so that
    // differences can be negative.
    auto at = [&](int x, int y) { return int(t[size_t(((y + n) % n) * n + (x + n) % n)]); };
    // Steps between neighbours: across the wrap they are no larger than inside.
    int inside = 0, across = 0;
    // j starts at 1, which leaves the step over the edge out of this maximum; the next loop
    // measures that step alone.
    for (int i = 0; i < n; ++i)
        for (int j = 1; j < n; ++j) {
            inside = std::max(
                {inside, std::abs(at(j, i) - at(j - 1, i)), std::abs(at(i, j) - at(i, j - 1))});
        }
    for (int i = 0; i < n; ++i)
        across = std::max(
            {across, std::abs(at(0, i) - at(n - 1, i)), std::abs(at(i, 0) - at(i, n - 1))});
    EXPECT_LE(across, inside);
    EXPECT_LE(inside, 48) << "soft, not white noise";
    const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
    // Together these two limits demand a spread of at least 175 of the 255 possible steps, which a
    // nearly flat texture cannot reach.
    EXPECT_LE(int(*lo), 40);
    EXPECT_GE(int(*hi), 215);
}

TEST(Models, TheTenVehiclesLoadWithFourWheelsAndLookDistinct) {
    std::set<std::vector<float>> looks;
    for (int i = 1; i <= 10; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "vehicle_%02d.gltf", i);
        std::string error;
        auto m = Model::load(kAssets / "models" / file, error);
        ASSERT_TRUE(m) << file << ": " << error;
        // Parts with a negative wheel number are not wheels. One wheel may consist of several
        // parts, so each count has to be at least one, not exactly one.
        int wheels[4] = {0, 0, 0, 0};
        for (const auto& p : m->parts)
            if (p.wheel >= 0) ++wheels[p.wheel];
        for (int w = 0; w < 4; ++w) EXPECT_GE(wheels[w], 1) << file << " wheel " << w;
        // Front wheels ahead of the rear ones, left ones on the left (the game's +X is right).
        glm::vec3 pivot[4];
        for (const auto& p : m->parts)
            if (p.wheel >= 0) pivot[p.wheel] = p.pivot;
        EXPECT_GT(pivot[1].z, pivot[0].z) << file;
        EXPECT_LT(pivot[0].x, pivot[2].x) << file;
        EXPECT_NEAR(m->boundsMin.y, 0, 0.05f) << file << ": stands on its wheels";
        // Size and main colour together tell the vehicles apart.
        glm::vec3 size = m->boundsMax - m->boundsMin;
        // Starts with the first part's colour. A part of the node "body" replaces it only if its
        // mesh has more indices than the first part's mesh.
        glm::vec4 body = m->parts.front().color;
        for (const auto& p : m->parts)
            if (p.node == "body" && p.mesh->indices.size() > m->parts.front().mesh->indices.size())
                body = p.color;
        // Rounding sets how different two vehicles must be: sizes are compared in steps of 0.1 and
        // colours in steps of 0.05. Two that round alike share one entry, and the set ends up with
        // fewer than ten.
        looks.insert({std::round(size.x * 10), std::round(size.y * 10), std::round(size.z * 10),
                      std::round(body.r * 20), std::round(body.g * 20), std::round(body.b * 20)});
    }
    EXPECT_EQ(looks.size(), 10u);
}

TEST(Models, PropsLoad) {
    for (const char* file : {"fire_station.gltf", "firefighter.gltf", "tree.gltf",
                             "traffic_car.gltf", "pedestrian.gltf"}) {
        std::string error;
        auto m = Model::load(kAssets / "models" / file, error);
        ASSERT_TRUE(m) << file << ": " << error;
        // A file that loads but yields almost no geometry must not pass.
        EXPECT_GT(m->triangles(), 10u) << file;
    }
}

TEST(Models, MissingOrBrokenFilesAreErrorsNotCrashes) {
    test::TempDir dir("models");
    // The cases fail at different depths: no file, no JSON, valid JSON with nothing to draw, and a
    // scene that refers to node 5 where no nodes exist. Each must give both a null result and a
    // message.
    struct Case {
        const char* name;
        const char* text; // nullptr: no file at all
    } cases[] = {
        {"missing.gltf", nullptr},
        {"garbage.gltf", "this is not json"},
        {"empty.gltf", "{\"asset\": {\"version\": \"2.0\"}}"},
        {"badindex.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"scenes\": [{\"nodes\": [5]}]}"},
    };
    for (const auto& c : cases) {
        if (c.text) std::ofstream(dir / c.name) << c.text;
        std::string error;
        EXPECT_EQ(Model::load(dir / c.name, error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(Images, PngRoundTripAndPlaceholder) {
    test::TempDir dir("images");
    RgbaImage img;
    img.width = 3;
    img.height = 2;
    // Six different pixels of four bytes, 24 in all for 3 by 2, so swapped rows, columns or colour
    // channels would change the comparison.
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                1,   2, 3, 255, 4, 5,   6, 255, 7, 8, 9,   255};
    ASSERT_TRUE(img.savePng(dir / "a.png"));
    RgbaImage back;
    std::string error;
    ASSERT_TRUE(RgbaImage::load(dir / "a.png", back, error)) << error;
    EXPECT_EQ(back.rgba, img.rgba);
    EXPECT_FALSE(RgbaImage::load(dir / "none.png", back, error));
    std::ofstream(dir / "bad.png") << "not a png";
    EXPECT_FALSE(RgbaImage::load(dir / "bad.png", back, error));
    RgbaImage p = RgbaImage::placeholder();
    // The first pixel is full red and blue without green: magenta, which stands out in a scene.
    EXPECT_EQ(p.rgba[0], 255);
    EXPECT_EQ(p.rgba[1], 0);
    EXPECT_EQ(p.rgba[2], 255);
}

TEST(RenderDataCheck, ShippedScenesAreClean) {
    auto problems = checkRenderData(kAssets);
    // Reports each problem as its own failure, so one run lists them all.
    for (auto& p : problems) ADD_FAILURE() << p;
}

TEST(RenderDataCheck, BadMeshesAndTexturesNameFileAndPath) {
    test::TempDir dir("rendercheck");
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "models");
    std::filesystem::create_directories(dir / "textures");
    std::ofstream(dir / "models" / "broken.gltf") << "{";
    // Objects a to e each have one fault. The empty mesh name in f and the known primitive in g
    // must stay unreported, so seven objects give five problems, in object order.
    std::ofstream(dir / "scenes" / "s.json") << R"({"scene": "S", "objects": [
        {"id": "a", "components": [{"type": "MeshRenderer", "fields": {"mesh": "boxx"}}]},
        {"id": "b", "components": [{"type": "Other"},
                                   {"type": "MeshRenderer", "fields": {"mesh": "model:none.gltf"}}]},
        {"id": "c", "components": [{"type": "MeshRenderer", "fields": {"mesh": "model:broken.gltf"}}]},
        {"id": "d", "components": [{"type": "MeshRenderer", "fields": {"mesh": "model:../x.gltf"}}]},
        {"id": "e", "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "texture": "gone.png"}}]},
        {"id": "f", "components": [{"type": "MeshRenderer", "fields": {"mesh": ""}}]},
        {"id": "g", "components": [{"type": "MeshRenderer", "fields": {"mesh": "cone"}}]}
    ]})";
    auto problems = checkRenderData(dir);
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_NE(problems[0].find(
                  "s.json: objects[0].components[0].fields.mesh: unknown primitive \"boxx\""),
              std::string::npos)
        << problems[0];
    // The index is 1 because the component of another type before it counts as well, so the path
    // leads to the right entry in the file.
    EXPECT_NE(problems[1].find("s.json: objects[1].components[1].fields.mesh: model "
                               "\"models/none.gltf\": cannot open"),
              std::string::npos)
        << problems[1];
    EXPECT_NE(problems[2].find("objects[2]"), std::string::npos) << problems[2];
    // The path with .. is refused for leaving the models folder, with a message different from the
    // one for a file that cannot be opened.
    EXPECT_NE(problems[3].find("inside assets/models"), std::string::npos) << problems[3];
    EXPECT_NE(problems[4].find(
                  "objects[4].components[0].fields.texture: no texture \"textures/gone.png\""),
              std::string::npos)
        << problems[4];
}
