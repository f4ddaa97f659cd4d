#pragma once

namespace fl::scenes {

// The names the transitions use; the splash scene is only ever the first scene.
inline constexpr const char* Splash = "Splash";
inline constexpr const char* Garage = "Vehicle Selection";
inline constexpr const char* LevelSelection = "Level Selection";
inline constexpr const char* Mission = "Game Play";
inline constexpr const char* Results = "Game Over";

} // namespace fl::scenes
