#pragma once

namespace fl {

// Registers the audio components scene files may name ("AudioSource"). Call once at start-up.
void registerAudioTypes();

} // namespace fl
