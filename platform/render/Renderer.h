#pragma once
#include "platform/core/Ref.h"
#include "platform/render/GlApi.h"
#include "platform/render/Model.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fl {

class World;
class ParticleRenderer;
class MeshRenderer;
struct MeshData;

// What one quality level of the settings screens means for the picture.
struct QualityProfile {
    float renderScale;         // of the window's size
    int shadowMapSize;         // texels along a side
    int softwareShadowMapSize; // the same on a software renderer
    int samples;               // multisampling; 0 for none
    float shadowRange;         // metres around the camera that get shadows
};
const QualityProfile& qualityProfile(int level);

// Draws the scene of a world into the current GL context: every active MeshRenderer through the
// main camera, lit by the sun and ambient light of RenderSettings, with fog, the sky, a shadow
// map while shadows are on, and the particle systems. Step 8 of the frame; it reads the scene
// and changes nothing the game reads (it takes a MeshRenderer's generated mesh once it is on
// the GPU). Repeated meshes go out as one instanced draw per mesh and texture, nearest first so
// hidden pixels are not shaded; the sky fills only what is left. The shadow map holds the casters
// near the camera and is drawn again only when one of them or the camera moved.
// A software renderer (llvmpipe) gets no multisampling: every sample is a pixel it shades.
class Renderer {
  public:
    struct FrameCounts {
        int drawCalls = 0;
        long triangles = 0;
        int objects = 0; // renderers drawn after culling
        int culled = 0;
        bool shadowDrawn = false; // false: the last frame's shadow map still held
    };

    Renderer(std::filesystem::path assetsDir, bool gles);
    ~Renderer();
    // Compiles the shaders; false with `error` set.
    bool init(std::string& error);
    // Draws one frame into the default framebuffer of `width` × `height` pixels. `dt` moves the
    // particles on.
    void render(World& world, int width, int height, float dt);
    const FrameCounts& counts() const { return counts_; }
    // Whether GL_RENDERER names a software rasteriser (known after init).
    bool software() const { return software_; }
    // Meshes on the GPU that the level builder made (they go with their renderers).
    size_t generatedMeshes() const { return generated_.size(); }

  private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        float radius = 0.5f; // bounding sphere about the local origin
        glm::vec3 centre{0};
        bool cull = true; // back faces hidden
    };
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 uv; // texture offset xy, texture scale zw
        // Emissive strength, on screen (1 or 0), in the shadow map (1 or 0), distance from the
        // camera (the drawing order; unused on the GPU).
        glm::vec4 extra;
    };
    struct Batch {
        const GpuMesh* mesh = nullptr;
        GLuint texture = 0;
        bool castShadows = true;
        std::vector<Instance> instances;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0, resolveFbo = 0, resolveColor = 0;
        int width = 0, height = 0, samples = 0;
    };

    static void drop(GpuMesh& mesh); // its GL objects
    GpuMesh* meshFor(const MeshData& data, bool cull);
    GpuMesh* primitive(const std::string& name);
    const Model* model(std::string_view file);
    GLuint texture(const std::string& name);
    struct Cull {
        glm::vec4 view[6];
        glm::vec4 shadow[6];
        bool shadows = false; // a shadow map this frame
        glm::vec3 eye{0};
    };
    void gather(World& world, const Cull& cull);
    void add(const GpuMesh* mesh, GLuint tex, bool shadows, const glm::mat4& m, glm::vec4 color,
             glm::vec4 uv, float emissive, const Cull& cull);
    void sortFrontToBack();
    uint64_t shadowKey(const glm::mat4& lightViewProj, int mode) const;
    void releaseGone();
    void drawBatches(bool shadowPass);
    void ensureTarget(int w, int h, int samples);
    void ensureShadowMap(int size);
    void drawSky(const glm::mat4& invViewRot, const glm::mat4& proj, World& world);

    std::filesystem::path assets_;
    bool gles_;
    GLuint meshPrograms_[3][2] = {}; // by shadow mode, untextured or textured
    GLint twoSided_[3][2] = {};      // their "uTwoSided" (-1: lit per pixel, no such uniform)
    int drawShadowMode_ = 0;         // of this frame's main pass
    GLuint shadowProgram_ = 0, skyProgram_ = 0;
    GLuint instanceVbo_ = 0, emptyVao_ = 0, white_ = 0, clouds_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    Target target_;
    std::map<std::string, std::unique_ptr<GpuMesh>> primitives_;
    struct Generated {
        Ref<MeshRenderer> owner;
        std::vector<std::unique_ptr<GpuMesh>> pieces; // a large mesh in cells of the ground
    };
    std::unordered_map<uint64_t, Generated> generated_; // by the renderer's handle
    std::map<std::string, std::shared_ptr<const Model>, std::less<>>
        models_; // nullptr: failed once
    std::map<std::string, GLuint> textures_;
    std::map<const Model::Part*, std::unique_ptr<GpuMesh>> parts_;
    long frame_ = 0;
    std::set<std::string> reported_; // unknown primitives already logged
    std::vector<Batch> batches_;
    std::vector<size_t> order_; // of batches_, nearest first
    std::map<std::pair<const GpuMesh*, GLuint>, size_t> batchIndex_;
    bool software_ = false;
    uint64_t shadowKey_ = 0; // what the shadow map holds; 0: nothing yet
    std::unique_ptr<ParticleRenderer> particles_;
    FrameCounts counts_;
    size_t instanceCapacity_ = 0;
};

} // namespace fl
