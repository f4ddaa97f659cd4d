#pragma once

namespace fl {
// Registers the scene-flow behaviours with the class registry.
void registerStateTypes();
} // namespace fl
