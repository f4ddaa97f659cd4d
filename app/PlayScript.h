#pragma once
#include "platform/core/Schema.h"
#include "platform/window/PlayerInput.h"

#include <cstdint>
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
// Raw input (`key down up`, `touch move 0 812 640`, ...) is what a person hands the game in the
// window; a recording is made of it.
struct ScriptAction {
    // Click, Key, Quit, Drive and CloseAd act at step 1 of the frame of their time. Input,
    // Clock, Quality and End act before that frame begins, where the window hands over what it
    // took from the person, so a recording plays back exactly.
    enum class Kind { Click, Key, Quit, Drive, CloseAd, Input, Clock, Quality, End };
    double at = 0; // seconds of the run (unscaled game time)
    Kind kind = Kind::Quit;
    std::string className; // click
    std::string op;        // click
    OpArg arg;             // click: optional int, float or string
    std::string key;       // key: "escape"
    bool on = false;       // drive on|off|keys (keys: on, by the keyboard)
    bool keys = false;     // drive keys
    PlayerEvent input;     // input
    int64_t clock = 0;     // clock: seconds since 1970 (UTC) on the device's clock
    int quality = 0;       // quality: the level the window picked for the machine
    int line = 0;
    std::string text; // the line as written, for the log
};

struct PlayScript {
    std::vector<ScriptAction> actions; // in file order; times never go backwards
    // A recording starts with this line. One cut short (the game was killed while writing it)
    // is played up to its last whole line, and the run ends there.
    static constexpr const char* kRecordingHeader = "# firelane recording";
    bool recording = false;
    int cutShortLine = 0; // the line dropped because it was not whole; 0: none

    // No real script comes near these; a file beyond them (a device, a wrong path) is refused
    // before it is read whole.
    static constexpr size_t kMaxBytes = 16u << 20;
    static constexpr size_t kMaxLine = 64u << 10;

    // Throws std::runtime_error("LINE: what is wrong") on the first line it cannot read.
    static PlayScript parse(const std::string& text);
    // As parse; line 0 when the file itself cannot be read (absent, a folder, too big).
    static PlayScript load(const std::string& path);

    // The line a recording writes: "at TIME ACTION". The time is cut to the millisecond below,
    // so it falls into the same frame of 1/60 s when played.
    static std::string line(double at, const PlayerEvent& event);
    static std::string line(double at, const std::string& action);
    static std::string time(double at);
    // The action's words ("touch move 0 812.5 640"), as parse reads them back.
    static std::string words(const PlayerEvent& event);
};

} // namespace fl
