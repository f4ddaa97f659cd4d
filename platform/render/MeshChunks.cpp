#include "platform/render/MeshChunks.h"

#include <cmath>
#include <map>
#include <utility>

namespace fl {

std::vector<MeshData> splitIntoCells(const MeshData& mesh, float cell, size_t minTriangles) {
    if (mesh.indices.size() / 3 < minTriangles || cell <= 0) return {mesh};
    const size_t n = mesh.positions.size();
    const bool normals = mesh.normals.size() == n, uvs = mesh.uvs.size() == n;
    std::map<std::pair<int, int>, std::vector<uint32_t>> byCell; // triangle starts, in order
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a >= n || b >= n || c >= n) continue;
        const glm::vec3 centre = (mesh.positions[a] + mesh.positions[b] + mesh.positions[c]) / 3.f;
        byCell[{int(std::floor(centre.x / cell)), int(std::floor(centre.z / cell))}].push_back(
            uint32_t(i));
    }
    std::vector<MeshData> out;
    out.reserve(byCell.size());
    std::vector<uint32_t> remap(n, UINT32_MAX);
    for (const auto& [key, triangles] : byCell) {
        MeshData piece;
        for (uint32_t t : triangles)
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = mesh.indices[t + k];
                if (remap[v] == UINT32_MAX) {
                    remap[v] = uint32_t(piece.positions.size());
                    piece.positions.push_back(mesh.positions[v]);
                    if (normals) piece.normals.push_back(mesh.normals[v]);
                    if (uvs) piece.uvs.push_back(mesh.uvs[v]);
                }
                piece.indices.push_back(remap[v]);
            }
        for (uint32_t t : triangles)
            for (int k = 0; k < 3; ++k) remap[mesh.indices[t + k]] = UINT32_MAX;
        out.push_back(std::move(piece));
    }
    return out;
}

} // namespace fl
