#pragma once

namespace fl {
// Registers the animation controller and its state and track components for scene files.
void registerAnimTypes();
} // namespace fl
