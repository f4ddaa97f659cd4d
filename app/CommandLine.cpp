/*
 * Turns the program's arguments into one filled-in CommandLine, or throws with a message for the
 * user. A leading word picks the command and sets where the options begin, then one loop reads the
 * options. Combinations that exclude each other are checked after the loop, so the order in which
 * those options were given does not matter. Options that belong to playing the game are taken only
 * while the command is Run; after prefs or check-scenes they count as unknown.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace fl {

// Nothing ties this text to parse(), so an option that is added or changed has to be edited in
// both.
const char* CommandLine::usage() {
    return "usage: firelane [--headless | --window] [--data-dir DIR] [--assets DIR] [--scene "
           "NAME]\n"
           "                [--seconds S] [--until-scene NAME] [--script FILE] [--seed N]\n"
           "                [--log FILE]"
           "                [--remote-config on|off] [--gles] [--quality 0|1|2]\n"
           "                [--screenshot-at SECONDS FILE]... [--stats] [--network on|off]\n"
           "                [--slow F] [--record FILE]\n"
           "       firelane prefs [--data-dir DIR]\n"
           "       firelane prefs set KEY int|float|string VALUE [--data-dir DIR]\n"
           "       firelane check-scenes [--assets DIR]\n";
}

// Starts from the defaults in the struct. When an option is repeated the last value wins, except
// for --screenshot-at, which adds a picture each time.
CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine c;
    size_t i = 0;
    // Steps i onto the value, so the loop's own ++i then moves past it. The bounds check comes
    // first: a flag at the very end throws instead of reading beyond args.
    auto value = [&](const std::string& flag) -> std::string {
        if (i + 1 >= args.size()) throw std::runtime_error(flag + " needs a value");
        return args[++i];
    };
    if (!args.empty() && args[0] == "prefs") {
        c.command = Command::Prefs;
        i = 1;
        if (args.size() > 1 && args[1] == "set") {
            // The three words are taken by position, so a value such as -5 in "prefs set coins int
            // -5" is not mistaken for an option. It stays text here.
            if (args.size() < 5) throw std::runtime_error("prefs set needs KEY KIND VALUE");
            c.command = Command::PrefsSet;
            c.key = args[2];
            c.kind = args[3];
            c.value = args[4];
            if (c.kind != "int" && c.kind != "float" && c.kind != "string")
                throw std::runtime_error("prefs set: kind must be int, float or string");
            // Options are read from after the value: prefs, set, KEY, KIND and VALUE fill places 0
            // to 4.
            i = 5;
        }
    } else if (!args.empty() && args[0] == "check-scenes") {
        c.command = Command::CheckScenes;
        i = 1;
    }
    for (; i < args.size(); ++i) {
        // The reference stays on the flag while value() moves i, so messages still name the flag.
        const std::string& a = args[i];
        if (a == "--help" || a == "-h")
            c.command = Command::Help;
        else if (a == "--headless")
            c.headless = true;
        else if (a == "--window")
            c.window = true;
        else if (a == "--data-dir")
            c.dataDir = value(a);
        else if (a == "--assets")
            c.assetsDir = value(a);
        else if (a == "--scene" && c.command == Command::Run)
            c.scene = value(a);
        else if (a == "--until-scene" && c.command == Command::Run)
            c.untilScene = value(a);
        else if (a == "--script" && c.command == Command::Run)
            c.script = value(a);
        else if (a == "--log")
            c.logFile = value(a);
        else if (a == "--seconds" && c.command == Command::Run) {
            std::string v = value(a);
            double s = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
            // The whole text must be the number: for "1.5s" p stops at the s and the value is
            // refused. from_chars also reads "inf" and "nan", which is why isfinite is asked; a
            // NaN would pass the s < 0 test.
            if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(s) || s < 0)
                throw std::runtime_error("--seconds needs a number of seconds, got " + v);
            c.seconds = s;
        } else if (a == "--seed" && c.command == Command::Run) {
            std::string v = value(a);
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), c.seed);
            // The seed is unsigned, so from_chars refuses a minus sign, and a number too large for
            // it comes back as an error as well.
            if (ec != std::errc() || p != v.data() + v.size())
                throw std::runtime_error("--seed needs a whole number, got " + v);
        } else if (a == "--remote-config" && c.command == Command::Run) {
            std::string v = value(a);
            if (v != "on" && v != "off")
                throw std::runtime_error("--remote-config takes on or off");
            c.remoteConfig = v == "on";
        } else if (a == "--gles" && c.command == Command::Run) {
            c.gles = true;
        } else if (a == "--stats" && c.command == Command::Run) {
            c.stats = true;
        } else if (a == "--quality" && c.command == Command::Run) {
            std::string v = value(a);
            if (v != "0" && v != "1" && v != "2")
                throw std::runtime_error("--quality takes 0, 1 or 2, got " + v);
            // The check above leaves just the one-character texts 0, 1 and 2, so subtracting '0'
            // gives the level.
            c.quality = v[0] - '0';
        } else if (a == "--screenshot-at" && c.command == Command::Run) {
            std::string v = value(a);
            double s = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
            if (ec != std::errc() || p != v.data() + v.size() || s < 0)
                throw std::runtime_error("--screenshot-at needs a number of seconds, got " + v);
            // Takes a second value from the same flag: "--screenshot-at 2.5 a.png" stores 2.5 and
            // a.png.
            c.screenshots.push_back({s, value(a)});
        } else if (a == "--record" && c.command == Command::Run) {
            c.record = value(a);
        } else if (a == "--slow" && c.command == Command::Run) {
            std::string v = value(a);
            double f = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
            // Both ends are allowed: 1 keeps real time, 100 is the slowest. Below 1 the clock
            // would run faster than real time.
            if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(f) || f < 1 ||
                f > 100)
                throw std::runtime_error("--slow takes a factor from 1 to 100, got " + v);
            c.slow = f;
        } else if (a == "--network" && c.command == Command::Run) {
            std::string v = value(a);
            if (v != "on" && v != "off") throw std::runtime_error("--network takes on or off");
            c.network = v == "on";
        } else {
            throw std::runtime_error("unknown argument \"" + a + "\"");
        }
    }
    if (c.headless && c.window)
        throw std::runtime_error("--headless and --window exclude each other");
    // The defaults stand for "not asked for", so an explicit --slow 1 is still accepted with
    // --headless.
    if (c.headless && (c.gles || !c.screenshots.empty() || c.slow != 1))
        throw std::runtime_error(
            "--gles, --screenshot-at and --slow need the window, not --headless");
    if (!c.record.empty() && c.headless)
        throw std::runtime_error("--record takes a person's input in the window, not --headless");
    if (!c.record.empty() && !c.script.empty())
        throw std::runtime_error("--record takes a person's input; a run of --script is played "
                                 "from its script already");
    return c;
}

} // namespace fl
