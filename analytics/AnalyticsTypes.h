#pragma once

namespace fl {

// Registers the analytics start-up behaviours and the device check for scene files. Call once
// at start-up; calling again changes nothing.
void registerAnalyticsTypes();

} // namespace fl
