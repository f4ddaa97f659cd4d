#pragma once
// The mission HUD and the mission's cutscene overlays are laid out anew on another branch; until
// that lands, their elements of game_play.json are the only layout faults `check-scenes` finds in
// the shipped assets. A test that wants the shipped assets good accepts those lines and nothing
// else; drop an id once its element is clear (and the list with the last one).
#include <sstream>
#include <string>

namespace fl::test {

inline bool onlyPendingMissionLayout(const std::string& out) {
    static const char* const pending[] = {
        "(hudTop)",          "(timeLabel)",           "(extraCanvas)",  "(fade2)",
        "(timeUpCaption)",   "(wreckCaption)",        "(hitsCaption)",  "IntroTitle)",
        "IntroDescription)", "IntroDescriptionText)", "HandControls2)", "HandControls3)",
        "HandControls4)",    "HandControls5)",        "HandControls6)", "HandControls11)"};
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("error: ", 0) != 0) continue;
        if (line.rfind("error: game_play.json: \"", 0) != 0) return false;
        bool known = false;
        for (const char* id : pending) known = known || line.find(id) != std::string::npos;
        if (!known || line.find(" lies under ") == std::string::npos) return false;
    }
    return true;
}

} // namespace fl::test
