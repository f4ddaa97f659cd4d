#pragma once

namespace fl {

// The ears of the game, one per audio system: a volume over everything and a pause that
// silences every voice and holds it where it is.
struct AudioListener {
    float volume = 1; // 0 to 1
    bool pause = false;
};

} // namespace fl
