#pragma once

namespace fl {
// Registers the meta-game screens' behaviours (garage, level selection, reward dispatcher, main
// menu and profile) with the class registry.
void registerScreenTypes();
} // namespace fl
