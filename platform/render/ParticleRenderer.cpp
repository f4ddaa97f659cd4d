/*
 * Runs particle effects in two steps. update spawns, moves and retires the particles of each
 * ParticleSystem component and writes the ones to be seen into two lists, glow_ and blend_; draw
 * then uploads those lists and makes one instanced call for each that is not empty. Between frames
 * the particles live in systems_, keyed by the component's handle, and an entry that no component
 * claimed in the current update is dropped. init has to succeed before draw, and draw shows
 * whatever the last update left in the lists.
 */
#include "platform/render/ParticleRenderer.h"

#include "platform/anim/ParticleSystem.h"
#include "platform/core/World.h"
#include "platform/render/GlShader.h"
#include "platform/render/shaders/Shaders.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

namespace fl {

namespace {

// The numbers are the ones the switches in update test. A name not listed here, the empty one
// included, falls through to 0 and burns as fire.
int effectIndex(const std::string& e) {
    if (e == "smoke") return 1;
    if (e == "water") return 2;
    if (e == "sparkle") return 3;
    return 0;
}

} // namespace

ParticleRenderer::~ParticleRenderer() {
    gl::DeleteBuffers(1, &vbo_);
    gl::DeleteVertexArrays(1, &vao_);
    gl::DeleteProgram(program_);
}

bool ParticleRenderer::init(std::string& error) {
    program_ = gl::buildProgram(gles_, embedded::kBillboardVertex, embedded::kBillboardFragment,
                                "particle", error);
    if (!program_) return false;
    gl::GenVertexArrays(1, &vao_);
    gl::GenBuffers(1, &vbo_);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Attribute 0 is posSize and attribute 1 is color, both read from Vertex. The divisor of 1
    // advances them once per billboard, not once per corner; no buffer holds the four corners, so
    // the vertex shader has to make them itself.
    for (int i = 0; i < 2; ++i) {
        gl::EnableVertexAttribArray(i);
        gl::VertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                reinterpret_cast<void*>(sizeof(glm::vec4) * i));
        gl::VertexAttribDivisor(i, 1);
    }
    gl::BindVertexArray(0);
    return true;
}

// Includes particles of inactive objects, which update keeps simulating without listing them for
// drawing.
size_t ParticleRenderer::liveParticles() const {
    size_t n = 0;
    for (auto& [k, s] : systems_) n += s.particles.size();
    return n;
}

void ParticleRenderer::update(World& world, float dt) {
    ++frame_;
    std::uniform_real_distribution<float> uni(-1.f, 1.f);
    glow_.clear();
    blend_.clear();
    for (ParticleSystem* ps : world.eachComponent<ParticleSystem>()) {
        // Index in the high half, generation in the low half: a new component that reuses an old
        // index gets a key of its own and does not inherit the old particles.
        const uint64_t key = (uint64_t(ps->handleIndex()) << 32) | ps->handleGeneration();
        System& s = systems_[key];
        s.seen = frame_;
        s.effect = effectIndex(ps->effect);
        // A changed play count means the effect was started again, so its clock restarts.
        // Particles already in the air are kept and live out their time.
        if (ps->plays() != s.plays) {
            s.plays = ps->plays();
            s.playedFor = 0;
        }
        const SceneObject& o = ps->object();
        const glm::vec3 origin = o.position();
        const glm::vec3 up = o.up();
        // duration limits emission only when the system does not loop. Particles born before the
        // end still age and move below.
        const bool emitting = ps->isPlaying() && (ps->loop || s.playedFor < ps->duration);
        s.playedFor += dt;
        if (emitting) {
            // Fractions of a particle carry over between frames, so the rate holds at any frame
            // rate: 30 a second at 1/60 s adds 0.5, which gives one particle every second frame.
            s.emitDebt += std::max(0.f, ps->rate) * dt;
            // playedFor already includes this frame, so it equals dt only in the first frame of a
            // play. A rate of 40 adds 10 particles there.
            if (s.effect == 3 && !ps->loop && s.playedFor <= dt + 1e-6f)
                s.emitDebt += std::max(0.f, ps->rate) * 0.25f; // the pick-up bursts at once
        }
        while (s.emitDebt >= 1 && s.particles.size() < kMaxPerSystem) {
            s.emitDebt -= 1;
            Particle p;
            glm::vec3 jitter(uni(rng_), uni(rng_), uni(rng_));
            const float speed = std::max(0.f, ps->speed);
            // uni gives -1 to 1, which is remapped to 0 to 1: sizes spread over 0.8 to 1.2 of the
            // set size, and lifetimes below over 0.75 to 1 of the set lifetime. The lower limit on
            // lifetime keeps age / life from dividing by zero.
            p.size = std::max(0.01f, ps->size) * (0.8f + 0.4f * (uni(rng_) * 0.5f + 0.5f));
            p.life = std::max(0.05f, ps->lifetime) * (0.75f + 0.25f * (uni(rng_) * 0.5f + 0.5f));
            p.age = 0;
            switch (s.effect) {
            case 0: // fire: a flickering column
                p.pos = origin + jitter * glm::vec3(0.35f, 0.1f, 0.35f) * p.size * 2.f;
                p.vel = up * speed * (0.7f + 0.3f * jitter.y) + jitter * 0.3f;
                break;
            case 1: // smoke: slow, spreading
                p.pos = origin + jitter * 0.3f;
                p.vel = up * speed * 0.6f + jitter * 0.4f;
                break;
            case 2: // water: a narrow jet
                p.pos = origin;
                p.vel = up * speed + jitter * speed * 0.05f;
                break;
            default: // sparkle: a burst all round
                p.pos = origin;
                p.vel = glm::normalize(jitter + glm::vec3(0, 0.5f, 0)) * speed;
                break;
            }
            s.particles.push_back(p);
        }
        // At the particle limit the debt would go on growing and pour out as one burst when room
        // appears; whatever is left is cut to a single particle.
        if (s.emitDebt > 1) s.emitDebt = 1;
        // A dead particle is overwritten by the last one and the list shortened, so removal moves
        // nothing else but the order is not kept. i stays put then, because the particle moved
        // into this slot has not been aged yet.
        for (size_t i = 0; i < s.particles.size();) {
            Particle& p = s.particles[i];
            p.age += dt;
            if (p.age >= p.life) {
                p = s.particles.back();
                s.particles.pop_back();
                continue;
            }
            if (s.effect == 2) p.vel.y -= 9.81f * dt;
            // Drag. The limit at 0 keeps a long frame from reversing the motion: dt of 0.5 would
            // give a factor of -0.25.
            if (s.effect == 3) p.vel *= std::max(0.f, 1 - 2.5f * dt);
            p.pos += p.vel * dt;
            ++i;
        }
        // An inactive object's particles were simulated above but go into neither list; its entry
        // stays because seen was already set.
        if (!o.activeInHierarchy()) continue;
        const glm::vec4 tint = ps->color;
        for (const Particle& p : s.particles) {
            // Survivors have age below life, so t runs from 0 up to just under 1 and the fades
            // below stay in range.
            const float t = p.age / p.life;
            glm::vec4 c;
            float size = p.size;
            switch (s.effect) {
            case 0: {
                const glm::vec3 hot(1.0f, 0.85f, 0.4f), mid(1.0f, 0.42f, 0.08f),
                    cool(0.6f, 0.1f, 0.02f);
                // Two blends that meet at mid when t is 0.4; at t = 0.7 the colour is halfway from
                // mid to cool.
                glm::vec3 col = t < 0.4f ? glm::mix(hot, mid, t / 0.4f)
                                         : glm::mix(mid, cool, (t - 0.4f) / 0.6f);
                c = glm::vec4(col, (1 - t) * 0.9f);
                size *= 1.0f - 0.5f * t;
                break;
            }
            case 1:
                // The last factor fades smoke in over the first sixth of its life, so puffs do not
                // pop into view; the middle one then takes it out.
                c = glm::vec4(glm::vec3(0.32f + 0.2f * t), 0.55f * (1 - t) * std::min(1.f, t * 6));
                size *= 1 + 2.5f * t;
                break;
            case 2:
                c = glm::vec4(0.75f, 0.88f, 1.0f, 0.7f * (1 - t * t));
                size *= 1 + 1.5f * t;
                break;
            default:
                c = glm::vec4(1.0f, 0.86f, 0.3f, 1 - t);
                break;
            }
            c *= tint;
            (s.effect == 0 || s.effect == 3 ? glow_ : blend_)
                .push_back({glm::vec4(p.pos, size), c});
        }
    }
    // erase returns the following entry, so the loop must not advance past it itself.
    for (auto it = systems_.begin(); it != systems_.end();)
        it = it->second.seen != frame_ ? systems_.erase(it) : std::next(it);
}

int ParticleRenderer::draw(const glm::mat4& viewProj, glm::vec3 camRight, glm::vec3 camUp,
                           glm::vec3 camPos, glm::vec3 fogColor, float fogDensity) {
    if (glow_.empty() && blend_.empty()) return 0;
    gl::UseProgram(program_);
    auto u = [&](const char* n) { return gl::GetUniformLocation(program_, n); };
    gl::UniformMatrix4fv(u("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    gl::Uniform3f(u("uRight"), camRight.x, camRight.y, camRight.z);
    gl::Uniform3f(u("uUp"), camUp.x, camUp.y, camUp.z);
    gl::Uniform3f(u("uCamPos"), camPos.x, camPos.y, camPos.z);
    gl::Uniform3f(u("uFogColor"), fogColor.x, fogColor.y, fogColor.z);
    gl::Uniform1f(u("uFogDensity"), fogDensity);
    gl::Enable(GL_BLEND);
    // Particles are still tested against the scene's depth but write none, so one billboard does
    // not cut a hole in those behind it.
    gl::DepthMask(GL_FALSE);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t need = (glow_.size() + blend_.size()) * sizeof(Vertex);
    // Room for both lists at once, since they sit one after the other in the buffer. Growing at
    // least doubles the capacity, which keeps reallocations rare.
    if (need > capacity_) {
        capacity_ = std::max(need, capacity_ * 2);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    }
    int calls = 0;
    // Smoke and water first, then the glow over them.
    size_t offset = 0;
    // Pass 0 draws blend_ and pass 1 glow_. The second list is written behind the first and the
    // attribute pointers move with it: after 10 blended particles of 32 bytes, glow_ starts at
    // byte 320.
    for (int pass = 0; pass < 2; ++pass) {
        const auto& list = pass == 0 ? blend_ : glow_;
        if (list.empty()) continue;
        gl::BufferSubData(GL_ARRAY_BUFFER, GLintptr(offset),
                          GLsizeiptr(list.size() * sizeof(Vertex)), list.data());
        for (int i = 0; i < 2; ++i)
            gl::VertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                    reinterpret_cast<void*>(offset + sizeof(glm::vec4) * i));
        gl::Uniform1i(u("uGlow"), pass);
        if (pass == 0)
            gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                  GL_ONE_MINUS_SRC_ALPHA);
        else
            gl::BlendFunc(GL_ONE, GL_ONE);
        gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list.size()));
        ++calls;
        offset += list.size() * sizeof(Vertex);
    }
    gl::BindVertexArray(0);
    // Depth writes are restored here, while blending stays on for the caller to switch off.
    gl::DepthMask(GL_TRUE);
    return calls;
}

} // namespace fl
