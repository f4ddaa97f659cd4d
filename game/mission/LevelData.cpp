/*
 * Turns the level file into checked layouts and a layout's route text into a sampled centre line.
 * loadLevelFile reads each level through LevelReader, then runs planLevel once and drops the plan,
 * so a bad route fails at load and not when the level is built. planLevel splits the route at
 * white space, has parsePiece check each token, and carries position, heading and distance from
 * one piece to the next. The helpers throw EngineError naming only the value at fault;
 * loadLevelFile puts the file and level in front.
 */
#include "game/mission/LevelData.h"

#include "platform/core/EngineError.h"
#include "platform/core/JsonFile.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fl {
namespace {

// The result is flat: 0 degrees gives (0, 0, 1) and 90 gives (1, 0, 0). Height is handled apart
// from heading, so adding this vector never changes y.
glm::vec3 headingDir(float deg) {
    const float r = glm::radians(deg);
    return {std::sin(r), 0, std::cos(r)};
}

// Eases 0..1 with zero slope at both ends, so a rise starts and ends level and pieces join without
// a kink. For example 0.25 gives 0.15625 and 0.5 gives 0.5.
float smooth(float t) {
    return t * t * (3 - 2 * t);
}

// The angle is in degrees and positive for both turns; the direction lies in `kind` alone. For a
// turn, parsePiece fills `length` with the arc length, so planLevel can walk every kind alike.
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

// A stream prints 5000 as "5000", where std::to_string would give "5000.000000" in the messages.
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
        // stof stops at the first character it cannot use, so "12x" uses 2 of 3 and is refused. It
        // also accepts "inf" and "nan", which isfinite turns away.
        return used == text.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

// Both ends are allowed. The test asks for what is good, so a NaN would fail it and throw.
void inRange(const std::string& token, const char* what, float v, float lo, float hi,
             const char* unit) {
    if (v >= lo && v <= hi) return;
    throw EngineError("route piece \"" + token + "\": the " + what + " " + number(v) +
                      " is outside " + number(lo) + " to " + number(hi) + " " + unit);
}

// "L30/60^-3" splits into the rise -3 and the body "30/60", giving angle 30, radius 60 and a
// length of about 31.4 m.
Piece parsePiece(const std::string& token) {
    Piece p;
    p.kind = token.empty() ? '?' : token[0];
    std::string body = token.substr(1), rise;
    bool hasRise = false;
    // The rise comes off first, so the body holds only the length or the angle and radius. hasRise
    // remembers the caret, which makes "S80^" an error instead of a flat piece.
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
        // The slash must be found before substr uses its position; the order of these tests
        // matters.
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
        // Arc length is the angle in radians times the radius: "R90/40" runs about 62.8 m. A wide
        // turn may exceed kMaxPiece, which limits straights only; kMaxRoute still bounds it.
        p.length = glm::radians(p.angle) * p.radius;
    }
    inRange(token, "rise", p.rise, -kMaxRise, kMaxRise, "metres");
    return p;
}

// The level file's values, each checked where it is read; a fault names its path in the level.
class LevelReader {
  public:
    // Keeps a reference, so the JSON level must outlive the reader.
    explicit LevelReader(const nlohmann::json& level) : level_(level) {}

    const nlohmann::json& member(const char* key, bool required) const {
        // A shared null stands in for an absent optional key, so a reference can always be
        // returned. Callers test is_null, which makes a null written in the file count as absent
        // too.
        static const nlohmann::json none;
        auto it = level_.find(key);
        if (it == level_.end()) {
            if (required) throw EngineError(std::string(key) + ": missing");
            return none;
        }
        return *it;
    }
    static float number(const nlohmann::json& v, const std::string& path, float lo, float hi,
                        const char* unit) {
        if (!v.is_number())
            throw EngineError(path + ": a number of " + unit + " belongs here, not " +
                              v.dump().substr(0, 40));
        const double d = v.get<double>();
        // Compared as a double before narrowing, so a value too big for a float is refused and
        // never converted.
        if (!(d >= lo && d <= hi))
            throw EngineError(path + ": " + v.dump() + " is outside " + fl::number(lo) + " to " +
                              fl::number(hi) + " " + unit);
        return static_cast<float>(d);
    }
    // The default is returned as it is, without the range check.
    float optional(const char* key, float def, float lo, float hi, const char* unit) const {
        const auto& v = member(key, false);
        return v.is_null() ? def : number(v, key, lo, hi, unit);
    }
    static std::string text(const nlohmann::json& v, const std::string& path) {
        if (!v.is_string()) throw EngineError(path + ": a string belongs here");
        return v.get<std::string>();
    }
    // An array of `min` to `max` elements.
    static const nlohmann::json& array(const nlohmann::json& v, const std::string& path, size_t min,
                                       size_t max) {
        if (!v.is_array()) throw EngineError(path + ": an array belongs here");
        if (v.size() < min || v.size() > max)
            throw EngineError(path + ": " + std::to_string(v.size()) + " elements, not " +
                              std::to_string(min) + " to " + std::to_string(max));
        return v;
    }

  private:
    const nlohmann::json& level_;
};

} // namespace

// centre, forward and along grow together in `push`, and stretch is sized to match, so one index
// serves all four. `step` must be positive, as piece lengths are divided by it.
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
        // Checked before the piece is sampled, so an overlong route throws without walking its
        // last piece.
        if (total > kMaxRoute)
            throw EngineError("the route is longer than " + number(kMaxRoute) + " metres");
        // Rounding up keeps the spacing within `step` and puts a sample on the piece's end: 10 m
        // at step 4 gives 3 samples 3.33 m apart.
        const int n = std::max(1, static_cast<int>(std::ceil(p.length / step)));
        const float ds = p.length / n;
        // Right turns raise the heading, from +Z towards +X; left turns lower it.
        const float turn = p.kind == 'S' ? 0 : (p.kind == 'R' ? p.angle : -p.angle) / n;
        const float y0 = pos.y;
        for (int i = 1; i <= n; ++i) {
            // The middle of each small arc, so a turn ends on its exact heading.
            heading += turn / 2;
            pos += headingDir(heading) * ds;
            heading += turn / 2;
            // Worked out from the piece's starting height instead of summed, so the last sample
            // lands on y0 + rise. `along` counts flat distance and leaves the slope out.
            pos.y = y0 + p.rise * smooth(static_cast<float>(i) / n);
            along += ds;
            push();
        }
    }
    // The start point is always pushed, so an empty route leaves exactly one sample.
    if (plan.centre.size() < 2) throw EngineError("the route has no pieces");
    // -1 marks firm ground. Both ends of a stretch count, and the later one in the list wins an
    // overlap; loadLevelFile adds drops after bridges, so a drop wins. A stretch lying between two
    // samples, such as 5 to 7 m with samples at 4 and 8, marks none.
    plan.stretch.assign(plan.centre.size(), -1);
    for (size_t i = 0; i < plan.centre.size(); ++i)
        for (size_t s = 0; s < layout.stretches.size(); ++s)
            if (plan.along[i] >= layout.stretches[s].from &&
                plan.along[i] <= layout.stretches[s].to)
                plan.stretch[i] = static_cast<int>(s);
    return plan;
}

// All or nothing: the first fault throws and no levels are returned.
std::vector<LevelLayout> loadLevelFile(const std::filesystem::path& file) {
    nlohmann::json doc;
    std::string error;
    if (!readJsonFile(file, doc, error))
        throw EngineError("cannot read the level file " + file.string() + ": " + error);
    const std::string name = file.filename().string();
    if (!doc.is_object() || !doc.contains("levels"))
        throw EngineError(name + ": levels: missing (the file is an object with a \"levels\" "
                                 "array)");
    std::vector<LevelLayout> out;
    try {
        LevelReader::array(doc["levels"], "levels", 1, kMaxLevels);
    } catch (const EngineError& e) {
        throw EngineError(name + ": " + e.what());
    }
    const auto& levels = doc["levels"];
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto& j = levels[i];
        // Declared outside the try so the catch can name the level, once its name has been read.
        LevelLayout s;
        try {
            if (!j.is_object()) throw EngineError("a level is an object");
            const LevelReader r(j);
            s.name = LevelReader::text(r.member("name", true), "name");
            const auto& theme = r.member("theme", false);
            // The text is not compared with the known themes here.
            s.theme = theme.is_null() ? std::string("fields") : LevelReader::text(theme, "theme");
            const auto& st = LevelReader::array(r.member("start", true), "start", 3, 3);
            for (int k = 0; k < 3; ++k)
                s.start[k] = LevelReader::number(st[static_cast<size_t>(k)],
                                                 "start[" + std::to_string(k) + "]",
                                                 -kMaxCoordinate, kMaxCoordinate, "metres");
            s.heading = r.optional("heading", 0, -360, 360, "degrees");
            s.roadWidth = r.optional("roadWidth", 9, 2, 50, "metres");
            s.hills = r.optional("hills", 0, 0, 100, "metres");
            s.route = LevelReader::text(r.member("route", true), "route");
            // Reads two elements, so callers check the array's size first. `from` is the lower
            // bound for `to`, which refuses a reversed stretch. The upper bound is kMaxRoute, not
            // this route's own length.
            auto stretch = [&](const nlohmann::json& e, const std::string& path) {
                LevelStretch st2;
                st2.from = LevelReader::number(e[0], path + "[0]", 0, kMaxRoute, "metres");
                st2.to = LevelReader::number(e[1], path + "[1]", st2.from, kMaxRoute, "metres");
                return st2;
            };
            if (const auto& bridges = r.member("bridges", false); !bridges.is_null()) {
                LevelReader::array(bridges, "bridges", 0, kMaxStretches);
                for (size_t b = 0; b < bridges.size(); ++b) {
                    const std::string path = "bridges[" + std::to_string(b) + "]";
                    const auto& e = LevelReader::array(bridges[b], path, 2, 3);
                    LevelStretch st2 = stretch(e, path);
                    st2.kind = LevelStretch::Kind::Bridge;
                    st2.depth = e.size() > 2
                                    ? LevelReader::number(e[2], path + "[2]", 0.1f, 500, "metres")
                                    : 8.0f;
                    s.stretches.push_back(st2);
                }
            }
            if (const auto& drops = r.member("drops", false); !drops.is_null()) {
                LevelReader::array(drops, "drops", 0, kMaxStretches);
                for (size_t d = 0; d < drops.size(); ++d) {
                    const std::string path = "drops[" + std::to_string(d) + "]";
                    const auto& e = LevelReader::array(drops[d], path, 4, 5);
                    LevelStretch st2 = stretch(e, path);
                    st2.kind = LevelStretch::Kind::Drop;
                    const std::string side = LevelReader::text(e[2], path + "[2]");
                    if (side != "left" && side != "right")
                        throw EngineError(path + "[2]: a drop's side is \"left\" or \"right\"");
                    st2.side = side == "left" ? -1 : 1;
                    st2.depth = LevelReader::number(e[3], path + "[3]", 0.1f, 500, "metres");
                    // Only the exact word "water" sets this; a missing or different fifth element
                    // gives rock, overriding the struct's default of true.
                    st2.water = e.size() > 4 && LevelReader::text(e[4], path + "[4]") == "water";
                    s.stretches.push_back(st2);
                }
            }
            planLevel(s); // the route must read, within its limits
        } catch (const std::exception& e) {
            // Catching std::exception gives errors from the JSON library the same file and level
            // prefix.
            throw EngineError(name + ": levels[" + std::to_string(i) + "] (" + s.name +
                              "): " + e.what());
        }
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace fl
