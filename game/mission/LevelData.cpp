/*
 * Reads the level file into layouts and turns a layout's route text into closely spaced samples of
 * the road's centre line. loadLevelFile checks the JSON member by member, then plans every level
 * once just to prove that its route works; LevelBuilder plans again from the layout when it
 * builds. Faults found by the reader and errors from the route both leave loadLevelFile as an
 * EngineError that names the file and the level. A piece is checked against the limits before it
 * is sampled, which keeps the work bounded.
 */
#include "game/mission/LevelData.h"

#include "platform/core/DataReader.h"
#include "platform/core/EngineError.h"
#include "platform/core/JsonFile.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

namespace fl {
namespace {

// 0 degrees is +z and 90 is +x, the convention yawOf in LevelBuilder reads back. y is zero, so a
// step along it leaves the height alone; planLevel sets that separately.
glm::vec3 headingDir(float deg) {
    const float r = glm::radians(deg);
    return {std::sin(r), 0, std::cos(r)};
}

// Runs from 0 to 1 with no slope at either end, so the rises of neighbouring pieces meet without a
// kink; 0.25 gives 0.156 and 0.5 gives 0.5.
float smooth(float t) {
    return t * t * (3 - 2 * t);
}

struct Piece {
    char kind; // S, L, R
    float length = 0, angle = 0, radius = 0, rise = 0;
};

// What a level file may hold. Far beyond any real level, and small enough that a plan stays a
// few thousand samples: a turn of 2^31 degrees would otherwise walk billions of steps.
constexpr float kMaxPiece = 5000; // metres of one straight
constexpr float kMaxTurn = 360;   // degrees of one turn
constexpr float kMinRadius = 1, kMaxRadius = 5000;
constexpr float kMaxRise = 500;    // metres up or down over one piece
constexpr float kMaxRoute = 50000; // metres of the whole road
constexpr size_t kMaxPieces = 1000;
constexpr float kMaxCoordinate = 100000;
constexpr size_t kMaxLevels = 1000, kMaxStretches = 200;

// A stream writes 5000 as "5000", where std::to_string would add six decimals to the message.
std::string number(float v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// Reads all of `text` as a finite float.
bool readFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    try {
        size_t used = 0;
        out = std::stof(text, &used);
        // `used` catches text after the number, as in "12m", and isfinite refuses the "inf" and
        // "nan" that stof accepts. stof throws on text that is no number or does not fit, which
        // counts as unreadable too.
        return used == text.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

void inRange(const std::string& token, const char* what, float v, float lo, float hi,
             const char* unit) {
    if (v >= lo && v <= hi) return;
    throw EngineError("route piece \"" + token + "\": the " + what + " " + number(v) +
                      " is outside " + number(lo) + " to " + number(hi) + " " + unit);
}

// Takes the kind, cuts off the rise, then reads the rest. "L90/30^5" is a left turn of 90 degrees
// on a 30 m radius that climbs 5 m; its length is the arc, 1.571 * 30 = 47.1 m. `token` must not
// be empty, which reading with >> ensures.
Piece parsePiece(const std::string& token) {
    Piece p;
    p.kind = token.empty() ? '?' : token[0];
    std::string body = token.substr(1), rise;
    bool hasRise = false;
    if (auto caret = body.find('^'); caret != std::string::npos) {
        rise = body.substr(caret + 1);
        body = body.substr(0, caret);
        hasRise = true;
    }
    bool ok = !hasRise || readFloat(rise, p.rise);
    if (ok && p.kind == 'S') {
        ok = readFloat(body, p.length) && p.length > 0;
    } else if (ok && (p.kind == 'L' || p.kind == 'R')) {
        const auto slash = body.find('/');
        ok = slash != std::string::npos && readFloat(body.substr(0, slash), p.angle) &&
             readFloat(body.substr(slash + 1), p.radius) && p.radius > 0 && p.angle > 0;
    } else {
        ok = false;
    }
    if (!ok)
        throw EngineError("route piece \"" + token +
                          "\" is not S<length>, L<degrees>/<radius> or R<degrees>/<radius>, "
                          "with an optional ^<rise>");
    if (p.kind == 'S') {
        inRange(token, "length", p.length, 0, kMaxPiece, "metres");
    } else {
        inRange(token, "angle", p.angle, 0, kMaxTurn, "degrees");
        inRange(token, "radius", p.radius, kMinRadius, kMaxRadius, "metres");
        p.length = glm::radians(p.angle) * p.radius;
    }
    inRange(token, "rise", p.rise, -kMaxRise, kMaxRise, "metres");
    return p;
}

using Json = JsonTree::Value;

// The level file's own wording on top of the data reader: "a number of metres belongs here",
// "1e9 is outside -360 to 360 degrees".
float number(const DataReader& r, const Json& v, const DataPath& p, float lo, float hi,
             const char* unit) {
    if (!v.isNumber())
        r.fault(p, std::string("a number of ") + unit + " belongs here, not " + v.brief());
    double d = 0;
    if (!DataReader::toNumber(v, d, lo, hi))
        r.fault(p,
                v.brief() + " is outside " + fl::number(lo) + " to " + fl::number(hi) + " " + unit);
    return static_cast<float>(d);
}

// An optional member: absent or null, the default.
float optional(const DataReader& r, const Json& level, const DataPath& p, const char* key,
               float def, float lo, float hi, const char* unit) {
    const Json v = level.find(key);
    return !v.present() || v.isNull() ? def : number(r, v, p / key, lo, hi, unit);
}

std::string text(const DataReader& r, const Json& v, const DataPath& p) {
    if (!v.isString()) r.fault(p, "a string belongs here");
    return std::string(v.string());
}

Json array(const DataReader& r, const Json& v, const DataPath& p, size_t min, size_t max) {
    r.list(v, p, min, max, "an array belongs here");
    return v;
}

void readLevel(const DataReader& r, const Json& j, LevelLayout& s) {
    const DataPath at{};
    if (!j.isObject()) r.fault(at, "a level is an object");
    // Read before the other members so that loadLevelFile can name the level in the message of a
    // later fault.
    s.name = text(r, r.required(j, at, "name"), at / "name");
    r.keys(
        j, at,
        {"name", "theme", "start", "heading", "roadWidth", "hills", "route", "bridges", "drops"});
    const Json theme = j.find("theme");
    // LevelBuilder has no case for "fields": it takes the fallback colours and props there.
    s.theme =
        !theme.present() || theme.isNull() ? std::string("fields") : text(r, theme, at / "theme");
    const DataPath sp = at / "start";
    const Json st = array(r, r.required(j, at, "start"), sp, 3, 3);
    for (size_t k = 0; k < 3; ++k)
        s.start[static_cast<int>(k)] =
            number(r, st[k], sp[k], -kMaxCoordinate, kMaxCoordinate, "metres");
    s.heading = optional(r, j, at, "heading", 0, -360, 360, "degrees");
    s.roadWidth = optional(r, j, at, "roadWidth", 9, 2, 50, "metres");
    s.hills = optional(r, j, at, "hills", 0, 0, 100, "metres");
    s.route = text(r, r.required(j, at, "route"), at / "route");
    // Each entry of "bridges" or "drops": [from, to, ...], then what `rest` reads of it.
    auto stretches = [&](const char* key, LevelStretch::Kind kind, size_t min, size_t max,
                         auto rest) {
        const Json list = j.find(key);
        if (!list.present() || list.isNull()) return;
        const DataPath lp = at / key;
        array(r, list, lp, 0, kMaxStretches);
        for (size_t k = 0; k < list.size(); ++k) {
            const DataPath p = lp[k];
            const Json e = array(r, list[k], p, min, max);
            LevelStretch st2;
            st2.kind = kind;
            st2.from = number(r, e[0], p[0], 0, kMaxRoute, "metres");
            st2.to = number(r, e[1], p[1], st2.from, kMaxRoute, "metres");
            rest(e, p, st2);
            s.stretches.push_back(st2);
        }
    };
    // Bridges are added before drops and planLevel lets the later stretch win, so a drop takes the
    // samples it shares with a bridge.
    stretches("bridges", LevelStretch::Kind::Bridge, 2, 3,
              [&](const Json& e, const DataPath& p, LevelStretch& b) {
                  b.depth = e.size() > 2 ? number(r, e[2], p[2], 0.1f, 500, "metres") : 8.0f;
              });
    stretches("drops", LevelStretch::Kind::Drop, 4, 5,
              [&](const Json& e, const DataPath& p, LevelStretch& d) {
                  const std::string side = text(r, e[2], p[2]);
                  if (side != "left" && side != "right")
                      r.fault(p[2], "a drop's side is \"left\" or \"right\"");
                  // The sign multiplies the road's right vector in LevelBuilder, so left has to be
                  // the negative one.
                  d.side = side == "left" ? -1 : 1;
                  d.depth = number(r, e[3], p[3], 0.1f, 500, "metres");
                  d.water = e.size() > 4 && text(r, e[4], p[4]) == "water";
              });
}

std::string message(const DataReader::Refused& r) {
    return r.path.empty() ? r.what : r.path + ": " + r.what;
}

} // namespace

// Walks the route piece by piece from the start pose, adding a sample after each small step, so
// that centre, forward, along and stretch end up equally long. `step` is the longest spacing
// allowed and must be above zero.
LevelPlan planLevel(const LevelLayout& layout, float step) {
    LevelPlan plan;
    glm::vec3 pos = layout.start;
    float heading = layout.heading, along = 0;
    auto push = [&] {
        plan.centre.push_back(pos);
        plan.forward.push_back(headingDir(heading));
        plan.along.push_back(along);
    };
    push();
    std::istringstream in(layout.route);
    std::string token;
    size_t pieces = 0;
    float total = 0;
    while (in >> token) {
        const Piece p = parsePiece(token);
        if (++pieces > kMaxPieces)
            throw EngineError("the route has more than " + std::to_string(kMaxPieces) + " pieces");
        total += p.length;
        if (total > kMaxRoute)
            throw EngineError("the route is longer than " + number(kMaxRoute) + " metres");
        // Rounded up, so no spacing exceeds `step`: a 90 degree turn of 47.1 m with a step of 4
        // gives 12 steps of 3.93 m and 7.5 degrees each.
        const int n = std::max(1, static_cast<int>(std::ceil(p.length / step)));
        const float ds = p.length / n;
        const float turn = p.kind == 'S' ? 0 : (p.kind == 'R' ? p.angle : -p.angle) / n;
        const float y0 = pos.y;
        for (int i = 1; i <= n; ++i) {
            // The middle of each small arc, so a turn ends on its exact heading.
            heading += turn / 2;
            pos += headingDir(heading) * ds;
            heading += turn / 2;
            // Taken from the piece's starting height rather than added up, so the piece ends
            // `rise` higher without drift. `along` grows by the level distance only, and a
            // stretch's from and to are measured in it.
            pos.y = y0 + p.rise * smooth(static_cast<float>(i) / n);
            along += ds;
            push();
        }
    }
    // Each piece adds at least one sample to the first, so only an empty route stops here.
    // LevelBuilder relies on the second sample for the start point.
    if (plan.centre.size() < 2) throw EngineError("the route has no pieces");
    // -1 marks open road. A stretch so short that it falls between two samples marks none, and
    // buildVolumes then skips it.
    plan.stretch.assign(plan.centre.size(), -1);
    for (size_t i = 0; i < plan.centre.size(); ++i)
        for (size_t s = 0; s < layout.stretches.size(); ++s)
            if (plan.along[i] >= layout.stretches[s].from &&
                plan.along[i] <= layout.stretches[s].to)
                plan.stretch[i] = static_cast<int>(s);
    return plan;
}

std::vector<LevelLayout> loadLevelFile(const std::filesystem::path& file) {
    std::string text, error;
    std::optional<JsonTree> doc;
    // A failed read leaves `doc` empty just as a failed parse does, so one check covers both.
    if (!readTextFile(file, text))
        error = "cannot open";
    else
        doc = JsonTree::parse(text, error, kJsonMaxDepth);
    if (!doc) throw EngineError("cannot read the level file " + file.string() + ": " + error);
    const std::string name = file.filename().string();
    const DataReader r; // the first fault refuses the file
    const Json root = doc->root();
    const DataPath top{};
    if (!root.isObject() || !root.find("levels").present())
        throw EngineError(name + ": levels: missing (the file is an object with a \"levels\" "
                                 "array)");
    const Json levels = root.find("levels");
    try {
        r.keys(root, top, {"levels"});
        array(r, levels, top / "levels", 1, kMaxLevels);
    } catch (const DataReader::Refused& e) {
        throw EngineError(name + ": " + message(e));
    }
    std::vector<LevelLayout> out;
    for (size_t i = 0; i < levels.size(); ++i) {
        // Declared outside the try, so that the name read so far is still there for the messages
        // below.
        LevelLayout s;
        try {
            readLevel(r, levels[i], s);
            planLevel(s); // the route must read, within its limits
        } catch (const DataReader::Refused& e) {
            throw EngineError(name + ": levels[" + std::to_string(i) + "] (" + s.name +
                              "): " + message(e));
        } catch (const std::exception& e) {
            throw EngineError(name + ": levels[" + std::to_string(i) + "] (" + s.name +
                              "): " + e.what());
        }
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace fl
