/*
 * Registers the particle settings and the two playback calls with the schema under fixed names;
 * the playing state and the play counter are not registered as fields.
 */
#include "platform/anim/ParticleSystem.h"

#include "platform/core/Schema.h"

namespace fl {

void ParticleSystem::describe(Schema<ParticleSystem>& s) {
    s.field("effect", &ParticleSystem::effect);
    s.field("rate", &ParticleSystem::rate);
    s.field("lifetime", &ParticleSystem::lifetime);
    s.field("speed", &ParticleSystem::speed);
    s.field("size", &ParticleSystem::size);
    s.field("color", &ParticleSystem::color);
    s.field("playOnStart", &ParticleSystem::playOnStart);
    s.field("loop", &ParticleSystem::loop);
    s.field("duration", &ParticleSystem::duration);
    // Each Play also raises plays(), even when the effect is already playing.
    s.op("Play", &ParticleSystem::Play);
    s.op("Stop", &ParticleSystem::Stop);
}

} // namespace fl
