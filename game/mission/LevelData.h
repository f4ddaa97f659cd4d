#pragma once
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace fl {

// A stretch of a level's road that is not on firm ground: a bridge (the land under it falls
// away to a river across the road) or a drop on one side (a cliff, or a quay over water).
struct LevelStretch {
    enum class Kind { Bridge, Drop };
    Kind kind = Kind::Bridge;
    float from = 0, to = 0; // metres along the road
    int side = 1;           // drops: +1 right, -1 left of the driving direction
    float depth = 8;        // metres below the road
    bool water = true;      // a river or the sea below; otherwise rock
};

// One level as the level file gives it: where the road starts, how it runs, and what stands
// along it.
struct LevelLayout {
    std::string name;
    std::string theme; // "town", "hills", "forest", "port", "night", "fields"
    glm::vec3 start{0};
    float heading = 0; // degrees, 0 along +Z, 90 along +X
    float roadWidth = 9;
    float hills = 0; // metres of rolling land away from the road
    // Pieces: "S120" straight, "S80^6" straight rising 6 m, "R90/40" right turn of 90 degrees on a
    // 40 m radius, "L30/60^-3" left turn falling 3 m.
    std::string route;
    std::vector<LevelStretch> stretches;
};

// The road worked out from a layout: its centre line sampled every few metres.
struct LevelPlan {
    std::vector<glm::vec3> centre;  // road surface points
    std::vector<glm::vec3> forward; // unit, flat
    std::vector<float> along;       // metres from the start
    std::vector<int> stretch;       // index into the layout's stretches, or -1
    float length() const { return along.empty() ? 0 : along.back(); }
    glm::vec3 right(size_t i) const { return {forward[i].z, 0, -forward[i].x}; }
};

// Reads the level file; a fault names the file and the level. Throws EngineError.
std::vector<LevelLayout> loadLevelFile(const std::filesystem::path& file);
// Throws EngineError for a route it cannot read.
LevelPlan planLevel(const LevelLayout& layout, float step = 4);

} // namespace fl
