#pragma once
#include "app/CommandLine.h"
#include "app/Game.h"

namespace fl {

// Runs the game without a window at frames of exactly 1/60 s, as fast as the machine allows,
// until the game quits or --seconds have passed. Returns the process exit status.
class HeadlessRunner {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static int run(const CommandLine& options);
    // The game's options from the command line, for both runners; false (with the error printed)
    // when the play script cannot be read.
    static bool gameOptions(const CommandLine& c, GameOptions& out);

  private:
    static int runGame(const CommandLine& c, GameOptions o);
};

} // namespace fl
