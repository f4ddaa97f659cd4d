#pragma once
#include "app/CommandLine.h"

namespace fl {

// Runs the game in a window: SDL2 with an OpenGL 3.3 core (or, with --gles, ES 3.0) context,
// the sound card, real frame times (a play script keeps the headless runner's 1/60 s frames, so
// it gives the same save data in both). F11 full screen, F12 a screenshot, F1 the inspector.
// Focus loss and minimising reach the game as the app pausing.
class WindowedRunner {
  public:
    // The exit status. When the window or its context cannot be had: with `forced` (--window) a
    // message and 1; otherwise the run goes on headless.
    static int run(const CommandLine& options, bool forced);
};

} // namespace fl
