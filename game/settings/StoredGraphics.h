#pragma once

namespace fl {

class PrefStore;
class RenderSettings;

// Applies the graphics choice the settings panel saved ("Quality" 0..2, "Shadow" 0 off, 1 on) to
// the renderer's settings, once at start, so a player's choice outlives the session. A stored
// value out of range is read as the nearest valid one (one error line names it); an absent key
// leaves that setting as it is. Returns whether a quality level was stored: without one the
// window picks a level that suits the machine.
bool applyStoredGraphics(const PrefStore& prefs, RenderSettings& settings);

} // namespace fl
