#pragma once
#include "platform/render/MeshData.h"

#include <memory>
#include <string>
#include <string_view>

namespace fl {

// The built-in meshes a MeshRenderer can name. Each fits the unit cube centred on the origin:
// box 1×1×1; cylinder, cone and sphere 1 across (cylinder and cone along Y, the cone's tip up);
// capsule 0.5 across and 1 tall; plane 1×1 facing +Y. Outward faces wind so that
// cross(b - a, c - a) points out, in the game's axes (+X right, +Y up, +Z forward).
class Primitives {
  public:
    static constexpr const char* kNames[] = {"box",     "cylinder", "sphere",
                                             "capsule", "plane",    "cone"};
    static bool isPrimitive(std::string_view name);
    // "box, cylinder, sphere, capsule, plane, cone", for error messages.
    static std::string names();
    // nullptr for a name that is not a primitive. Built once and shared.
    static std::shared_ptr<const MeshData> get(std::string_view name);

    static MeshData box();
    static MeshData cylinder(int segments = 20);
    static MeshData cone(int segments = 20);
    static MeshData sphere(int rings = 12, int segments = 20);
    static MeshData capsule(int rings = 12, int segments = 20);
    static MeshData plane();
};

// Flat normals for a mesh that has none (each triangle gets its own corners).
void computeFlatNormals(MeshData& mesh);

} // namespace fl
