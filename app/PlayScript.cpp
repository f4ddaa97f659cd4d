#include "app/PlayScript.h"

#include "platform/core/Log.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fl {
namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The line up to a '#' that is not inside a quoted string.
std::string withoutComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// "3" is an int, "0.5" a float, "\"a b\"" or anything else a string. A number that is not finite
// ("nan", "inf") is refused: `what` says why.
OpArg parseArg(const std::string& raw, std::string& what) {
    std::string s = trim(raw);
    if (s.empty()) return std::monostate{};
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    int i = 0;
    auto [pi, ei] = std::from_chars(s.data(), s.data() + s.size(), i);
    if (ei == std::errc() && pi == s.data() + s.size()) return i;
    float f = 0;
    auto [pf, ef] = std::from_chars(s.data(), s.data() + s.size(), f);
    if (ef == std::errc() && pf == s.data() + s.size()) {
        if (!std::isfinite(f)) what = "\"" + s + "\" is not a finite number";
        return f;
    }
    return s;
}

[[noreturn]] void fail(int line, const std::string& what) {
    throw std::runtime_error(std::to_string(line) + ": " + what);
}

} // namespace

PlayScript PlayScript::parse(const std::string& text) {
    PlayScript script;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    double last = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (raw.size() > kMaxLine)
            fail(lineNo, "the line is " + std::to_string(raw.size()) +
                             " bytes long; a line of a "
                             "play script holds at most " +
                             std::to_string(kMaxLine));
        std::string line = trim(withoutComment(raw));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string at, time, verb;
        words >> at >> time >> verb;
        if (at != "at") fail(lineNo, "expected \"at SECONDS ACTION\", got \"" + line + "\"");
        ScriptAction a;
        a.line = lineNo;
        a.text = line;
        auto [p, ec] = std::from_chars(time.data(), time.data() + time.size(), a.at);
        if (ec != std::errc() || p != time.data() + time.size() || !std::isfinite(a.at) || a.at < 0)
            fail(lineNo, "\"" + time + "\" is not a time in seconds");
        if (a.at < last) fail(lineNo, "times must not go backwards");
        last = a.at;
        std::string rest;
        std::getline(words, rest);
        rest = trim(rest);
        if (verb == "click") {
            std::string target = rest.substr(0, rest.find_first_of(" \t"));
            size_t dot = target.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
                fail(lineNo, "click needs Class.Operation, got \"" + target + "\"");
            a.kind = ScriptAction::Kind::Click;
            a.className = target.substr(0, dot);
            a.op = target.substr(dot + 1);
            std::string what;
            a.arg = parseArg(rest.substr(target.size()), what);
            if (!what.empty()) fail(lineNo, what);
        } else if (verb == "key") {
            if (rest != "escape") fail(lineNo, "unknown key \"" + rest + "\" (known: escape)");
            a.kind = ScriptAction::Kind::Key;
            a.key = rest;
        } else if (verb == "quit" && rest.empty()) {
            a.kind = ScriptAction::Kind::Quit;
        } else if (verb == "close-ad" && rest.empty()) {
            a.kind = ScriptAction::Kind::CloseAd;
        } else if (verb == "drive" && (rest == "on" || rest == "off")) {
            a.kind = ScriptAction::Kind::Drive;
            a.on = rest == "on";
        } else {
            fail(lineNo, "unknown action \"" + trim(verb + " " + rest) +
                             "\" (known: click, key escape, drive on|off, close-ad, quit)");
        }
        script.actions.push_back(std::move(a));
    }
    return script;
}

PlayScript PlayScript::load(const std::string& path) {
    const std::string name = Log::excerpt(path);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw std::runtime_error("0: " + name + " is a folder, not a play script");
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("0: cannot read " + name);
    // Read in pieces up to the limit, so that an endless file (/dev/zero) is refused at once.
    std::string text;
    char buf[1 << 16];
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        text.append(buf, static_cast<size_t>(f.gcount()));
        if (text.size() > kMaxBytes)
            throw std::runtime_error("0: " + name + " is over " + std::to_string(kMaxBytes >> 20) +
                                     " MB; a play script is far smaller");
    }
    if (f.bad()) throw std::runtime_error("0: cannot read " + name);
    return parse(text);
}

} // namespace fl
