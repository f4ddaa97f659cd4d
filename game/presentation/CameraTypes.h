#pragma once

namespace fl {

// Registers the presentation behaviours (cameras, animations, small object behaviours) for
// scene files. Call once at start-up; calling again changes
// nothing.
void registerCameraTypes();

} // namespace fl
