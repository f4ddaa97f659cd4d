#pragma once

namespace fl {

// Registers the physics components with the class registry (scene files, templates).
void registerPhysicsTypes();

} // namespace fl
