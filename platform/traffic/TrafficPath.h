#pragma once
#include "platform/core/List.h"
#include "platform/core/World.h"

namespace fl {

// A road the traffic may use: its centre line (world points on the road surface), driven in both
// directions, each on the lane `laneOffset` to the right of the line. Only the roads of active
// objects carry traffic.
class TrafficPath final : public Component {
  public:
    List<glm::vec3> points;
    float laneOffset = 2.2f; // metres
    float speed = 36;        // km/h the cars keep
    float halfWidth = 0;     // metres from the line to the kerb; 0: twice laneOffset

    // Distance from the first point to each point, metres. It is made on first use, with the
    // lanes' ways along each segment, and made again only when the number of points changes:
    // a line in use is not moved point by point.
    const std::vector<float>& along() const {
        if (builtFor_ != points.size() || along_.size() != points.size()) build();
        return along_;
    }
    float length() const;
    // The lane point at `distance` along the line (clamped), in `direction` +1 (first to last
    // point) or -1, and the way the lane runs there.
    void sample(float distance, int direction, glm::vec3& point, glm::vec3& heading) const;
    static constexpr size_t kNoHint = static_cast<size_t>(-1); // no segment known yet
    // The centre line at `distance` (clamped), and the way `direction` runs there with the
    // right-hand side of that way (both flat and of unit length). `bend`, when asked for, is
    // how sharply the line turns there (1 / radius, per metre). `segment`, when given, is where
    // a look-up near `distance` ended a moment ago (a car's last place): the search starts
    // there, and it is left on the segment found.
    void frame(float distance, int direction, glm::vec3& centre, glm::vec3& heading,
               glm::vec3& right, float* bend = nullptr, size_t* segment = nullptr) const;
    // How sharply the line turns about segment `segment` (1 / radius).
    float bendOf(size_t segment) const;
    float kerb() const { return halfWidth > 0 ? halfWidth : 2 * laneOffset; }
    // The distance along the line nearest to `p`, looking at every segment.
    float nearest(glm::vec3 p, float* sideDistance = nullptr) const;
    // The same, looking only at the segments within `window` of `segment` (a place found a
    // moment ago), on the ground plane: `segment` becomes the nearest one, `side` the signed
    // distance to the right of the line's first-to-last way.
    float locate(glm::vec3 p, size_t& segment, size_t window, float& side) const;

    static void describe(Schema<TrafficPath>& s);

  private:
    void build() const;
    // The segment that holds `distance` (already clamped to the line), trying `hint` and its
    // neighbours before a search of the whole line. (The inline helpers here are used, and
    // defined, in TrafficPath.cpp only.)
    inline size_t segmentAt(float distance, size_t hint) const;
    size_t searchSegment(float distance, size_t hint) const;
    inline bool holds(size_t segment, float distance) const;
    // The point of the lane `right` of the line at `distance` (on `segment`).
    inline glm::vec3 lanePoint(size_t segment, float distance, glm::vec3 right) const;
    size_t sampleAt(float distance, int direction, glm::vec3& point, glm::vec3& heading,
                    size_t hint = kNoHint) const;

    // The way a lane runs along one segment, and its right-hand side: as the points give them
    // (`heading` may climb) and flat on the ground, of unit length.
    struct Way {
        glm::vec3 right, heading, flatHeading, flatRight;
    };
    const Way& way(size_t segment, int direction) const {
        return ways_[2 * segment + (direction < 0 ? 1 : 0)];
    }

    mutable std::vector<float> along_;
    mutable std::vector<float> bend_; // per segment: the sharper turn at either of its ends
    mutable std::vector<Way> ways_;   // per segment: first to last, then last to first
    // The segments a few at a time, with the box around their points (for nearest()).
    static constexpr size_t kRun = 8;
    struct Run {
        size_t from, to; // points [from, to]
        glm::vec3 lo, hi;
    };
    mutable std::vector<Run> runs_;
    mutable size_t builtFor_ = 0;
};

} // namespace fl
