#pragma once

namespace fl {

class World;

// The play-script action `drive on|off`: the player's vehicle (tagged "Player") is handed to the
// autopilot once the player has control (MissionDriver), or taken back. False when there is no
// vehicle to drive.
bool driveMission(World& world, bool on);

// The play-script action `drive keys`: the same, driven as a person at a keyboard does
// (MissionKeyDriver). False when there is no vehicle to drive.
bool driveMissionByKeys(World& world);

} // namespace fl
