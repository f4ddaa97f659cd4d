#pragma once
#include <glm/glm.hpp>
#include <map>
#include <string>

namespace fl {

// What a surface looks like: a colour, an optional texture (a file under assets/textures or a
// generated texture's name) and the offset of that texture, which scrolling behaviours move.
// Named float properties ("_Rotation" of the sky, "_Emission": how much the surface glows by
// itself) are read by the renderer where it knows them.
struct Material {
    glm::vec4 color{1, 1, 1, 1};
    std::string texture;
    glm::vec2 textureOffset{0, 0};
    glm::vec2 textureScale{1, 1}; // repeats of the texture across the mesh's own coordinates
    std::map<std::string, float> floats;

    float getFloat(const std::string& name, float fallback = 0) const {
        auto it = floats.find(name);
        return it == floats.end() ? fallback : it->second;
    }
    void setFloat(const std::string& name, float v) { floats[name] = v; }
};

} // namespace fl
