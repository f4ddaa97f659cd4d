#pragma once
#include "platform/render/MeshData.h"

#include <vector>

namespace fl {

// Cuts a large mesh (a level's land) into pieces by square cells of `cell` metres across the
// ground (x, z of each triangle's centre), so each piece is culled on its own: off screen or
// outside the shadow map it costs nothing. A mesh of fewer than `minTriangles` triangles comes
// back whole, as one piece. Every triangle lands in exactly one piece, with its normals and
// texture coordinates; triangles with an index out of range are left out.
std::vector<MeshData> splitIntoCells(const MeshData& mesh, float cell, size_t minTriangles);

} // namespace fl
