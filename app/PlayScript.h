#pragma once
#include "platform/core/Schema.h"

#include <optional>
#include <string>
#include <vector>

namespace fl {

// A play script: timed actions, one a line, for QA, tests and the autopilot.
//   # comment
//   at 1.5 click RobotSelection.Play
//   at 8 click levelSelectionScript.LevelButtonClicked 3
//   at 12 key escape
//   at 20 quit
struct ScriptAction {
    enum class Kind { Click, Key, Quit, Drive, CloseAd };
    double at = 0; // seconds of the run (unscaled game time)
    Kind kind = Kind::Quit;
    std::string className; // click
    std::string op;        // click
    OpArg arg;             // click: optional int, float or string
    std::string key;       // key: "escape"
    bool on = false;       // drive on|off
    int line = 0;
    std::string text; // the line as written, for the log
};

struct PlayScript {
    std::vector<ScriptAction> actions; // in file order; times never go backwards

    // No real script comes near these; a file beyond them (a device, a wrong path) is refused
    // before it is read whole.
    static constexpr size_t kMaxBytes = 16u << 20;
    static constexpr size_t kMaxLine = 64u << 10;

    // Throws std::runtime_error("LINE: what is wrong") on the first line it cannot read.
    static PlayScript parse(const std::string& text);
    // As parse; line 0 when the file itself cannot be read (absent, a folder, too big).
    static PlayScript load(const std::string& path);
};

} // namespace fl
