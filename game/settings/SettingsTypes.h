#pragma once

namespace fl {

// Registers the settings panel, the pause menu's tabs, the sound manager and the panel switch
// for scene files. Call once at start-up; calling again changes nothing.
void registerSettingsTypes();

} // namespace fl
