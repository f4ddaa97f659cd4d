/*
 * Enters the four animation component classes in the shared class registry, each under a string
 * equal to its C++ class name.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/AnimationState.h"
#include "platform/anim/AnimationTrack.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"

namespace fl {

void registerAnimTypes() {
    auto& r = ClassRegistry::instance();
    r.add<AnimationTrack>("AnimationTrack");
    r.add<AnimationState>("AnimationState");
    r.add<Animator>("Animator");
    r.add<ParticleSystem>("ParticleSystem");
}

} // namespace fl
