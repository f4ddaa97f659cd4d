#include "platform/physics/TriangleGrid.h"

#include <algorithm>
#include <cmath>

namespace fl {
namespace {

// Bounds are widened by this much, far more than float rounding at a level's scale, so that a
// triangle a segment touches is always in a column the segment's bounds reach.
constexpr float kSlack = 1e-3f;
// Columns two metres wide (a wheel's ray meets one, a road triangle lies in a few dozen: the
// fastest of 1, 2, 4 and 8 m on the shipped levels), wider only where a mesh would need more
// than this many.
constexpr float kColumn = 2;
constexpr float kMostColumns = 1 << 18;
constexpr int kMostAsked = 64; // columns one query may visit

// The column or row of `v` (NaN and beyond the ends: the nearest end).
int slot(float v, float origin, float cell, int count) {
    const float at = (v - origin) / cell;
    return at >= 1 ? static_cast<int>(std::min(at, static_cast<float>(count - 1))) : 0;
}

} // namespace

void TriangleGrid::clear() {
    points_ = nullptr;
    indices_ = nullptr;
    cols_ = rows_ = 0;
    start_.clear();
    ids_.clear();
    rank_.clear();
}

void TriangleGrid::build(const std::vector<float>& points, const std::vector<int>& indices,
                         const std::vector<int>& order) {
    clear();
    const size_t triangles = indices.size() / 3;
    if (triangles == 0 || points.empty() || order.size() != triangles) return;
    rank_.assign(triangles, UINT32_MAX);
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t t = static_cast<size_t>(order[i]);
        if (order[i] < 0 || t >= triangles || rank_[t] != UINT32_MAX) {
            rank_.clear(); // not an order of these triangles
            return;
        }
        rank_[t] = static_cast<uint32_t>(i);
    }
    float lo[2] = {points[0], points[2]}, hi[2] = {points[0], points[2]};
    for (size_t v = 0; v + 2 < points.size(); v += 3) {
        lo[0] = std::min(lo[0], points[v]);
        hi[0] = std::max(hi[0], points[v]);
        lo[1] = std::min(lo[1], points[v + 2]);
        hi[1] = std::max(hi[1], points[v + 2]);
    }
    const float w = hi[0] - lo[0] + 2 * kSlack, d = hi[1] - lo[1] + 2 * kSlack;
    if (!std::isfinite(w) || !std::isfinite(d)) {
        rank_.clear();
        return;
    }
    float cell = kColumn;
    while ((w / cell + 1) * (d / cell + 1) > kMostColumns) cell *= 2;
    points_ = points.data();
    indices_ = indices.data();
    minX_ = lo[0] - kSlack;
    minZ_ = lo[1] - kSlack;
    cell_ = cell;
    cols_ = static_cast<int>(w / cell) + 1;
    rows_ = static_cast<int>(d / cell) + 1;

    // Two passes: count each column's triangles, then file them in ascending order.
    auto span = [&](size_t t, int& c0, int& c1, int& r0, int& r1) {
        float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
        for (int k = 0; k < 3; ++k) {
            const float* p = points_ + 3 * static_cast<size_t>(indices_[3 * t + k]);
            x0 = std::min(x0, p[0]);
            x1 = std::max(x1, p[0]);
            z0 = std::min(z0, p[2]);
            z1 = std::max(z1, p[2]);
        }
        c0 = slot(x0 - kSlack, minX_, cell_, cols_);
        c1 = slot(x1 + kSlack, minX_, cell_, cols_);
        r0 = slot(z0 - kSlack, minZ_, cell_, rows_);
        r1 = slot(z1 + kSlack, minZ_, cell_, rows_);
    };
    start_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_) + 1, 0);
    for (size_t t = 0; t < triangles; ++t) {
        int c0, c1, r0, r1;
        span(t, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) ++start_[static_cast<size_t>(r) * cols_ + c + 1];
    }
    for (size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
    ids_.resize(start_.back());
    std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
    for (int i : order) {
        const size_t t = static_cast<size_t>(i);
        int c0, c1, r0, r1;
        span(t, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ids_[fill[static_cast<size_t>(r) * cols_ + c]++] = static_cast<uint32_t>(t);
    }
}

TriangleGrid::Reach TriangleGrid::columns(const float a[3], const float b[3], int& c0, int& c1,
                                          int& r0, int& r1) const {
    if (cols_ == 0) return Reach::TooFar;
    const float x0 = std::min(a[0], b[0]) - kSlack, x1 = std::max(a[0], b[0]) + kSlack;
    const float z0 = std::min(a[2], b[2]) - kSlack, z1 = std::max(a[2], b[2]) + kSlack;
    if (!(x1 >= minX_ && z1 >= minZ_ && x0 <= minX_ + cols_ * cell_ && z0 <= minZ_ + rows_ * cell_))
        return std::isfinite(x0 + x1 + z0 + z1) ? Reach::Beside : Reach::TooFar;
    c0 = slot(x0, minX_, cell_, cols_);
    c1 = slot(x1, minX_, cell_, cols_);
    r0 = slot(z0, minZ_, cell_, rows_);
    r1 = slot(z1, minZ_, cell_, rows_);
    return (c1 - c0 + 1) * (r1 - r0 + 1) > kMostAsked ? Reach::TooFar : Reach::Columns;
}

void TriangleGrid::gather(int c0, int c1, int r0, int r1, std::vector<int>& out) const {
    out.clear();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const size_t i = static_cast<size_t>(r) * cols_ + c;
            out.insert(out.end(), ids_.begin() + start_[i], ids_.begin() + start_[i + 1]);
        }
    if (c1 > c0 || r1 > r0) {
        std::sort(out.begin(), out.end(), [&](int x, int y) {
            return rank_[static_cast<size_t>(x)] < rank_[static_cast<size_t>(y)];
        });
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

bool TriangleGrid::candidates(const float a[3], const float b[3], std::vector<int>& out) const {
    out.clear();
    int c0, c1, r0, r1;
    switch (columns(a, b, c0, c1, r0, r1)) {
    case Reach::TooFar:
        return false;
    case Reach::Beside:
        return true;
    case Reach::Columns:
        break;
    }
    gather(c0, c1, r0, r1, out);
    return true;
}

} // namespace fl
