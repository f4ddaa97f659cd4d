#pragma once
#include "platform/render/MeshData.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace fl {

// A glTF 2.0 model turned into the game's axes (+X right; glTF's +X is the model's left, so X is
// mirrored and the winding turned with it). Every mesh primitive becomes a part, placed by its
// node's transform. Nodes named "wheel_RL", "wheel_FL", "wheel_RR", "wheel_FR" are the wheels:
// they stay at their node's position and the renderer turns them by their MeshRenderer's wheel
// pose (wheelSpin, wheelSteer).
struct Model {
    struct Part {
        std::string node;
        std::shared_ptr<const MeshData> mesh;
        glm::mat4 transform{1}; // model space; for a wheel, the part's rest pose about its pivot
        glm::vec4 color{1, 1, 1, 1};
        glm::vec3 emissive{0, 0, 0};
        int wheel = -1; // 0 rear left, 1 front left, 2 rear right, 3 front right
        glm::vec3 pivot{0};
    };
    std::vector<Part> parts;
    glm::vec3 boundsMin{0}, boundsMax{0};
    size_t triangles() const;

    // Reads a .gltf (or .glb) file. nullptr with `error` set ("cannot open", the reader's message,
    // "no meshes") when the file cannot be used.
    static std::shared_ptr<const Model> load(const std::filesystem::path& file, std::string& error);
};

} // namespace fl
