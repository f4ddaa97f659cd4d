#pragma once

namespace fl {

class World;

// The play-script action `drive on|off`: hands the player's vehicle (tagged "Player") to the
// autopilot on the active level's route, or takes it back. False when there is no vehicle or
// no level to drive.
bool driveMission(World& world, bool on);

} // namespace fl
