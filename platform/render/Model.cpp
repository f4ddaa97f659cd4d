/*
 * Turns a glTF file into a Model whose vertices are already placed in the game's axes. Model::load
 * parses the file with tinygltf, then a Builder walks the node tree depth first, carrying the
 * accumulated node matrix. Triangle meshes it meets are read through readAccessor, checked, baked
 * and appended to the model's parts, while the model's bounds grow with them. A false return from
 * any step ends the whole walk, with the reason already written to the caller's error string.
 */
#include "platform/render/Model.h"

#include "platform/render/Primitives.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

namespace fl {

namespace {

// Reads `count` elements of `comps` floats (or unsigned ints for indices) from an accessor.
template <class T>
bool readAccessor(const tinygltf::Model& m, int index, int comps, std::vector<T>& out) {
    // The chain accessor, buffer view, buffer is checked link by link, because tinygltf stores
    // plain indices and each is used to subscript the next vector. The caller may use `out` only
    // when this returns true, since it is resized before an unsupported component type is refused.
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) return false;
    const auto& acc = m.accessors[index];
    if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(m.bufferViews.size()))
        return false;
    const auto& view = m.bufferViews[acc.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) return false;
    const auto& buf = m.buffers[view.buffer].data;
    const int compSize = tinygltf::GetComponentSizeInBytes(acc.componentType);
    const int elemComps = tinygltf::GetNumComponentsInType(acc.type);
    if (compSize <= 0 || elemComps != comps) return false;
    // A byteStride of 0 means the elements are tightly packed, so the stride is then the element's
    // own size.
    const size_t stride = view.byteStride ? view.byteStride : size_t(compSize) * comps;
    const size_t start = view.byteOffset + acc.byteOffset;
    // The last element needs only its own bytes, not a full stride. Ten float triples at stride 32
    // need 32 * 9 + 12 = 300 bytes after `start`, not 320. A count of 0 skips the test, which also
    // keeps count - 1 from wrapping round.
    if (acc.count > 0 && start + stride * (acc.count - 1) + size_t(compSize) * comps > buf.size())
        return false;
    out.resize(acc.count * comps);
    for (size_t i = 0; i < acc.count; ++i)
        for (int c = 0; c < comps; ++c) {
            const unsigned char* p = buf.data() + start + stride * i + size_t(compSize) * c;
            T v{};
            switch (acc.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                // memcpy is used because `p` may not be aligned for the type being read.
                float f;
                std::memcpy(&f, p, 4);
                v = static_cast<T>(f);
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t u;
                std::memcpy(&u, p, 4);
                v = static_cast<T>(u);
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t u;
                std::memcpy(&u, p, 2);
                v = static_cast<T>(u);
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                v = static_cast<T>(*p);
                break;
            default:
                return false;
            }
            out[i * comps + c] = v;
        }
    return true;
}

// A full 16-value matrix takes precedence over separate translation, rotation and scale. Both glTF
// and glm store matrices by columns, so the values copy straight across. Otherwise the product is
// built as T * R * S, so a point is scaled first, then rotated, then moved; missing parts count as
// identity.
glm::mat4 nodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[i]);
        return m;
    }
    glm::mat4 m(1);
    if (n.translation.size() == 3)
        m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF stores a quaternion as x, y, z, w, while this glm constructor takes w first, hence
    // index 3 in front.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(float(n.rotation[3]), float(n.rotation[0]),
                                      float(n.rotation[1]), float(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// The position in `names` is the wheel number stored in Part::wheel, so the order of the list must
// stay in step with that field. The match is exact, and -1 means the node is not a wheel.
int wheelOf(const std::string& node) {
    static const char* const names[] = {"wheel_RL", "wheel_FL", "wheel_RR", "wheel_FR"};
    for (int i = 0; i < 4; ++i)
        if (node == names[i]) return i;
    return -1;
}

// Holds only references to the parsed file, the model being filled and the caller's error string,
// so it must not outlive them.
struct Builder {
    const tinygltf::Model& gltf;
    Model& model;
    std::string& error;
    // The mirror that takes glTF's axes to the game's.
    const glm::mat4 mirror = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));
    bool haveBounds = false;

    // Adds the node and its subtree to the model. `parent` is in glTF's own axes; the mirroring
    // waits until primitive(). The depth limit also ends the recursion if nodes refer to each
    // other in a cycle: roots are depth 0, so 33 levels are accepted.
    bool node(int index, const glm::mat4& parent, int depth) {
        if (index < 0 || index >= static_cast<int>(gltf.nodes.size()) || depth > 32) {
            error = "node " + std::to_string(index) + " does not exist or nests too deep";
            return false;
        }
        const auto& n = gltf.nodes[index];
        const glm::mat4 local = nodeMatrix(n);
        const glm::mat4 world = parent * local;
        // A negative mesh index marks a node that only groups or moves its children.
        if (n.mesh >= 0) {
            if (n.mesh >= static_cast<int>(gltf.meshes.size())) {
                error = "node \"" + n.name + "\" names mesh " + std::to_string(n.mesh) +
                        ", which does not exist";
                return false;
            }
            // The wheel number comes from this node's own name, so a child of a wheel node becomes
            // an ordinary part unless it too has a wheel name.
            const int wheel = wheelOf(n.name);
            for (const auto& prim : gltf.meshes[n.mesh].primitives)
                if (!primitive(n.name, prim, world, wheel)) return false;
        }
        for (int c : n.children)
            if (!node(c, world, depth + 1)) return false;
        return true;
    }

    bool primitive(const std::string& name, const tinygltf::Primitive& prim, const glm::mat4& world,
                   int wheel) {
        // A mode of -1 means the file gave none, and glTF's default is triangles. Other modes are
        // skipped without failing the load.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return true; // lines etc.
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) {
            error = "mesh of node \"" + name + "\" has no POSITION";
            return false;
        }
        std::vector<float> p, nrm, uv;
        if (!readAccessor(gltf, pos->second, 3, p)) {
            error = "node \"" + name + "\": POSITION cannot be read";
            return false;
        }
        auto mesh = std::make_shared<MeshData>();
        const size_t count = p.size() / 3;
        for (size_t i = 0; i < count; ++i)
            mesh->positions.push_back({p[i * 3], p[i * 3 + 1], p[i * 3 + 2]});
        // Normals and texture coordinates are optional. If they are absent, unreadable or differ
        // in count from the positions, the list stays empty and loading goes on; empty normals are
        // computed further down.
        if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end() &&
                                                      readAccessor(gltf, it->second, 3, nrm) &&
                                                      nrm.size() == p.size())
            for (size_t i = 0; i < count; ++i)
                mesh->normals.push_back({nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]});
        if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end() &&
                                                          readAccessor(gltf, it->second, 2, uv) &&
                                                          uv.size() == count * 2)
            for (size_t i = 0; i < count; ++i) mesh->uvs.push_back({uv[i * 2], uv[i * 2 + 1]});
        if (prim.indices >= 0) {
            if (!readAccessor(gltf, prim.indices, 1, mesh->indices)) {
                error = "node \"" + name + "\": indices cannot be read";
                return false;
            }
        } else {
            for (uint32_t i = 0; i < count; ++i) mesh->indices.push_back(i);
        }
        // Indices are checked before use, and one bad index rejects the model. An index equal to
        // `count` is already out of range.
        for (uint32_t i : mesh->indices)
            if (i >= count) {
                error = "node \"" + name + "\": an index points past the vertices";
                return false;
            }
        // Drops a trailing incomplete triangle: 8 indices become 6.
        mesh->indices.resize(mesh->indices.size() / 3 * 3);

        Model::Part part;
        part.node = name;
        part.wheel = wheel;
        // Bake the node's transform into the vertices (mirrored into the game's axes); a wheel
        // keeps its centre as the pivot the renderer turns it about.
        glm::mat4 full = mirror * world * mirror;
        glm::vec3 pivot(0);
        // Column 3 of the matrix is where the node's origin lands in the game's axes. Subtracting
        // it below leaves the wheel's vertices centred on that point, with rotation and scale
        // still baked in.
        if (wheel >= 0) pivot = glm::vec3(full[3]);
        const glm::mat4 bake = glm::translate(glm::mat4(1), -pivot) * full;
        // The inverse transpose keeps normals perpendicular to their surface when the node scales
        // its axes unequally.
        const glm::mat3 nbake = glm::transpose(glm::inverse(glm::mat3(bake)));
        // Negating x cancels the right-hand mirror in `full`, so the result is mirror * world * v.
        // With a node at x = 2 and a vertex at x = 1, `full` moves by -2 and the vertex lands at
        // -2 - 1 = -3, the mirror of 3.
        for (auto& v : mesh->positions) v = glm::vec3(bake * glm::vec4(-v.x, v.y, v.z, 1));
        for (auto& n : mesh->normals) {
            n = glm::normalize(nbake * glm::vec3(-n.x, n.y, n.z));
        }
        // The mirror turns the winding: swap two corners of every triangle.
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3)
            std::swap(mesh->indices[i + 1], mesh->indices[i + 2]);
        // Must follow the corner swap, because flat normals are taken from the winding and would
        // otherwise point inward.
        if (mesh->normals.size() != mesh->positions.size()) computeFlatNormals(*mesh);
        part.pivot = pivot;
        // Bounds are in model space, so a wheel's pivot is added back. The first vertex sets both
        // corners; starting from the default zeros would pull the origin into a box that may not
        // contain it.
        for (const auto& v : mesh->positions) {
            glm::vec3 w = v + pivot;
            if (!haveBounds) model.boundsMin = model.boundsMax = w;
            haveBounds = true;
            model.boundsMin = glm::min(model.boundsMin, w);
            model.boundsMax = glm::max(model.boundsMax, w);
        }
        // Without a valid material the part keeps its defaults, white and no emission.
        if (prim.material >= 0 && prim.material < static_cast<int>(gltf.materials.size())) {
            const auto& mat = gltf.materials[prim.material];
            const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4) part.color = {f[0], f[1], f[2], f[3]};
            if (mat.emissiveFactor.size() == 3)
                part.emissive = {mat.emissiveFactor[0], mat.emissiveFactor[1],
                                 mat.emissiveFactor[2]};
        }
        part.mesh = std::move(mesh);
        model.parts.push_back(std::move(part));
        return true;
    }
};

} // namespace

// Relies on the mesh pointer of each part being set, as primitive() does before it appends one.
size_t Model::triangles() const {
    size_t n = 0;
    for (const auto& p : parts) n += p.mesh->indices.size() / 3;
    return n;
}

// `error` is written only on failure. Part::transform keeps its identity default, because the node
// matrices have gone into the vertices.
std::shared_ptr<const Model> Model::load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // The error_code overload reports trouble by returning false instead of throwing, so a missing
    // file and a directory give the same message.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "cannot open";
        return nullptr;
    }
    tinygltf::TinyGLTF loader;
    tinygltf::Model gltf;
    std::string err, warn;
    // The comparison is case-sensitive; any extension other than ".glb" is parsed as JSON text.
    const bool binary = file.extension() == ".glb";
    const bool ok = binary ? loader.LoadBinaryFromFile(&gltf, &err, &warn, file.string())
                           : loader.LoadASCIIFromFile(&gltf, &err, &warn, file.string());
    if (!ok) {
        error = err.empty() ? "not a glTF 2.0 file" : err;
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    Builder b{gltf, *model, error};
    // defaultScene is negative when the file names none, and scene 0 is used then. If the chosen
    // scene does not exist, the walk starts from the file's node list instead.
    const int scene = gltf.defaultScene >= 0 ? gltf.defaultScene : 0;
    if (scene < static_cast<int>(gltf.scenes.size())) {
        for (int n : gltf.scenes[scene].nodes)
            if (!b.node(n, glm::mat4(1), 0)) return nullptr;
    } else {
        for (int n = 0; n < static_cast<int>(gltf.nodes.size()); ++n)
            if (!b.node(n, glm::mat4(1), 0)) return nullptr;
    }
    // Reached with no parts when, for example, the file holds only lines or points.
    if (model->parts.empty()) {
        error = "no meshes";
        return nullptr;
    }
    return model;
}

} // namespace fl
