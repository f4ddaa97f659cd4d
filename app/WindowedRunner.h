#pragma once
#include "app/CommandLine.h"

#include <functional>

namespace fl {

class World;

// Runs the game in a window: SDL2 with an OpenGL 3.3 core (or, with --gles, ES 3.0) context,
// the sound card. The game's clock runs in frames of 1/60 s as headless does, as many as the real
// time since the last drawn frame asks for (only the last of them drawn; at most kMaxFrames, so
// a machine too slow for them slows the game instead of falling behind for ever); with a play
// script one frame for each drawn one, as fast as it draws. So whatever the window took from the
// person replays headless exactly: it keeps a recording of it from the start (SessionRecorder),
// written out with --record FILE, or from F9 on into the data folder's recordings/ until F9
// again. F11 full screen, F12 a screenshot, F1 the inspector. Focus loss and minimising reach
// the game as the app pausing.
class WindowedRunner {
  public:
    static constexpr int kMaxFrames = 4;

    // What a test may put in the loop: the clock the frames follow (seconds, any start; unset:
    // the steady clock) and events to push into SDL's queue before each poll, given the time
    // of the frame the poll goes to. The window's size in points (0: 1280×720).
    struct Hooks {
        std::function<double()> clock;
        std::function<void(World&, double frameTime)> beforeEvents;
        int width = 0, height = 0;
    };

    // The exit status. When the window or its context cannot be had: with `forced` (--window) a
    // message and 1; otherwise the run goes on headless.
    static int run(const CommandLine& options, bool forced);
    static int run(const CommandLine& options, bool forced, const Hooks& hooks);
};

} // namespace fl
