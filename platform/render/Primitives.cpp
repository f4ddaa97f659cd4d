/*
 * Builds the built-in meshes from three helpers that append to a MeshData: quad for flat faces,
 * lathe for surfaces of revolution and disc for end caps. Primitives::get maps a name to a builder
 * and caches the shared result. computeFlatNormals stands apart and rebuilds an existing mesh so
 * that its triangles share no vertices.
 */
#include "platform/render/Primitives.h"

#include <cmath>
#include <map>

namespace fl {

namespace {
constexpr float kPi = 3.14159265358979f;

// Appends the triangles a, b, c and a, c, d. The normal is taken as given, so the caller must
// order the corners so that cross(b - a, c - a) points along `n`.
void quad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    // Indices are offset by the vertices already present, which lets several shapes be appended to
    // one mesh.
    auto base = static_cast<uint32_t>(m.positions.size());
    for (glm::vec3 p : {a, b, c, d}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A surface of revolution about Y from a profile of (radius, y, normal radial, normal y) points.
void lathe(MeshData& m, const std::vector<glm::vec4>& profile, int segments) {
    // The profile needs at least two points, since v is divided by rows - 1, and must run from
    // bottom to top, or the faces turn inward.
    auto base = static_cast<uint32_t>(m.positions.size());
    const int rows = static_cast<int>(profile.size());
    for (int r = 0; r < rows; ++r) {
        // The first column is repeated at the end, so the seam has vertices with u = 0 and others
        // with u = 1. With 20 segments a row has 21 vertices.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * s / segments;
            float cx = std::sin(a), cz = std::cos(a);
            const glm::vec4& p = profile[r];
            m.positions.push_back({p.x * cx, p.y, p.x * cz});
            // The tiny offset keeps normalize from dividing by zero on a zero normal.
            m.normals.push_back(glm::normalize(glm::vec3(p.z * cx, p.w, p.z * cz) + 1e-9f));
            m.uvs.push_back({float(s) / segments, float(r) / (rows - 1)});
        }
    }
    const uint32_t stride = segments + 1;
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            // i0 and i1 lie on the lower row, i2 and i3 above them. With 20 segments the first
            // cell is 0, 1, 21, 22. Where a row has radius 0, one triangle of each cell has no
            // area.
            uint32_t i0 = base + r * stride + s, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
            // Going up the profile and round the axis: out-facing for this winding.
            m.indices.insert(m.indices.end(), {i0, i1, i2, i1, i3, i2});
        }
}

// The disc has its own rim vertices instead of sharing those of the side wall, so the normals
// change abruptly and the edge looks sharp.
void disc(MeshData& m, float y, float radius, bool up, int segments) {
    auto centre = static_cast<uint32_t>(m.positions.size());
    glm::vec3 n{0, up ? 1.f : -1.f, 0};
    m.positions.push_back({0, y, 0});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * s / segments;
        m.positions.push_back({radius * std::sin(a), y, radius * std::cos(a)});
        m.normals.push_back(n);
        m.uvs.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (int s = 0; s < segments; ++s) {
        // Seen from above, growing angles run from +Z to +X, so centre, a, b faces up and the
        // swapped order faces down.
        uint32_t a = centre + 1 + s, b = a + 1;
        if (up)
            m.indices.insert(m.indices.end(), {centre, a, b});
        else
            m.indices.insert(m.indices.end(), {centre, b, a});
    }
}
} // namespace

bool Primitives::isPrimitive(std::string_view name) {
    for (const char* n : kNames)
        if (name == n) return true;
    return false;
}

std::string Primitives::names() {
    std::string out;
    for (const char* n : kNames) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

std::shared_ptr<const MeshData> Primitives::get(std::string_view name) {
    // std::less<> lets a string_view be looked up without first building a std::string.
    static std::map<std::string, std::shared_ptr<const MeshData>, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    // A new primitive needs a branch here as well as an entry in kNames. The cached meshes use the
    // builders' default ring and segment counts.
    MeshData m;
    if (name == "box")
        m = box();
    else if (name == "cylinder")
        m = cylinder();
    else if (name == "sphere")
        m = sphere();
    else if (name == "capsule")
        m = capsule();
    else if (name == "plane")
        m = plane();
    else if (name == "cone")
        m = cone();
    else
        return nullptr;
    auto shared = std::make_shared<const MeshData>(std::move(m));
    cache.emplace(std::string(name), shared);
    return shared;
}

MeshData Primitives::box() {
    // Each face has four corners of its own, 24 vertices in all, because a shared corner could
    // hold only one normal.
    MeshData m;
    const float h = 0.5f;
    // +X, -X, +Y, -Y, +Z, -Z; each face's corners go round with cross(b - a, c - a) outward.
    quad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    quad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    quad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    quad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    quad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    quad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return m;
}

MeshData Primitives::cylinder(int segments) {
    MeshData m;
    lathe(m, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, segments);
    disc(m, 0.5f, 0.5f, true, segments);
    disc(m, -0.5f, 0.5f, false, segments);
    return m;
}

// The tip row has radius 0 but still one vertex per column, so each keeps the slope normal of its
// own direction.
MeshData Primitives::cone(int segments) {
    MeshData m;
    // Slope normal of a cone 1 tall with radius 0.5: (1, 0.5) normalised.
    lathe(m, {{0.5f, -0.5f, 0.894f, 0.447f}, {0.0f, 0.5f, 0.894f, 0.447f}}, segments);
    disc(m, -0.5f, 0.5f, false, segments);
    return m;
}

// The profile climbs from the south to the north pole; 12 rings give steps of 15 degrees and 13
// rows. On a sphere the normal is the position's direction, hence the same cosine and sine.
MeshData Primitives::sphere(int rings, int segments) {
    MeshData m;
    std::vector<glm::vec4> profile;
    for (int r = 0; r <= rings; ++r) {
        float a = -kPi / 2 + kPi * r / rings;
        profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a), std::cos(a), std::sin(a)});
    }
    lathe(m, profile, segments);
    return m;
}

// Two quarter arcs, each with a row at full radius, at y = -0.25 and y = 0.25; lathe joins these
// two rows into the straight wall. `rings` must be at least 2, because rings / 2 is a divisor.
MeshData Primitives::capsule(int rings, int segments) {
    MeshData m;
    const float r = 0.25f, half = 0.25f; // half the straight part
    std::vector<glm::vec4> profile;
    for (int i = 0; i <= rings / 2; ++i) {
        float a = -kPi / 2 + (kPi / 2) * i / (rings / 2);
        profile.push_back({r * std::cos(a), -half + r * std::sin(a), std::cos(a), std::sin(a)});
    }
    for (int i = 0; i <= rings / 2; ++i) {
        float a = (kPi / 2) * i / (rings / 2);
        profile.push_back({r * std::cos(a), half + r * std::sin(a), std::cos(a), std::sin(a)});
    }
    lathe(m, profile, segments);
    return m;
}

MeshData Primitives::plane() {
    MeshData m;
    quad(m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
    // Replaces the coordinates set by quad, whose corner order here runs along Z first, so that u
    // follows X and v follows Z.
    m.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    return m;
}

// Replaces the mesh with one of three vertices per triangle: a cube with 8 shared vertices and 12
// triangles comes out with 36. Normals follow the winding, so it must be right before the call.
void computeFlatNormals(MeshData& mesh) {
    MeshData out;
    const bool hasUv = mesh.uvs.size() == mesh.positions.size();
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
        // A triangle with an index out of range is dropped and the rest are kept.
        if (ia >= mesh.positions.size() || ib >= mesh.positions.size() ||
            ic >= mesh.positions.size())
            continue;
        glm::vec3 a = mesh.positions[ia], b = mesh.positions[ib], c = mesh.positions[ic];
        glm::vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        // A triangle with practically no area has no direction to normalise, so it gets an upward
        // normal.
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
        for (uint32_t k : {ia, ib, ic}) {
            out.indices.push_back(static_cast<uint32_t>(out.positions.size()));
            out.positions.push_back(mesh.positions[k]);
            out.normals.push_back(n);
            out.uvs.push_back(hasUv ? mesh.uvs[k] : glm::vec2(0));
        }
    }
    mesh = std::move(out);
}

} // namespace fl
