#pragma once
#include "platform/render/GlApi.h"

#include <glm/glm.hpp>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace fl {

class World;

// Simulates and draws the particle systems of a world as camera-facing billboards: fire and the
// coin sparkle glow (added to what is behind), smoke and water are blended over it. The state is
// the window's own; the game never reads a particle.
class ParticleRenderer {
  public:
    static constexpr int kMaxPerSystem = 400;

    explicit ParticleRenderer(bool gles) : gles_(gles) {}
    ~ParticleRenderer();
    bool init(std::string& error);
    void update(World& world, float dt);
    // Returns the draw calls made.
    int draw(const glm::mat4& viewProj, glm::vec3 camRight, glm::vec3 camUp, glm::vec3 camPos,
             glm::vec3 fogColor, float fogDensity);
    size_t liveParticles() const;

  private:
    struct Particle {
        glm::vec3 pos, vel;
        float age, life, size;
    };
    struct System {
        std::vector<Particle> particles;
        float emitDebt = 0, playedFor = 0;
        unsigned plays = 0;
        int effect = 0; // 0 fire, 1 smoke, 2 water, 3 sparkle
        glm::vec4 tint{1};
        long seen = 0;
    };
    struct Vertex {
        glm::vec4 posSize;
        glm::vec4 color;
    };
    bool gles_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    size_t capacity_ = 0;
    std::unordered_map<uint64_t, System> systems_;
    std::vector<Vertex> glow_, blend_;
    std::minstd_rand rng_{12345};
    long frame_ = 0;
};

} // namespace fl
