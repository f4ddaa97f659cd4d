#pragma once

namespace fl {

// Registers the traffic's components for scene files ("TrafficPath", "TrafficSpawner"). Call
// once at start-up; calling again changes nothing.
void registerTrafficTypes();

} // namespace fl
