/*
 * Draws a world each frame from its components. gather turns every MeshRenderer into instances,
 * grouped in batches by mesh and texture; sortFrontToBack orders them; drawBatches sends them
 * first to the shadow map, when its content changed, and then to the scene, followed by the sky
 * and the particles. GPU meshes, models and textures are made at first use and cached, and failed
 * loads are cached with them. The batches and the instance buffer are shared by both passes, so
 * gathering and sorting must come first. init must succeed before render, and all of it needs the
 * GL context current.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/CloudNoise.h"
#include "platform/render/GlShader.h"
#include "platform/render/MeshChunks.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/shaders/Shaders.h"
#include "platform/vehicle/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

namespace fl {

namespace {

// A generated mesh of more triangles than this (a level's land) is drawn in square cells of the
// ground, so only the cells on screen or in the shadow map cost anything.
constexpr size_t kCellTriangles = 2000;
constexpr float kCell = 128; // metres

// In order: picture scale, shadow map size, shadow map size in software, samples per pixel, and
// the width in metres that the shadow map covers. Low draws a 1280x720 window at 896x504.
const QualityProfile kProfiles[3] = {
    {0.7f, 512, 512, 0, 40},   // low
    {1.0f, 1024, 512, 0, 60},  // medium
    {1.0f, 2048, 1024, 4, 80}, // high
};

// Planes of a view-projection matrix, pointing inwards (Gribb and Hartmann).
void frustumPlanes(const glm::mat4& m, glm::vec4 out[6]) {
    // GLM stores columns, so the transpose makes t[i] the i-th row. A point is inside when -w <=
    // x, y, z <= w in clip space, and each of the six sums is one of those inequalities written as
    // a plane.
    const glm::mat4 t = glm::transpose(m);
    out[0] = t[3] + t[0];
    out[1] = t[3] - t[0];
    out[2] = t[3] + t[1];
    out[3] = t[3] - t[1];
    out[4] = t[3] + t[2];
    out[5] = t[3] - t[2];
    // With unit normals the plane equation gives a distance in metres, which sphereVisible
    // compares with a radius.
    for (int i = 0; i < 6; ++i) out[i] /= glm::length(glm::vec3(out[i]));
}

// Rejects a sphere only when it lies wholly behind one plane: 3 m behind is out with a radius of 2
// and in with a radius of 4. Near the corners a sphere can pass without being visible, which costs
// a draw but loses nothing.
bool sphereVisible(const glm::vec4 planes[6], glm::vec3 c, float r) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(glm::vec3(planes[i]), c) + planes[i].w < -r) return false;
    return true;
}

// Locations 3 to 9 take the 28 floats of an Instance: four matrix columns, colour, uv and the
// extra values, one set per instance. The mesh's vertex array and instanceVbo_ must both be bound,
// because each pointer records the buffer bound at that moment.
void bindInstanceAttributes() {
    for (int i = 0; i < 7; ++i) {
        gl::EnableVertexAttribArray(3 + i);
        gl::VertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 28,
                                reinterpret_cast<void*>(sizeof(float) * 4 * i));
        gl::VertexAttribDivisor(3 + i, 1);
    }
}

} // namespace

// Levels outside the table get the nearest one.
const QualityProfile& qualityProfile(int level) {
    return kProfiles[std::clamp(level, 0, 2)];
}

Renderer::Renderer(std::filesystem::path assetsDir, bool gles)
    : assets_(std::move(assetsDir)), gles_(gles) {}

// Frees the GL objects and leaves the GpuMesh itself to its owner. Deleting a unique_ptr to a
// GpuMesh elsewhere in this code is always preceded by this call.
void Renderer::drop(GpuMesh& m) {
    gl::DeleteVertexArrays(1, &m.vao);
    gl::DeleteBuffers(1, &m.vbo);
    gl::DeleteBuffers(1, &m.ibo);
    m.vao = m.vbo = m.ibo = 0;
}

// GL ignores the name 0 in these deletes, so objects that were not made are no trouble. The
// context has to be current still.
Renderer::~Renderer() {
    for (auto& [k, m] : primitives_) drop(*m);
    for (auto& [k, g] : generated_)
        for (auto& m : g.pieces) drop(*m);
    for (auto& [k, m] : parts_) drop(*m);
    for (auto& [k, t] : textures_) gl::DeleteTextures(1, &t);
    particles_.reset();
    if (target_.fbo) {
        gl::DeleteFramebuffers(1, &target_.fbo);
        gl::DeleteRenderbuffers(1, &target_.color);
        gl::DeleteRenderbuffers(1, &target_.depth);
    }
    if (target_.resolveFbo) {
        gl::DeleteFramebuffers(1, &target_.resolveFbo);
        gl::DeleteRenderbuffers(1, &target_.resolveColor);
    }
    gl::DeleteFramebuffers(1, &shadowFbo_);
    gl::DeleteTextures(1, &shadowTex_);
    gl::DeleteTextures(1, &white_);
    gl::DeleteTextures(1, &clouds_);
    gl::DeleteBuffers(1, &instanceVbo_);
    gl::DeleteVertexArrays(1, &emptyVao_);
    for (auto& row : meshPrograms_)
        for (GLuint p : row) gl::DeleteProgram(p);
    gl::DeleteProgram(shadowProgram_);
    gl::DeleteProgram(skyProgram_);
}

// Stops at the first program that fails to build, with error filled in. The instance buffer is
// created here because meshFor writes it into every vertex array it makes.
bool Renderer::init(std::string& error) {
    const auto* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    // Known software rasterisers are recognised by their renderer string. A missing string counts
    // as hardware.
    software_ = renderer.find("llvmpipe") != std::string::npos ||
                renderer.find("softpipe") != std::string::npos ||
                renderer.find("SwiftShader") != std::string::npos;
    if (software_)
        Log::info("render: " + renderer +
                  " draws in software; no multisampling, lighting per vertex");
    // A software renderer shades every pixel on the processor: there the light is worked out at
    // the vertices and a pixel only adds it up with its shadow.
    const char* vertex = software_ ? embedded::kMeshVertexLit : embedded::kMeshVertex;
    const char* fragmentBody = software_ ? embedded::kMeshFragmentLit : embedded::kMeshFragment;
    // Six programs, one for each shadow mode with and without a texture, chosen by #define so that
    // no pixel pays for a branch. drawBatches picks one by the same two indices.
    for (int shadow = 0; shadow < 3; ++shadow)
        for (int textured = 0; textured < 2; ++textured) {
            const std::string fragment = "#define SHADOW " + std::to_string(shadow) +
                                         "\n#define TEXTURED " + std::to_string(textured) + "\n" +
                                         fragmentBody;
            GLuint& p = meshPrograms_[shadow][textured];
            p = gl::buildProgram(gles_, vertex, fragment.c_str(), "mesh", error);
            if (!p) return false;
            // Uniform calls act on the program in use. Sampler units stay with the program, so
            // setting them once is enough: surface texture on unit 0, shadow map on unit 1.
            gl::UseProgram(p);
            gl::Uniform1i(gl::GetUniformLocation(p, "uTex"), 0);
            gl::Uniform1i(gl::GetUniformLocation(p, "uShadow"), 1);
            // The location is -1 where the shader has no such uniform; drawBatches tests for that.
            twoSided_[shadow][textured] = gl::GetUniformLocation(p, "uTwoSided");
        }
    shadowProgram_ = gl::buildProgram(gles_, embedded::kShadowVertex, embedded::kShadowFragment,
                                      "shadow", error);
    if (!shadowProgram_) return false;
    // The sky's view ray is linear across the screen, so its vertex shader works it out at the
    // three corners and lets it be interpolated rather than per pixel.
    skyProgram_ =
        gl::buildProgram(gles_, embedded::kSkyVertex, embedded::kSkyFragment, "sky", error);
    if (!skyProgram_) return false;
    gl::GenBuffers(1, &instanceVbo_);
    // The sky is drawn without any vertex data, yet a core profile still wants a vertex array
    // bound.
    gl::GenVertexArrays(1, &emptyVao_);
    // One white pixel stands for "no texture". drawBatches compares against this name to choose
    // the untextured program.
    gl::GenTextures(1, &white_);
    gl::BindTexture(GL_TEXTURE_2D, white_);
    const uint8_t px[4] = {255, 255, 255, 255};
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The clouds: a small tiling texture, cheaper for a software renderer than noise computed
    // per pixel.
    {
        constexpr int n = 192;
        const std::vector<uint8_t> px = cloudNoise(n);
        gl::GenTextures(1, &clouds_);
        gl::BindTexture(GL_TEXTURE_2D, clouds_);
        // Rows of one-byte pixels are packed with no padding; GL's default alignment of 4 would
        // misread a width not divisible by 4.
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, n, n, 0, GL_RED, GL_UNSIGNED_BYTE, px.data());
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // A tiny map, so that a valid depth texture can be bound for the mesh programs even while
    // shadows are off. render replaces it with the real size once they are on.
    ensureShadowMap(16);
    particles_ = std::make_unique<ParticleRenderer>(gles_);
    if (!particles_->init(error)) return false;
    gl::checkErrors("renderer set-up");
    return true;
}

// Uploads one mesh and returns it through a raw pointer that the caller must own; the callers put
// it in a unique_ptr straight away. cull says whether back faces may be skipped.
Renderer::GpuMesh* Renderer::meshFor(const MeshData& src, bool cull) {
    MeshData data = src;
    // Normals come before texture coordinates, because flat normals give each triangle its own
    // corners and so change the number of positions that uvs must match.
    if (data.normals.size() != data.positions.size()) computeFlatNormals(data);
    if (data.uvs.size() != data.positions.size()) data.uvs.assign(data.positions.size(), {0, 0});
    auto m = std::make_unique<GpuMesh>();
    m->cull = cull;
    glm::vec3 lo(0), hi(0);
    // Starting from the first point keeps the origin out of the bounds of a mesh that lies
    // elsewhere. An empty mesh gets a radius of 0.
    if (!data.positions.empty()) lo = hi = data.positions[0];
    for (auto& p : data.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // A sphere around the bounding box: its middle, and half its diagonal. A unit box gets a
    // radius of 0.87.
    m->centre = (lo + hi) * 0.5f;
    m->radius = glm::length(hi - lo) * 0.5f;
    std::vector<float> interleaved;
    // Eight floats a vertex: position, normal, uv. That makes the stride 32 bytes, with the normal
    // at byte 12 and the uv at byte 24.
    interleaved.reserve(data.positions.size() * 8);
    for (size_t i = 0; i < data.positions.size(); ++i) {
        interleaved.insert(interleaved.end(),
                           {data.positions[i].x, data.positions[i].y, data.positions[i].z,
                            data.normals[i].x, data.normals[i].y, data.normals[i].z, data.uvs[i].x,
                            data.uvs[i].y});
    }
    gl::GenVertexArrays(1, &m->vao);
    gl::BindVertexArray(m->vao);
    gl::GenBuffers(1, &m->vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, m->vbo);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)),
                   interleaved.data(), GL_STATIC_DRAW);
    gl::GenBuffers(1, &m->ibo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    m->indexCount = static_cast<GLsizei>(data.indices.size());
    const GLsizei stride = sizeof(float) * 8;
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    // All meshes read their instances from this one buffer. drawBatches may give it new storage,
    // but its name stays the same, so the vertex arrays remain valid.
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    bindInstanceAttributes();
    // The index buffer binding belongs to the vertex array, so the array is unbound while that
    // buffer is still attached.
    gl::BindVertexArray(0);
    return m.release();
}

// nullptr for a name that is no primitive, which gather turns into the magenta box. The plane is
// the one primitive drawn from both sides, since it has no back of its own.
Renderer::GpuMesh* Renderer::primitive(const std::string& name) {
    auto it = primitives_.find(name);
    if (it != primitives_.end()) return it->second.get();
    auto data = Primitives::get(name);
    if (!data) return nullptr;
    GpuMesh* m = meshFor(*data, name != "plane");
    primitives_.emplace(name, std::unique_ptr<GpuMesh>(m));
    return m;
}

// A failed load is stored as a null entry, so it is logged once and the disk is not tried again
// every frame. The cache keeps the model alive, which parts_ relies on, as it is keyed by the
// addresses of the model's parts.
const Model* Renderer::model(std::string_view name) {
    auto it = models_.find(name);
    if (it == models_.end()) {
        const std::string file(name);
        std::string error;
        std::shared_ptr<const Model> m;
        if (file.empty() || file.find("..") != std::string::npos || file.front() == '/')
            error = "must name a file inside assets/models";
        else
            m = Model::load(assets_ / "models" / file, error);
        if (!m)
            Log::error("render: model \"" + (assets_ / "models" / file).string() + "\": " + error +
                       "; drawing a magenta box instead");
        it = models_.emplace(file, m).first;
    }
    return it->second.get();
}

// The empty name gives white_. A file that cannot be used has its placeholder stored under its
// name, so the error is logged once and later calls find it in the cache.
GLuint Renderer::texture(const std::string& name) {
    if (name.empty()) return white_;
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    RgbaImage img;
    std::string error;
    const auto path = assets_ / "textures" / name;
    // A name that leaves the folder short-circuits before the load, so error stays empty and the
    // message below supplies its own reason.
    if (name.find("..") != std::string::npos || name.front() == '/' ||
        !RgbaImage::load(path, img, error)) {
        Log::error("render: texture \"" + path.string() +
                   "\": " + (error.empty() ? "must name a file inside assets/textures" : error) +
                   "; drawing a magenta check instead");
        img = RgbaImage::placeholder();
    }
    GLuint t = 0;
    gl::GenTextures(1, &t);
    gl::BindTexture(GL_TEXTURE_2D, t);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   img.rgba.data());
    gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Images up to two pixels wide keep hard edges when magnified instead of melting into a
    // gradient.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                      img.width <= 2 ? GL_NEAREST : GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    textures_.emplace(name, t);
    return t;
}

// Puts one instance of a mesh into the batch for its mesh and texture, or counts it as culled when
// neither the view nor the shadow map can contain it. Both passes read the same instance and tell
// by its flags whether it concerns them.
void Renderer::add(const GpuMesh* mesh, GLuint tex, bool shadows, const glm::mat4& m,
                   glm::vec4 color, glm::vec4 uv, float emissive, const Cull& cull) {
    const glm::vec3 c = glm::vec3(m * glm::vec4(mesh->centre, 1));
    // The sphere grows with the longest axis of the matrix, so it still encloses a mesh stretched
    // unevenly: a unit box scaled by (1, 2, 3) gets 0.87 * 3 = 2.6. One square root of the largest
    // squared length is enough.
    const float s = std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                                        glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                                        glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
    const float radius = mesh->radius * s;
    const bool visible = sphereVisible(cull.view, c, radius);
    // Off-screen casters still throw shadows onto what is on screen, but only those inside the
    // shadow map's box reach it.
    shadows = shadows && cull.shadows && sphereVisible(cull.shadow, c, radius);
    if (!visible && !shadows) {
        ++counts_.culled;
        return;
    }
    // Batches hold an index into batches_ and not a pointer, because push_back may move the
    // vector.
    auto key = std::make_pair(mesh, tex);
    auto it = batchIndex_.find(key);
    if (it == batchIndex_.end()) {
        it = batchIndex_.emplace(key, batches_.size()).first;
        batches_.push_back({mesh, tex, shadows, {}});
    }
    Batch& b = batches_[it->second];
    // Set if any instance casts, and not cleared between frames; the flag in each instance decides
    // in the end.
    b.castShadows = b.castShadows || shadows;
    // The last vector is read on the processor too: x is the glow, y is 1 on screen, z is 1 for a
    // shadow caster, and w is the distance from the camera that sortFrontToBack uses.
    b.instances.push_back(
        {m,
         color,
         uv,
         {emissive, visible ? 1.f : 0.f, shadows ? 1.f : 0.f, glm::length(c - cull.eye)}});
    // A caster off screen counts as culled although its instance stays for the shadow pass.
    if (visible)
        ++counts_.objects;
    else
        ++counts_.culled;
}

// Rebuilds the instance lists from the world's MeshRenderers, creating GPU meshes on the way.
// planes must belong to the camera and light of this frame.
void Renderer::gather(World& world, const Cull& planes) {
    ++frame_;
    // The lists are emptied but the batches stay, so their memory and the indices in batchIndex_
    // are reused from frame to frame.
    for (auto& b : batches_) b.instances.clear();
    GpuMesh* placeholder = primitive("box");
    for (MeshRenderer* r : world.eachComponent<MeshRenderer>()) {
        const SceneObject& o = r->object();
        // Read from right to left: the mesh is scaled, then shifted, then placed with its object,
        // so size does not scale offset. With size 2 and offset 3, a corner at 0.5 lands at 4.
        const glm::mat4 base = o.localToWorld() * glm::translate(glm::mat4(1), r->offset) *
                               glm::scale(glm::mat4(1), r->size);
        const glm::vec4 uv{r->textureOffset, r->textureScale};
        // Either source can make the object glow, and the stronger one wins.
        const float glow = std::max(r->emission, r->getFloat("_Emission", 0));
        const GLuint tex = texture(r->texture);
        if (r->mesh.empty()) {
            // A generated mesh goes up once; then its CPU copy goes, as nothing else reads it.
            const uint64_t key = (uint64_t(r->handleIndex()) << 32) | r->handleGeneration();
            auto it = generated_.find(key);
            if (r->generated) {
                if (it == generated_.end()) it = generated_.emplace(key, Generated{r, {}}).first;
                // A renderer can hand over a new mesh later; the pieces of the old one are freed
                // before the new ones go up.
                for (auto& m : it->second.pieces) drop(*m);
                it->second.pieces.clear();
                // Each cell becomes a mesh with its own bounds, so add can cull the cells one by
                // one. They are drawn from both sides.
                for (const MeshData& piece : splitIntoCells(*r->generated, kCell, kCellTriangles))
                    it->second.pieces.emplace_back(meshFor(piece, false));
                r->generated.reset();
            }
            // Nothing has been handed over yet, so there is nothing to draw.
            if (it == generated_.end()) continue;
            for (auto& m : it->second.pieces)
                add(m.get(), tex, r->castShadows, base, r->color, uv, glow, planes);
        } else if (r->mesh.rfind("model:", 0) == 0) {
            const Model* m = model(std::string_view(r->mesh).substr(6));
            if (!m) {
                add(placeholder, white_, r->castShadows, base, {1, 0, 1, 1}, {0, 0, 1, 1}, 0.6f,
                    planes);
                continue;
            }
            for (const auto& p : m->parts) {
                // Parts are shared by every object that uses the model and are uploaded when one
                // is first gathered.
                auto it = parts_.find(&p);
                if (it == parts_.end())
                    it = parts_.emplace(&p, std::unique_ptr<GpuMesh>(meshFor(*p.mesh, true))).first;
                glm::mat4 local = glm::translate(glm::mat4(1), p.pivot);
                // The last rotation written is the first applied: the wheel rolls about its axle,
                // then a front wheel (1 or 3) turns about the vertical, then it moves to its
                // pivot. Swapped round, a steered wheel would roll about an axle that had not
                // turned with it.
                if (p.wheel >= 0) {
                    if (p.wheel == 1 || p.wheel == 3)
                        local = glm::rotate(local, glm::radians(r->wheelSteer), glm::vec3(0, 1, 0));
                    local = glm::rotate(local, glm::radians(r->wheelSpin), glm::vec3(1, 0, 0));
                }
                // A part's emissive colour is reduced to its strongest channel, as an instance
                // carries a single glow value.
                const float e =
                    std::max(glow, std::max({p.emissive.r, p.emissive.g, p.emissive.b}));
                add(it->second.get(), tex, r->castShadows, base * local, r->color * p.color, uv, e,
                    planes);
            }
        } else if (GpuMesh* m = primitive(r->mesh)) {
            add(m, tex, r->castShadows, base, r->color, uv, glow, planes);
        } else {
            // insert reports whether the name is new, so each unknown name is logged once and not
            // every frame.
            if (reported_.insert(r->mesh).second)
                Log::error("render: " + o.name() + ": unknown primitive \"" + r->mesh +
                           "\" (primitives: " + Primitives::names() +
                           "); drawing a magenta box instead");
            add(placeholder, white_, r->castShadows, base, {1, 0, 1, 1}, {0, 0, 1, 1}, 0.6f,
                planes);
        }
    }
}

// Near things first, so the depth test can reject hidden pixels before they are shaded. Batches
// left without instances do not enter order_, which drawBatches walks.
void Renderer::sortFrontToBack() {
    order_.clear();
    for (size_t i = 0; i < batches_.size(); ++i) {
        auto& list = batches_[i].instances;
        if (list.empty()) continue;
        std::sort(list.begin(), list.end(),
                  [](const Instance& a, const Instance& b) { return a.extra.w < b.extra.w; });
        order_.push_back(i);
    }
    // A batch goes in at its nearest instance on screen.
    auto nearest = [this](size_t i) {
        for (const Instance& in : batches_[i].instances)
            if (in.extra.y > 0.5f) return in.extra.w;
        return std::numeric_limits<float>::max();
    };
    std::sort(order_.begin(), order_.end(),
              [&](size_t a, size_t b) { return nearest(a) < nearest(b); });
}

uint64_t Renderer::shadowKey(const glm::mat4& lightViewProj, int mode) const {
    // What the map would hold: the light's box and every caster in it, to a centimetre and a
    // fraction of a degree. The sum keeps it independent of the drawing order.
    auto mix = [](uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        return h ^ (h >> 33);
    };
    // Rounding lets tiny movements of a caster pass without a redraw. The fourth column is its
    // position in metres: 1.231 and 1.234 both become 123, while 1.238 becomes 124.
    auto hashMatrix = [&](const glm::mat4& m, float scale) {
        uint64_t h = 0x9e3779b97f4a7c15ull;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                h = mix(h ^ uint64_t(int64_t(std::lround(m[c][r] * (c == 3 ? 100.f : scale)))));
        return h;
    };
    // The map size is part of the key, so a map that ensureShadowMap has just made, whose content
    // is undefined, gets drawn.
    uint64_t key =
        mix(hashMatrix(lightViewProj, 1e5f) ^ uint64_t(mode) ^ (uint64_t(shadowSize_) << 8));
    for (const Batch& b : batches_) {
        const uint64_t mesh = mix(reinterpret_cast<uintptr_t>(b.mesh));
        for (const Instance& i : b.instances)
            if (i.extra.z > 0.5f) key += mix(hashMatrix(i.model, 200.f) ^ mesh);
    }
    // 0 is what releaseGone stores to force a redraw, so no real key may be 0.
    return key ? key : 1;
}

// Frees generated meshes whose renderer no longer exists. Primitives, model parts and textures are
// shared and stay cached until the Renderer goes.
void Renderer::releaseGone() {
    bool dropped = false;
    for (auto it = generated_.begin(); it != generated_.end();) {
        if (it->second.owner.alive()) {
            ++it;
            continue;
        }
        for (auto& m : it->second.pieces) drop(*m);
        it = generated_.erase(it);
        dropped = true;
    }
    if (!dropped) return;
    // Batches of meshes that went would point at nothing; the next frame makes them again.
    batches_.clear();
    batchIndex_.clear();
    // Mesh addresses enter the shadow key, and a new mesh may land on a freed address, so the
    // stored key is dropped too.
    shadowKey_ = 0;
}

// Draws each batch in order_ with one instanced call, for the pass asked for. The shadow pass uses
// whatever program and state the caller has set; the scene pass picks its program, texture and
// culling per batch.
void Renderer::drawBatches(bool shadowPass) {
    // Static so that it keeps its memory between calls.
    static std::vector<Instance> scratch;
    GLuint current = 0;
    for (size_t index : order_) {
        const Batch& b = batches_[index];
        if (b.instances.empty() || (shadowPass && !b.castShadows)) continue;
        scratch.clear();
        // The two passes want different instances of the same batch: z marks casters, y marks what
        // is on screen.
        for (const auto& i : b.instances)
            if ((shadowPass ? i.extra.z : i.extra.y) > 0.5f) scratch.push_back(i);
        if (scratch.empty()) continue;
        const std::vector<Instance>* list = &scratch;
        const size_t bytes = list->size() * sizeof(Instance);
        gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // New storage at least twice the old size, so a growing scene settles after a few frames.
        if (bytes > instanceCapacity_) {
            instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
            gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
        }
        // Every batch writes from the start of the buffer. That is allowed because GL carries out
        // commands in order, so an earlier draw still sees its own data.
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), list->data());
        if (!shadowPass) {
            const int textured = b.texture != white_ ? 1 : 0;
            const GLuint program = meshPrograms_[drawShadowMode_][textured];
            // The program changes only when the batch needs another one; current starts at 0
            // because the caller may have left any program in use.
            if (program != current) gl::UseProgram(current = program);
            const GLint twoSided = twoSided_[drawShadowMode_][textured];
            // Meshes that are not culled show their back faces, and the shader is told so.
            if (twoSided >= 0) gl::Uniform1i(twoSided, b.mesh->cull ? 0 : 1);
            gl::BindTexture(GL_TEXTURE_2D, b.texture);
            if (b.mesh->cull)
                gl::Enable(GL_CULL_FACE);
            else
                gl::Disable(GL_CULL_FACE);
        }
        gl::BindVertexArray(b.mesh->vao);
        gl::DrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                  static_cast<GLsizei>(list->size()));
        ++counts_.drawCalls;
        counts_.triangles += long(b.mesh->indexCount / 3) * long(list->size());
    }
    gl::BindVertexArray(0);
}

// Keeps the offscreen picture while size and sample count stay the same, and otherwise builds it
// again. With 0 samples the multisample call gives ordinary storage, so both cases share this
// path.
void Renderer::ensureTarget(int w, int h, int samples) {
    if (target_.width == w && target_.height == h && target_.samples == samples && target_.fbo)
        return;
    if (target_.fbo) {
        gl::DeleteFramebuffers(1, &target_.fbo);
        gl::DeleteRenderbuffers(1, &target_.color);
        gl::DeleteRenderbuffers(1, &target_.depth);
    }
    if (target_.resolveFbo) {
        gl::DeleteFramebuffers(1, &target_.resolveFbo);
        gl::DeleteRenderbuffers(1, &target_.resolveColor);
        // Zeroed because the new target may have no samples and then no resolve buffer takes their
        // place; otherwise the next rebuild or the destructor would delete old names.
        target_.resolveFbo = target_.resolveColor = 0;
    }
    target_.width = w;
    target_.height = h;
    target_.samples = samples;
    gl::GenFramebuffers(1, &target_.fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    gl::GenRenderbuffers(1, &target_.color);
    gl::BindRenderbuffer(GL_RENDERBUFFER, target_.color);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                target_.color);
    gl::GenRenderbuffers(1, &target_.depth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, target_.depth);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                target_.depth);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("render: the scene's framebuffer is incomplete");
    if (samples > 0) {
        // A multisampled picture resolves at its own size; scaling comes after.
        gl::GenFramebuffers(1, &target_.resolveFbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, target_.resolveFbo);
        gl::GenRenderbuffers(1, &target_.resolveColor);
        gl::BindRenderbuffer(GL_RENDERBUFFER, target_.resolveColor);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    target_.resolveColor);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Replaces the depth texture when the size changes and attaches the new one to the same
// framebuffer.
void Renderer::ensureShadowMap(int size) {
    if (size == shadowSize_) return;
    if (!shadowFbo_) gl::GenFramebuffers(1, &shadowFbo_);
    if (shadowTex_) gl::DeleteTextures(1, &shadowTex_);
    gl::GenTextures(1, &shadowTex_);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns how much of the spot is lit and not a depth, and linear
    // filtering blends the results of neighbouring texels.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // There is no colour attachment, so drawing to and reading from colour are switched off.
    const GLenum none = GL_NONE;
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("render: the shadow map's framebuffer is incomplete");
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize_ = size;
}

// One frame, in an order that matters: camera and light, then gathering, then shadow map, scene,
// sky, particles, and last the copy to the window. A window without area draws nothing, and its
// particles stand still as well, since they are advanced further down.
void Renderer::render(World& world, int width, int height, float dt) {
    counts_ = {};
    if (width <= 0 || height <= 0) return;
    const RenderSettings* settings = world.service<RenderSettings>();
    // A world that provides no settings is drawn with the default ones.
    static const RenderSettings defaults;
    const RenderSettings& rs = settings ? *settings : defaults;
    const QualityProfile& q = qualityProfile(rs.qualityLevel());
    const int w = std::max(1, int(width * q.renderScale));
    const int h = std::max(1, int(height * q.renderScale));

    // The camera: the game's axes look along +Z; GL's eye looks along -Z.
    glm::vec3 camPos(0, 5, -10);
    // Used when the world has no main camera: 5 m up, 10 m back, tilted 15 degrees down.
    glm::quat camRot = glm::quat(glm::vec3(glm::radians(15.f), 0, 0));
    float fov = 60, nearClip = 0.3f, farClip = 1000;
    if (const Camera* cam = Camera::main(world)) {
        camPos = cam->object().position();
        camRot = cam->object().rotation();
        fov = cam->fieldOfView;
        nearClip = cam->nearClip;
        farClip = cam->farClip;
    }
    const glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
    // The conjugate of a unit rotation is its inverse. The rotation is kept apart from the
    // translation because the sky needs it alone.
    const glm::mat4 viewRot = flip * glm::mat4_cast(glm::conjugate(camRot));
    const glm::mat4 view = viewRot * glm::translate(glm::mat4(1), -camPos);
    // The aspect ratio comes from the window and not the scaled picture, whose rounded size could
    // differ slightly.
    const glm::mat4 proj =
        glm::perspective(glm::radians(std::clamp(fov, 1.f, 179.f)), float(width) / float(height),
                         std::max(nearClip, 0.01f), std::max(farClip, nearClip + 0.1f));
    const glm::mat4 viewProj = proj * view;
    // Renderers that went with their scene take their meshes with them (checked once a second).
    if (frame_ % 60 == 0) releaseGone();

    // Shadows: an orthographic view from the sun over the stretch in front of the camera,
    // snapped to whole texels so the edges do not crawl as the camera moves.
    const glm::vec3 sunDir = glm::normalize(rs.sunDirection);
    const int shadowMode = rs.shadows() == ShadowQuality::Off        ? 0
                           : rs.shadows() == ShadowQuality::HardOnly ? 1
                                                                     : 2;
    glm::mat4 lightViewProj(1);
    if (shadowMode) {
        // On a software renderer the map is process memory and every texel a pixel to clear and
        // fill (the high level's 2048² alone is 16 MB): a smaller one there.
        const int mapSize = software_ ? q.softwareShadowMapSize : q.shadowMapSize;
        ensureShadowMap(mapSize);
        // Half the covered width: 40 m each way at the high level.
        const float r = q.shadowRange * 0.5f;
        glm::vec3 fwd = camRot * glm::vec3(0, 0, 1);
        // The view direction is laid flat so that looking up or down does not pull the map off the
        // ground. Looking straight down leaves almost no direction, and the map then stays centred
        // on the camera.
        fwd.y = 0;
        if (glm::length(fwd) > 1e-3f) fwd = glm::normalize(fwd);
        // At the high level the centre lies 32 m ahead, so little of the map is spent behind the
        // camera.
        glm::vec3 centre = camPos + fwd * (r * 0.8f);
        // lookAt fails when its up vector runs along the view, so a sun almost overhead takes
        // another axis.
        const glm::vec3 up = std::abs(sunDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::mat4 lv = glm::lookAt(glm::vec3(0), sunDir, up);
        glm::vec3 lc = glm::vec3(lv * glm::vec4(centre, 1));
        // At the high level on a graphics card a texel is 80 / 2048 = 0.039 m; a centre at x =
        // 1.00 is snapped to 0.977.
        const float texel = 2 * r / float(mapSize);
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        // The light looks down its own -Z, so the centre lies at distance -lc.z. The 150 m on
        // either side let tall or distant casters between the sun and the ground into the map.
        const glm::mat4 lproj =
            glm::ortho(lc.x - r, lc.x + r, lc.y - r, lc.y + r, -lc.z - 150.f, -lc.z + 150.f);
        lightViewProj = lproj * lv;
    }
    // Both sets of planes are needed by gather. With shadows off the light's matrix is still the
    // identity, and cull.shadows keeps add from looking at it.
    Cull cull;
    frustumPlanes(viewProj, cull.view);
    frustumPlanes(lightViewProj, cull.shadow);
    cull.shadows = shadowMode != 0;
    cull.eye = camPos;
    gather(world, cull);
    sortFrontToBack();

    gl::Enable(GL_DEPTH_TEST);
    // LEQUAL and not LESS: the depth buffer is cleared to 1, and the sky drawn at exactly that
    // depth has to pass.
    gl::DepthFunc(GL_LEQUAL);
    // Clearing depth obeys the depth mask, so writing must be on before the clears below.
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_SCISSOR_TEST);
    // The flip in the view matrix mirrors the picture, so outward faces appear clockwise.
    gl::FrontFace(GL_CW);
    const uint64_t key = shadowMode ? shadowKey(lightViewProj, shadowMode) : 0;
    // While light and casters stand still the map from an earlier frame is used again.
    if (shadowMode && key != shadowKey_) {
        shadowKey_ = key;
        counts_.shadowDrawn = true;
        gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        gl::Viewport(0, 0, shadowSize_, shadowSize_);
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        // Open meshes must cast from either side, so nothing is culled; the offset below pushes
        // the stored depths back a little so that lit surfaces do not shadow themselves.
        gl::Disable(GL_CULL_FACE);
        gl::Enable(GL_POLYGON_OFFSET_FILL);
        gl::PolygonOffset(2.0f, 4.0f);
        gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gl::UseProgram(shadowProgram_);
        gl::UniformMatrix4fv(gl::GetUniformLocation(shadowProgram_, "uLightViewProj"), 1, GL_FALSE,
                             glm::value_ptr(lightViewProj));
        drawBatches(true);
        gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl::Disable(GL_POLYGON_OFFSET_FILL);
    }

    // The scene, into an offscreen picture when it is scaled or multisampled.
    const int samples = software_ ? 0 : q.samples;
    // The medium level at full size without samples draws straight into the window and saves the
    // copy at the end.
    const bool offscreen = samples > 0 || w != width || h != height;
    if (offscreen) {
        ensureTarget(w, h, samples);
        gl::BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    } else {
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    gl::Viewport(0, 0, w, h);
    const Material& sky = rs.sky;
    const glm::vec3 zenith = glm::vec3(0.36f, 0.58f, 0.86f) * glm::vec3(sky.color);
    // One colour serves as clear colour, fog and lower sky, so distant objects fade into the sky
    // without an edge.
    const glm::vec3 horizon = glm::mix(zenith, glm::vec3(0.86f, 0.9f, 0.95f), 0.72f);
    gl::ClearColor(horizon.r, horizon.g, horizon.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // A software renderer pays for every shadow tap on every pixel (a quarter of the frame for
    // four): there the soft shadow is the one filtered tap, which already blends 2x2 texels.
    drawShadowMode_ = software_ && shadowMode == 2 ? 1 : shadowMode;
    // Both the textured and the untextured program of the current mode get the frame's values,
    // since drawBatches may switch between them. The other modes are left alone, as they are not
    // drawn this frame.
    for (GLuint program : meshPrograms_[drawShadowMode_]) {
        gl::UseProgram(program);
        auto u = [&](const char* n) { return gl::GetUniformLocation(program, n); };
        gl::UniformMatrix4fv(u("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        gl::UniformMatrix4fv(u("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
        gl::Uniform3f(u("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
        gl::Uniform3f(u("uSunColor"), rs.sunColor.r, rs.sunColor.g, rs.sunColor.b);
        gl::Uniform3f(u("uAmbSky"), rs.ambientSky.r, rs.ambientSky.g, rs.ambientSky.b);
        gl::Uniform3f(u("uAmbGround"), rs.ambientGround.r, rs.ambientGround.g, rs.ambientGround.b);
        gl::Uniform3f(u("uCamPos"), camPos.x, camPos.y, camPos.z);
        gl::Uniform3f(u("uFogColor"), horizon.r, horizon.g, horizon.b);
        gl::Uniform1f(u("uFogDensity"), rs.fogDensity);
        gl::Uniform1f(u("uShadowTexel"), 1.0f / float(std::max(shadowSize_, 1)));
    }
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
    // Back to unit 0, because drawBatches binds its textures to whichever unit is active.
    gl::ActiveTexture(GL_TEXTURE0);
    gl::CullFace(GL_BACK);
    drawBatches(false);
    gl::Disable(GL_CULL_FACE);

    // The sky fills what is left, at the far plane.
    gl::UseProgram(skyProgram_);
    auto su = [&](const char* n) { return gl::GetUniformLocation(skyProgram_, n); };
    // Without the camera's position, screen points turn back into pure directions, so the sky does
    // not shift as the camera moves.
    const glm::mat4 invVp = glm::inverse(proj * viewRot);
    gl::UniformMatrix4fv(su("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(invVp));
    gl::Uniform3f(su("uZenith"), zenith.r, zenith.g, zenith.b);
    gl::Uniform3f(su("uHorizon"), horizon.r, horizon.g, horizon.b);
    const glm::vec3 ground = glm::mix(horizon, glm::vec3(0.32f, 0.36f, 0.3f), 0.6f);
    gl::Uniform3f(su("uGround"), ground.r, ground.g, ground.b);
    gl::Uniform3f(su("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    const float turn = glm::radians(sky.getFloat("_Rotation", 0));
    gl::Uniform2f(su("uTurn"), std::cos(turn), std::sin(turn));
    gl::Uniform1i(su("uClouds"), 0);
    gl::BindTexture(GL_TEXTURE_2D, clouds_);
    gl::DepthMask(GL_FALSE);
    gl::BindVertexArray(emptyVao_);
    // One triangle larger than the screen covers it all; the vertex shader works its corners out
    // from nothing but their number.
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++counts_.drawCalls;
    counts_.triangles += 1;
    gl::BindVertexArray(0);

    // Particles last: blended, depth-tested, not written.
    particles_->update(world, dt);
    // The camera's own axes in the world, along which each billboard is spread so that it faces
    // the viewer.
    const glm::vec3 camRight = camRot * glm::vec3(1, 0, 0), camUp = camRot * glm::vec3(0, 1, 0);
    counts_.drawCalls +=
        particles_->draw(viewProj, camRight, camUp, camPos, horizon, rs.fogDensity);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);

    if (offscreen) {
        GLuint src = target_.fbo;
        // A multisampled picture can be resolved only between rectangles of equal size, hence two
        // copies: first 1:1 into the resolve buffer, then to the window, smoothed if the size
        // differs.
        if (samples > 0) {
            gl::BindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
            gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, target_.resolveFbo);
            gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            src = target_.resolveFbo;
        }
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, src);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl::BlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                            w == width && h == height ? GL_NEAREST : GL_LINEAR);
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Leaves the full window as viewport with depth test and blending off, ready for flat drawing
    // on top.
    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_DEPTH_TEST);
    gl::checkErrors("the scene");
}

} // namespace fl
