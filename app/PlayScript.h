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
    bool on = false;       // drive on|off|keys (keys: on, by the keyboard)
    bool keys = false;     // drive keys
    int line = 0;
    std::string text; // the line as written, for the log
};

struct PlayScript {
    std::vector<ScriptAction> actions; // in file order; times never go backwards

    // Throws std::runtime_error("LINE: what is wrong") on the first line it cannot read.
    static PlayScript parse(const std::string& text);
    static PlayScript load(const std::string& path);
};

} // namespace fl
