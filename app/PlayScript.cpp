/*
 * Turns the text of a play script into a list of timed actions, and turns player events back into
 * lines of the same form. Text goes from load, which reads the file under a size limit, to parse,
 * which strips comments, checks the time and picks the action by its verb. Raw input verbs go on
 * through splitWords and readRaw, while a click's argument goes through parseArg. The writing half
 * (line, time, words) mirrors readRaw, so a change to one side's wording or escapes needs the same
 * change on the other. Helpers report a fault as a message or an exception without a position, and
 * parse puts the line number in front.
 */
#include "app/PlayScript.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace fl {
namespace {

// Carriage returns count as blanks because load reads in binary mode, so a file with Windows line
// ends still has one at the end of each line.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The line up to a '#' that is not inside a quoted string (where \" is a quote, not its end).
std::string withoutComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Inside quotes a backslash takes the next character with it, so in "a\"#b" the escaped
        // quote does not end the text and the # is kept.
        if (quoted && line[i] == '\\') {
            ++i;
            continue;
        }
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// The words of a raw action; a word in quotes may hold spaces and the escapes \\ \" \n \t
// \xHH. Throws a message on an unclosed quote or an unknown escape.
struct Word {
    std::string text;
    // Lets readRaw tell a keyword from typed text that happens to spell the same.
    bool quoted = false;
};
std::vector<Word> splitWords(const std::string& s) {
    std::vector<Word> out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == '\t') {
            ++i;
            continue;
        }
        Word w;
        if (s[i] != '"') {
            size_t e = s.find_first_of(" \t", i);
            if (e == std::string::npos) e = s.size();
            // A quote inside a word that did not start with one is an ordinary character: ab"c d"
            // gives the two words ab"c and d".
            w.text = s.substr(i, e - i);
            i = e;
            out.push_back(std::move(w));
            continue;
        }
        w.quoted = true;
        bool closed = false;
        for (++i; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"') {
                closed = true;
                ++i;
                break;
            }
            if (c != '\\') {
                w.text += c;
                continue;
            }
            // A backslash as the last character leaves `closed` false, so it is reported below as
            // an unclosed text.
            if (++i >= s.size()) break;
            switch (s[i]) {
            case '\\':
            case '"':
                w.text += s[i];
                break;
            case 'n':
                w.text += '\n';
                break;
            case 't':
                w.text += '\t';
                break;
            case 'x': {
                unsigned v = 0;
                // Here i stands on the x, so both digits must lie at i + 1 and i + 2. The end
                // pointer is checked as well because from_chars accepts a shorter run: \x4g would
                // otherwise read as 4.
                auto [p, ec] = i + 2 < s.size()
                                   ? std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16)
                                   : std::from_chars_result{nullptr, std::errc::invalid_argument};
                if (ec != std::errc() || p != s.data() + i + 3)
                    throw std::runtime_error("\\x needs two hexadecimal digits");
                w.text += static_cast<char>(v);
                // Stops on the second digit; the loop's own ++i then steps past it.
                i += 2;
                break;
            }
            default:
                throw std::runtime_error(std::string("unknown escape \\") + s[i] +
                                         " (known: \\\\ \\\" \\n \\t \\xHH)");
            }
        }
        if (!closed) throw std::runtime_error("a quoted text is not closed");
        // Refuses "a"b, which would otherwise split into two words with no blank between them.
        if (i < s.size() && s[i] != ' ' && s[i] != '\t')
            throw std::runtime_error("a quoted text must end its word");
        out.push_back(std::move(w));
    }
    return out;
}

// The reverse of splitWords. Control characters become \xHH, so a newline in the text is written
// as \x0a and the action stays on one line.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    // Unsigned, since with a signed char the bytes of UTF-8 text would be negative, pass the c <
    // 0x20 test and be escaped.
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A finite float, exactly as written back by number().
bool readFloat(const std::string& s, float& v) {
    // The whole string must be used up, so "12px" fails. The isfinite test is needed because
    // from_chars itself accepts "inf" and "nan".
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
}

// Like readFloat it wants the whole string; a number too large for long long fails through `ec`
// instead of wrapping.
bool readInt(const std::string& s, long long& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// The shortest text that reads back as the same float.
std::string number(float v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : "0";
}

const char* kRawActions = "key down|up|tap KEY, touch down|move|up ID X Y, text \"...\", "
                          "pad steer|throttle|brake V, pad handbrake on|off, app pause|resume, "
                          "window W H, ad close|tap, ad banner \"UNIT\" [N], quality 0|1|2, "
                          "clock SECONDS, end";

// A raw action's words into `a`; a message when they are not one.
std::string readRaw(const std::string& verb, const std::vector<Word>& w, ScriptAction& a,
                    std::map<int, glm::vec2>& lastPoint) {
    using K = PlayerEvent::Kind;
    // An empty result means `a` is filled in, and "?" means the verb and its words are no raw
    // action at all. On a message `a` may be half filled, which does no harm since parse then
    // throws.
    PlayerEvent& e = a.input;
    // The default for the verbs below; quality, clock and end overwrite it because they are kinds
    // of their own and leave `input` unused.
    a.kind = ScriptAction::Kind::Input;
    const size_t n = w.size();
    // Tests the index first, so it can be asked about a word before the count is checked. A quoted
    // word does not match: key "down" is refused.
    auto plain = [&](size_t i, const char* s) { return i < n && !w[i].quoted && w[i].text == s; };
    if (verb == "key") {
        if (n != 2 || !(plain(0, "down") || plain(0, "up") || plain(0, "tap")))
            return "unknown key action (known: key escape, key down|up|tap KEY)";
        e.kind = plain(0, "down") ? K::KeyDown : plain(0, "up") ? K::KeyUp : K::KeyTap;
        auto k = keyFromName(w[1].text);
        if (!k) {
            std::string known;
            for (int i = 0; i < kKeyCount; ++i)
                known += (i ? ", " : "") + std::string(keyName(static_cast<Key>(i)));
            return "unknown key \"" + w[1].text + "\" (known: " + known + ")";
        }
        e.key = *k;
        return "";
    }
    if (verb == "touch") {
        const bool up = plain(0, "up");
        // Two words are enough only for up; down and move must name their point.
        if (!(plain(0, "down") || plain(0, "move") || up) || !(n == 4 || (up && n == 2)))
            return "touch needs down|move ID X Y, or up ID [X Y]";
        e.kind = plain(0, "down") ? K::TouchDown : up ? K::TouchUp : K::TouchMove;
        long long id = 0;
        // The range is checked on the long long, before the cast to int below could lose anything.
        if (!readInt(w[1].text, id) || id < 0 || id > 1000000)
            return "\"" + w[1].text + "\" is not a touch id (0 is the mouse)";
        e.id = static_cast<int>(id);
        // Only "touch up ID" gets here. After "touch move 0 812 640", "touch up 0" lifts at 812,
        // 640; an id with no earlier point lifts at 0, 0.
        if (n == 2) {
            e.at = lastPoint.count(e.id) ? lastPoint[e.id] : glm::vec2(0);
        } else if (!readFloat(w[2].text, e.at.x) || !readFloat(w[3].text, e.at.y)) {
            return "\"" + w[2].text + " " + w[3].text + "\" is not a point of the canvas";
        }
        // Kept after up as well, so the entry holds the latest point of that id, lifted or not.
        lastPoint[e.id] = e.at;
        return "";
    }
    if (verb == "text") {
        if (n != 1 || !w[0].quoted || w[0].text.empty()) return "text needs \"what was typed\"";
        e.kind = K::Text;
        e.text = w[0].text;
        return "";
    }
    if (verb == "pad") {
        if (n == 2 && plain(0, "handbrake") && (plain(1, "on") || plain(1, "off"))) {
            e.kind = K::PadHandbrake;
            e.value = plain(1, "on") ? 1.0f : 0.0f;
            return "";
        }
        if (n != 2 || !(plain(0, "steer") || plain(0, "throttle") || plain(0, "brake")))
            return "pad needs steer|throttle|brake VALUE or handbrake on|off";
        e.kind = plain(0, "steer")      ? K::PadSteer
                 : plain(0, "throttle") ? K::PadThrottle
                                        : K::PadBrake;
        if (!readFloat(w[1].text, e.value)) return "\"" + w[1].text + "\" is not a finite number";
        return "";
    }
    if (verb == "app") {
        if (n != 1 || !(plain(0, "pause") || plain(0, "resume")))
            return "app needs pause or resume";
        e.kind = plain(0, "pause") ? K::AppPause : K::AppResume;
        return "";
    }
    if (verb == "window") {
        long long wd = 0, ht = 0;
        // The upper limit is tested before the casts to int, and zero is refused along with
        // negative sizes.
        if (n != 2 || !readInt(w[0].text, wd) || !readInt(w[1].text, ht) || wd <= 0 || ht <= 0 ||
            wd > 100000 || ht > 100000)
            return "window needs a width and a height in points";
        e.kind = K::WindowSize;
        e.width = static_cast<int>(wd);
        e.height = static_cast<int>(ht);
        return "";
    }
    if (verb == "ad") {
        if (n == 1 && (plain(0, "close") || plain(0, "tap"))) {
            e.kind = plain(0, "close") ? K::AdClose : K::AdTap;
            return "";
        }
        long long which = 0;
        // The order of the tests matters: w[1] and w[2] are looked at only once the count shows
        // they exist. Without N, `which` stays 0, the value words() leaves out.
        if (!plain(0, "banner") || (n != 2 && n != 3) || !w[1].quoted ||
            (n == 3 && (!readInt(w[2].text, which) || which < 0 || which > 1000)))
            return "ad needs close, tap or banner \"UNIT\" [N]";
        e.kind = K::BannerTap;
        e.text = w[1].text;
        e.id = static_cast<int>(which);
        return "";
    }
    if (verb == "quality") {
        if (n != 1 || !(plain(0, "0") || plain(0, "1") || plain(0, "2")))
            return "quality needs 0, 1 or 2";
        a.kind = ScriptAction::Kind::Quality;
        // The exact match above admits just the one-character words 0, 1 and 2, so the subtraction
        // gives 0 to 2.
        a.quality = w[0].text[0] - '0';
        return "";
    }
    if (verb == "clock") {
        long long secs = 0;
        // The years 1970 to 2200: a device's clock, not any number.
        if (n != 1 || !readInt(w[0].text, secs) || secs < 0 || secs > 7258118400LL)
            return "clock needs the seconds since 1970 (UTC)";
        a.kind = ScriptAction::Kind::Clock;
        a.clock = secs;
        return "";
    }
    // "end" followed by more words falls through to "?" and is reported as an unknown action.
    if (verb == "end" && n == 0) {
        a.kind = ScriptAction::Kind::End;
        return "";
    }
    return "?";
}

// "3" is an int, "0.5" a float, "\"a b\"" or anything else a string. A number that is not finite
// ("nan", "inf") is refused: `what` says why.
OpArg parseArg(const std::string& raw, std::string& what) {
    std::string s = trim(raw);
    if (s.empty()) return std::monostate{};
    // Quotes force a string: "3" in quotes stays text. Escapes are not decoded here, unlike in
    // splitWords. The size test keeps a lone quote from counting as both ends.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    int i = 0;
    auto [pi, ei] = std::from_chars(s.data(), s.data() + s.size(), i);
    // Int is tried before float, or 3 would never arrive as an int. "0.5" stops at the point and
    // goes on to the float, as does 99999999999, which is too large for an int.
    if (ei == std::errc() && pi == s.data() + s.size()) return i;
    float f = 0;
    auto [pf, ef] = std::from_chars(s.data(), s.data() + s.size(), f);
    if (ef == std::errc() && pf == s.data() + s.size()) {
        // The value is still returned, so the caller must look at `what` before using it.
        if (!std::isfinite(f)) what = "\"" + s + "\" is not a finite number";
        return f;
    }
    return s;
}

[[noreturn]] void fail(int line, const std::string& what) {
    throw std::runtime_error(std::to_string(line) + ": " + what);
}

} // namespace

PlayScript PlayScript::parse(const std::string& whole) {
    PlayScript script;
    // A test for a leading header. The header begins with #, so the loop below skips it as a
    // comment.
    script.recording = whole.rfind(kRecordingHeader, 0) == 0;
    std::string_view text = whole;
    // Only recordings are trimmed this way; a script written by hand may end without a newline and
    // its last line counts.
    if (script.recording && !text.empty() && text.back() != '\n') {
        // The game was killed in the middle of this line: what it says is not all there.
        const size_t lastEnd = text.rfind('\n');
        // Keeps the text through its last newline, or nothing if there is none. With four whole
        // lines before the cut, `cutShortLine` becomes 5.
        text = lastEnd == std::string_view::npos ? std::string_view() : text.substr(0, lastEnd + 1);
        script.cutShortLine = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    }
    std::map<int, glm::vec2> lastPoint; // the last point of each touch, for "touch up ID"
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    double last = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Measured on the raw line, so a long comment counts too.
        if (raw.size() > kMaxLine)
            fail(lineNo, "the line is " + std::to_string(raw.size()) +
                             " bytes long; a line of a "
                             "play script holds at most " +
                             std::to_string(kMaxLine));
        std::string line = trim(withoutComment(raw));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string at, time, verb;
        // Missing words stay empty and fail the checks below: a lone "at" is refused for its empty
        // time.
        words >> at >> time >> verb;
        if (at != "at") fail(lineNo, "expected \"at SECONDS ACTION\", got \"" + line + "\"");
        ScriptAction a;
        a.line = lineNo;
        a.text = line;
        auto [p, ec] = std::from_chars(time.data(), time.data() + time.size(), a.at);
        if (ec != std::errc() || p != time.data() + time.size() || !std::isfinite(a.at) || a.at < 0)
            fail(lineNo, "\"" + time + "\" is not a time in seconds");
        // Equal times are allowed, and such actions keep their file order.
        if (a.at < last) fail(lineNo, "times must not go backwards");
        last = a.at;
        std::string rest;
        // Takes the remainder unsplit, because blanks inside a quoted text must survive.
        std::getline(words, rest);
        rest = trim(rest);
        if (verb == "click") {
            std::string target = rest.substr(0, rest.find_first_of(" \t"));
            // The first dot splits the target, so A.B.C means class A and operation B.C. Both
            // sides must be non-empty.
            size_t dot = target.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
                fail(lineNo, "click needs Class.Operation, got \"" + target + "\"");
            a.kind = ScriptAction::Kind::Click;
            a.className = target.substr(0, dot);
            a.op = target.substr(dot + 1);
            std::string what;
            a.arg = parseArg(rest.substr(target.size()), what);
            if (!what.empty()) fail(lineNo, what);
        } else if (verb == "key" && rest == "escape") {
            // Must come before the raw key branch: this form has its own kind, which acts at a
            // different point of the frame than Input.
            a.kind = ScriptAction::Kind::Key;
            a.key = rest;
        } else if (verb == "key" && rest.find_first_of(" \t") == std::string::npos &&
                   rest != "down" && rest != "up" && rest != "tap") {
            fail(lineNo, "unknown key \"" + rest +
                             "\" (known: key escape, and key down|up|tap KEY as raw input)");
        } else if (verb == "key" || verb == "touch" || verb == "text" || verb == "pad" ||
                   verb == "app" || verb == "window" || verb == "ad" || verb == "quality" ||
                   verb == "clock" || verb == "end") {
            std::string what;
            try {
                // splitWords throws its messages; catching them here lets fail add the line
                // number, as for those readRaw returns.
                what = readRaw(verb, splitWords(rest), a, lastPoint);
            } catch (const std::runtime_error& e) {
                what = e.what();
            }
            if (what == "?") what = "unknown action \"" + trim(verb + " " + rest) + "\"";
            if (!what.empty()) fail(lineNo, what);
        } else if (verb == "quit" && rest.empty()) {
            a.kind = ScriptAction::Kind::Quit;
        } else if (verb == "close-ad" && rest.empty()) {
            a.kind = ScriptAction::Kind::CloseAd;
        } else if (verb == "drive" && (rest == "on" || rest == "off" || rest == "keys")) {
            a.kind = ScriptAction::Kind::Drive;
            // "keys" sets both flags: driving is on, and by the keyboard.
            a.on = rest != "off";
            a.keys = rest == "keys";
        } else {
            fail(lineNo, "unknown action \"" + trim(verb + " " + rest) +
                             "\" (known: click, key escape, drive on|off|keys, close-ad, quit; "
                             "raw input: " +
                             kRawActions + ")");
        }
        script.actions.push_back(std::move(a));
    }
    // A recording cut short never reached its end: the run ends after its last whole line.
    if (script.recording &&
        (script.actions.empty() || script.actions.back().kind != ScriptAction::Kind::End)) {
        ScriptAction end;
        end.kind = ScriptAction::Kind::End;
        // The time of the last action, or 0 if there was none, so times still do not go backwards.
        end.at = last;
        // The dropped line was never counted, so after a cut this is the same number as
        // `cutShortLine`.
        end.line = lineNo + 1;
        end.text = "end (the recording stops here)";
        script.actions.push_back(std::move(end));
    }
    return script;
}

std::string PlayScript::time(double at) {
    // Written as a negation so that NaN takes this way out too. The upper bound keeps at * 1000
    // below 1e15, well within long long.
    if (!(at >= 0 && at < 1e12)) return std::to_string(at); // no run's frame is there
    // Down to the millisecond: a frame of 1/60 s starts at most 0.5 ns after its time and the
    // one before it 16 ms earlier, so the time read back falls into the same frame.
    const long long ms = static_cast<long long>(std::floor(at * 1000 + 1e-7));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%03lld", ms / 1000, ms % 1000);
    // Trailing zeros go first, then a bare point: "1.500" becomes "1.5" and "10.000" becomes "10".
    // The point stops the loop before it reaches the zeros of the whole part.
    std::string t = buf;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
}

// The action is written as given, so it must hold no newline and already be in the form parse
// reads.
std::string PlayScript::line(double at, const std::string& action) {
    return "at " + time(at) + " " + action + "\n";
}

std::string PlayScript::line(double at, const PlayerEvent& e) {
    return line(at, words(e));
}

std::string PlayScript::words(const PlayerEvent& e) {
    using K = PlayerEvent::Kind;
    const std::string point = number(e.at.x) + " " + number(e.at.y);
    const std::string id = std::to_string(e.id);
    switch (e.kind) {
    case K::KeyDown:
        return "key down " + std::string(keyName(e.key));
    case K::KeyUp:
        return "key up " + std::string(keyName(e.key));
    case K::KeyTap:
        return "key tap " + std::string(keyName(e.key));
    case K::TouchDown:
        return "touch down " + id + " " + point;
    case K::TouchMove:
        return "touch move " + id + " " + point;
    case K::TouchUp:
        // The point is written even though parse could do without it, so the lift is replayed
        // where the event had it.
        return "touch up " + id + " " + point;
    case K::Text:
        return "text " + quoted(e.text);
    case K::PadSteer:
        return "pad steer " + number(e.value);
    case K::PadThrottle:
        return "pad throttle " + number(e.value);
    case K::PadBrake:
        return "pad brake " + number(e.value);
    case K::PadHandbrake:
        return std::string("pad handbrake ") + (e.value != 0 ? "on" : "off");
    case K::AppPause:
        return "app pause";
    case K::AppResume:
        return "app resume";
    case K::WindowSize:
        return "window " + std::to_string(e.width) + " " + std::to_string(e.height);
    case K::AdClose:
        return "ad close";
    case K::AdTap:
        return "ad tap";
    case K::BannerTap:
        // An id of 0 is left out, since readRaw takes a missing number as 0.
        return "ad banner " + quoted(e.text) + (e.id ? " " + id : "");
    }
    return "";
}

PlayScript PlayScript::load(const std::string& path) {
    const std::string name = Log::excerpt(path);
    std::error_code ec;
    // With an error code the test does not throw; a path that cannot be examined goes on to the
    // open below, which reports it.
    if (std::filesystem::is_directory(path, ec))
        throw std::runtime_error("0: " + name + " is a folder, not a play script");
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("0: cannot read " + name);
    // Read in pieces up to the limit, so that an endless file (/dev/zero) is refused at once.
    std::string text;
    char buf[1 << 16];
    // The last piece is usually shorter than the buffer, which makes read fail while gcount is
    // still above 0; without that second test the file's tail would be lost.
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        text.append(buf, static_cast<size_t>(f.gcount()));
        // Checked after each piece, so at most one buffer beyond the limit is ever held.
        if (text.size() > kMaxBytes)
            throw std::runtime_error("0: " + name + " is over " + std::to_string(kMaxBytes >> 20) +
                                     " MB; a play script is far smaller");
    }
    // The loop also ends on a real read error; bad() tells that from the plain end of the file, so
    // a partial text is not parsed.
    if (f.bad()) throw std::runtime_error("0: cannot read " + name);
    return parse(text);
}

} // namespace fl
