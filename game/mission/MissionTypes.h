#pragma once

namespace fl {

// Registers the mission set-up's components for scene files ("GamePlayManager",
// "LevelBuilder", "LevelRoute"). Call once at start-up; calling again changes nothing.
void registerMissionTypes();

} // namespace fl
