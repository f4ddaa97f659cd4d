#pragma once

namespace fl {

// Registers the camera behaviours for scene files. Call once at start-up; calling again changes
// nothing.
void registerCameraTypes();

} // namespace fl
