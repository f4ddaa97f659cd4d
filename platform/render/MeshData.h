#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace fl {

// Triangles built at run time (the level builder's road ribbons, land and rails), in the owning
// object's local space. Counter-clockwise front faces; normals may be left empty (the renderer then
// computes flat ones).
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;
};

} // namespace fl
