#include "game/mission/LevelData.h"

#include "platform/core/EngineError.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fl {
namespace {

glm::vec3 headingDir(float deg) {
    const float r = glm::radians(deg);
    return {std::sin(r), 0, std::cos(r)};
}

float smooth(float t) {
    return t * t * (3 - 2 * t);
}

struct Piece {
    char kind; // S, L, R
    float length = 0, angle = 0, radius = 0, rise = 0;
};

Piece parsePiece(const std::string& token) {
    Piece p;
    p.kind = token.empty() ? '?' : token[0];
    std::string body = token.substr(1), rise;
    if (auto caret = body.find('^'); caret != std::string::npos) {
        rise = body.substr(caret + 1);
        body = body.substr(0, caret);
    }
    try {
        size_t used = 0;
        if (!rise.empty()) {
            p.rise = std::stof(rise, &used);
            if (used != rise.size()) throw std::invalid_argument("rise");
        }
        if (p.kind == 'S') {
            p.length = std::stof(body, &used);
            if (used != body.size() || !(p.length > 0)) throw std::invalid_argument("length");
        } else if (p.kind == 'L' || p.kind == 'R') {
            const auto slash = body.find('/');
            if (slash == std::string::npos) throw std::invalid_argument("turn");
            p.angle = std::stof(body.substr(0, slash), &used);
            if (used != slash) throw std::invalid_argument("angle");
            const std::string r = body.substr(slash + 1);
            p.radius = std::stof(r, &used);
            if (used != r.size() || !(p.radius > 0) || !(p.angle > 0))
                throw std::invalid_argument("radius");
            p.length = glm::radians(p.angle) * p.radius;
        } else {
            throw std::invalid_argument("kind");
        }
    } catch (const std::exception&) {
        throw EngineError("route piece \"" + token +
                          "\" is not S<length>, L<degrees>/<radius> or R<degrees>/<radius>, "
                          "with an optional ^<rise>");
    }
    return p;
}

} // namespace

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
    while (in >> token) {
        const Piece p = parsePiece(token);
        const int n = std::max(1, static_cast<int>(std::ceil(p.length / step)));
        const float ds = p.length / n;
        const float turn = p.kind == 'S' ? 0 : (p.kind == 'R' ? p.angle : -p.angle) / n;
        const float y0 = pos.y;
        for (int i = 1; i <= n; ++i) {
            // The middle of each small arc, so a turn ends on its exact heading.
            heading += turn / 2;
            pos += headingDir(heading) * ds;
            heading += turn / 2;
            pos.y = y0 + p.rise * smooth(static_cast<float>(i) / n);
            along += ds;
            push();
        }
    }
    if (plan.centre.size() < 2) throw EngineError("the route has no pieces");
    plan.stretch.assign(plan.centre.size(), -1);
    for (size_t i = 0; i < plan.centre.size(); ++i)
        for (size_t s = 0; s < layout.stretches.size(); ++s)
            if (plan.along[i] >= layout.stretches[s].from &&
                plan.along[i] <= layout.stretches[s].to)
                plan.stretch[i] = static_cast<int>(s);
    return plan;
}

std::vector<LevelLayout> loadLevelFile(const std::filesystem::path& file) {
    std::ifstream f(file);
    if (!f) throw EngineError("cannot read the level file " + file.string());
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(f);
    } catch (const std::exception& e) {
        throw EngineError(file.filename().string() + ": " + e.what());
    }
    std::vector<LevelLayout> out;
    const auto& levels = doc.at("levels");
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto& j = levels[i];
        LevelLayout s;
        try {
            s.name = j.at("name").get<std::string>();
            s.theme = j.value("theme", std::string("fields"));
            auto st = j.at("start");
            s.start = {st.at(0).get<float>(), st.at(1).get<float>(), st.at(2).get<float>()};
            s.heading = j.value("heading", 0.0f);
            s.roadWidth = j.value("roadWidth", 9.0f);
            s.hills = j.value("hills", 0.0f);
            s.route = j.at("route").get<std::string>();
            for (const auto& b : j.value("bridges", nlohmann::json::array())) {
                LevelStretch st2;
                st2.kind = LevelStretch::Kind::Bridge;
                st2.from = b.at(0).get<float>();
                st2.to = b.at(1).get<float>();
                st2.depth = b.size() > 2 ? b.at(2).get<float>() : 8.0f;
                s.stretches.push_back(st2);
            }
            for (const auto& d : j.value("drops", nlohmann::json::array())) {
                LevelStretch st2;
                st2.kind = LevelStretch::Kind::Drop;
                st2.from = d.at(0).get<float>();
                st2.to = d.at(1).get<float>();
                const std::string side = d.at(2).get<std::string>();
                if (side != "left" && side != "right")
                    throw EngineError("a drop's side is \"left\" or \"right\"");
                st2.side = side == "left" ? -1 : 1;
                st2.depth = d.at(3).get<float>();
                st2.water = d.size() > 4 && d.at(4).get<std::string>() == "water";
                s.stretches.push_back(st2);
            }
            planLevel(s); // the route must read
        } catch (const std::exception& e) {
            throw EngineError(file.filename().string() + ": levels[" + std::to_string(i) + "] (" +
                              s.name + "): " + e.what());
        }
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace fl
