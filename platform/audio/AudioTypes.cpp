/*
 * Adds AudioSource to the shared class registry under its own name.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Schema.h"

namespace fl {

void registerAudioTypes() {
    ClassRegistry::instance().add<AudioSource>("AudioSource");
}

} // namespace fl
