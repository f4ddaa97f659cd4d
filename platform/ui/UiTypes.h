#pragma once

namespace fl {

// Registers the interface's component classes (and their fields) for scene files. Call once at
// start-up; calling again changes nothing.
void registerUiTypes();

} // namespace fl
