#pragma once

namespace fl {
// Registers the results screen's behaviours (GameOver, resultstars) with the class registry.
void registerGameOverTypes();
} // namespace fl
