/*
 * Turns a line of points into tables that are read by distance, and answers the traffic's
 * questions from them. build() fills the lengths, bends, ways and runs; along() calls it when the
 * number of points has changed, so each query goes through along() before it reads a table.
 * sample() and frame() turn a distance into a place by finding its segment and interpolating
 * there; nearest() and locate() turn a place into a distance. The tables are filled inside const
 * methods without a lock, so a first use must not run on two threads at once.
 */
#include "platform/traffic/TrafficPath.h"

#include <algorithm>
#include <cmath>

namespace fl {
namespace {

// `v` on the ground, of unit length; +Z when it stands upright.
glm::vec3 flatOf(glm::vec3 v) {
    const float flatLen = std::sqrt(v.x * v.x + v.z * v.z);
    return flatLen > 0 ? glm::vec3(v.x, 0, v.z) / flatLen : glm::vec3(0, 0, 1);
}

} // namespace

void TrafficPath::describe(Schema<TrafficPath>& s) {
    s.field("points", &TrafficPath::points)
        .field("laneOffset", &TrafficPath::laneOffset)
        .field("speed", &TrafficPath::speed)
        .field("halfWidth", &TrafficPath::halfWidth);
}

void TrafficPath::build() const {
    along_.assign(points.size(), 0);
    for (size_t i = 1; i < points.size(); ++i)
        along_[i] = along_[i - 1] + glm::length(points.at(i) - points.at(i - 1));
    // The turn at each inner point over the mean length of its two segments.
    std::vector<float> turn(points.size(), 0);
    // The two end points have only one segment each and keep a turn of 0.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const glm::vec3 a = points.at(i) - points.at(i - 1), b = points.at(i + 1) - points.at(i);
        const glm::vec2 in(a.x, a.z), out(b.x, b.z);
        const float li = glm::length(in), lo = glm::length(out);
        // A segment this short on the ground has no usable direction, and dividing by its length
        // would blow up.
        if (li < 1e-4f || lo < 1e-4f) continue;
        // Rounding can push the quotient just past 1 or -1, where acos gives NaN.
        const float c = std::clamp(glm::dot(in, out) / (li * lo), -1.0f, 1.0f);
        // Angle over length is 1 / radius: a right angle between two 10 m segments gives 1.571 /
        // 10 = 0.157 per metre, a radius of about 6.4 m.
        turn[i] = std::acos(c) / (0.5f * (li + lo));
    }
    bend_.assign(points.size() > 1 ? points.size() - 1 : 0, 0);
    for (size_t i = 0; i < bend_.size(); ++i) bend_[i] = std::max(turn[i], turn[i + 1]);
    // Two entries per segment, 2i for first to last and 2i + 1 for the way back; way() reads by
    // the same rule.
    ways_.resize(2 * bend_.size());
    for (size_t i = 0; i < bend_.size(); ++i)
        for (int direction : {1, -1}) {
            glm::vec3 dir = points.at(i + 1) - points.at(i);
            if (direction < 0) dir = -dir;
            Way& w = ways_[2 * i + (direction < 0 ? 1 : 0)];
            const float flatLen = std::sqrt(dir.x * dir.x + dir.z * dir.z);
            // Heading +Z has +X on its right. A segment with no length on the ground gets +X,
            // which matches the +Z that flatOf() falls back to.
            w.right = flatLen > 0 ? glm::vec3(dir.z, 0, -dir.x) / flatLen : glm::vec3(1, 0, 0);
            w.heading = glm::length(dir) > 0 ? glm::normalize(dir) : glm::vec3(0, 0, 1);
            w.flatHeading = flatOf(w.heading);
            w.flatRight = glm::vec3(w.flatHeading.z, 0, -w.flatHeading.x);
        }
    runs_.clear();
    // Neighbouring runs share a point, so no segment falls between them: 20 points give the runs
    // 0-8, 8-16 and 16-19.
    for (size_t i = 0; i + 1 < points.size(); i += kRun) {
        const size_t to = std::min(points.size() - 1, i + kRun);
        Run run{i, to, points.at(i), points.at(i)};
        for (size_t k = i + 1; k <= to; ++k) {
            run.lo = glm::min(run.lo, points.at(k));
            run.hi = glm::max(run.hi, points.at(k));
        }
        runs_.push_back(run);
    }
    builtFor_ = points.size();
}

float TrafficPath::length() const {
    return points.size() < 2 ? 0 : along().back();
}

void TrafficPath::sample(float distance, int direction, glm::vec3& point,
                         glm::vec3& heading) const {
    sampleAt(distance, direction, point, heading);
}

// Segment i holds the distance when the point after it is the first one beyond (the last
// segment takes the line's end, the first one its start): what the search of the line finds.
inline bool TrafficPath::holds(size_t segment, float distance) const {
    // Needs two points or more, or the subtraction wraps; the callers return early for shorter
    // lines. kNoHint is past `last` and so fails the first test.
    const size_t last = along_.size() - 2;
    return segment <= last && (segment == 0 || along_[segment] <= distance) &&
           (segment == last || distance < along_[segment + 1]);
}

inline size_t TrafficPath::segmentAt(float distance, size_t hint) const {
    if (holds(hint, distance)) return hint; // mostly: a car stays on a segment for many steps
    return searchSegment(distance, hint);
}

size_t TrafficPath::searchSegment(float distance, size_t hint) const {
    // A car that left its segment has most likely crossed one point, so the neighbours are tried
    // before the binary search.
    if (hint != kNoHint && holds(hint + 1, distance)) return hint + 1;
    if (hint != kNoHint && hint > 0 && holds(hint - 1, distance)) return hint - 1;
    const std::vector<float>& a = along_;
    const size_t i =
        static_cast<size_t>(std::upper_bound(a.begin(), a.end(), distance) - a.begin());
    // With lengths {0, 10, 25}, distance 10 finds entry 2 and gives segment 1; distance 25 finds
    // none beyond, and the clamp from 3 to 2 gives segment 1 again.
    return std::clamp<size_t>(i, 1, a.size() - 1) - 1;
}

inline glm::vec3 TrafficPath::lanePoint(size_t segment, float distance, glm::vec3 right) const {
    // along() has as many entries as there are points: the reads stay in range.
    const glm::vec3* pts = points.data();
    const float* a = along_.data();
    const glm::vec3 p0 = pts[segment], p1 = pts[segment + 1];
    const float len = a[segment + 1] - a[segment];
    // Two equal points make a segment of no length; its start is taken rather than dividing by
    // zero.
    const float t = len > 0 ? (distance - a[segment]) / len : 0;
    return p0 + (p1 - p0) * t + right * laneOffset;
}

size_t TrafficPath::sampleAt(float distance, int direction, glm::vec3& point, glm::vec3& heading,
                             size_t hint) const {
    const auto& a = along();
    if (points.size() < 2) {
        point = points.empty() ? glm::vec3(0) : points.at(0);
        heading = {0, 0, 1};
        return 0;
    }
    distance = std::clamp(distance, 0.0f, a.back());
    const size_t segment = segmentAt(distance, hint);
    const Way& w = way(segment, direction);
    point = lanePoint(segment, distance, w.right);
    heading = w.heading;
    return segment;
}

float TrafficPath::bendOf(size_t segment) const {
    along();
    return segment < bend_.size() ? bend_[segment] : 0;
}

void TrafficPath::frame(float distance, int direction, glm::vec3& centre, glm::vec3& heading,
                        glm::vec3& right, float* bend, size_t* segment) const {
    const auto& a = along();
    if (points.size() < 2) { // a line of one point, or of none
        glm::vec3 lane;
        sampleAt(distance, direction, lane, heading);
        if (segment) *segment = 0;
        if (bend) *bend = 0;
        heading = flatOf(heading);
        right = glm::vec3(heading.z, 0, -heading.x);
        // For a single point sampleAt() returns the point itself, without the lane offset. Taking
        // the offset off here means a caller that adds it back lands on the point.
        centre = lane - right * laneOffset;
        return;
    }
    distance = std::clamp(distance, 0.0f, a.back());
    const size_t found = segmentAt(distance, segment ? *segment : kNoHint);
    const Way& w = way(found, direction);
    const glm::vec3 lane = lanePoint(found, distance, w.right);
    if (segment) *segment = found;
    if (bend) *bend = bend_[found];
    heading = w.flatHeading;
    right = w.flatRight;
    centre = lane - right * laneOffset;
}

float TrafficPath::nearest(glm::vec3 p, float* sideDistance) const {
    const auto& a = along();
    // The loop stays in range: unchecked reads (this runs for every spawn try).
    const glm::vec3* pts = points.data();
    // With fewer than two points there are no runs, so the result is 0 and the side distance stays
    // at this huge value, out of any sensible radius.
    float best = 1e30f, at = 0;
    for (const Run& run : runs_) {
        // A run whose box is farther than the nearest point so far (by more than the rounding
        // of the distances) holds no nearer one.
        const glm::vec3 out = glm::max(glm::max(run.lo - p, p - run.hi), glm::vec3(0));
        // With the best at 5 m, a box 6.5 m away is skipped and one 5.5 m away is still searched.
        if (glm::length(out) > best + 1) continue;
        for (size_t i = run.from + 1; i <= run.to; ++i) {
            const glm::vec3 p0 = pts[i - 1], ab = pts[i] - p0;
            const float ll = glm::dot(ab, ab);
            const float t = ll > 0 ? std::clamp(glm::dot(p - p0, ab) / ll, 0.0f, 1.0f) : 0;
            const float d = glm::length(p - (p0 + ab * t));
            if (d < best) {
                best = d;
                at = a[i - 1] + t * (a[i] - a[i - 1]);
            }
        }
    }
    if (sideDistance) *sideDistance = best;
    return at;
}

float TrafficPath::locate(glm::vec3 p, size_t& segment, size_t window, float& side) const {
    const auto& a = along();
    side = 0;
    if (points.size() < 2) return 0;
    const size_t last = points.size() - 2;
    // The caller's segment may be out of date or past the end; it is brought into range before the
    // window is laid around it.
    segment = std::min(segment, last);
    // The sizes are unsigned: segment 2 less a window of 4 would wrap, so it starts at 0.
    const size_t from = segment > window ? segment - window : 0;
    const size_t to = std::min(last, segment + window);
    const glm::vec3* pts = points.data();
    float best = 1e30f, at = 0;
    for (size_t i = from; i <= to; ++i) {
        const glm::vec2 p0(pts[i].x, pts[i].z), ab = glm::vec2(pts[i + 1].x, pts[i + 1].z) - p0;
        const glm::vec2 q = glm::vec2(p.x, p.z) - p0;
        const float ll = glm::dot(ab, ab);
        const float t = ll > 0 ? std::clamp(glm::dot(q, ab) / ll, 0.0f, 1.0f) : 0;
        const glm::vec2 off = q - ab * t;
        // Squared distances order the same way as distances, which spares a root per segment.
        const float d = glm::dot(off, off);
        if (d < best) {
            best = d;
            // The window's ends are already fixed, so writing the result here does not move the
            // search.
            segment = i;
            at = a[i] + t * (a[i + 1] - a[i]);
            // Only the part of the offset across the segment counts: on a way along +Z, a point 1
            // m towards +X gives (1 * 1 - 0 * 0) / 1 = 1, on the right.
            const float len = std::sqrt(ll);
            // Right of the way p0 -> p1 on the ground: (z, -x).
            side = len > 0 ? (off.x * ab.y - off.y * ab.x) / len : 0;
        }
    }
    return at;
}

} // namespace fl
