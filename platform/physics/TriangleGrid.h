#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fl {

// The triangles of a mesh filed by the columns of a grid over its X and Z, so that a short ray
// (a wheel's, the camera's) tests the few triangles near it instead of walking a tree over the
// whole level. Every triangle is filed in each column its bounds touch. Triangles come out in
// the order given at the build (the mesh tree's own), so that of two triangles a ray meets at
// the very same distance (across a shared edge) the same one is taken as by the tree.
class TriangleGrid {
  public:
    // `points` holds x, y, z per vertex, `indices` three vertices per triangle; both must
    // outlive the grid (they are the arrays the mesh shape reads). `order` lists every
    // triangle once, in the order they are to be tried.
    void build(const std::vector<float>& points, const std::vector<int>& indices,
               const std::vector<int>& order);
    void clear();

    // The triangles that a segment from `a` to `b` (x, y, z, in the mesh's frame) may meet,
    // in the build's order and each once, into `out`. False when the segment crosses too many
    // columns for the grid to be worth it, or the grid could not be built (the caller then searches
    // the whole mesh).
    bool candidates(const float a[3], const float b[3], std::vector<int>& out) const;
    // The same triangles handed to `f` one by one; `scratch` is used only when the segment
    // crosses columns (one column's triangles are handed out where they are filed).
    template <class F>
    bool eachCandidate(const float a[3], const float b[3], std::vector<int>& scratch, F&& f) const {
        int c0, c1, r0, r1;
        switch (columns(a, b, c0, c1, r0, r1)) {
        case Reach::TooFar:
            return false;
        case Reach::Beside:
            return true;
        case Reach::Columns:
            break;
        }
        if (c0 == c1 && r0 == r1) {
            const size_t i = static_cast<size_t>(r0) * cols_ + c0;
            for (uint32_t k = start_[i]; k < start_[i + 1]; ++k) f(static_cast<int>(ids_[k]));
            return true;
        }
        gather(c0, c1, r0, r1, scratch);
        for (int t : scratch) f(t);
        return true;
    }

    bool empty() const { return cols_ == 0; }
    // The three corners of triangle `t`.
    void corners(int t, float out[3][3]) const {
        for (int k = 0; k < 3; ++k) {
            const float* p = points_ + 3 * static_cast<size_t>(indices_[3 * t + k]);
            out[k][0] = p[0];
            out[k][1] = p[1];
            out[k][2] = p[2];
        }
    }

  private:
    enum class Reach { TooFar, Beside, Columns };
    // The columns and rows a segment's bounds reach.
    Reach columns(const float a[3], const float b[3], int& c0, int& c1, int& r0, int& r1) const;
    // The triangles of those columns, in the build's order and each once.
    void gather(int c0, int c1, int r0, int r1, std::vector<int>& out) const;

    const float* points_ = nullptr;
    const int* indices_ = nullptr;
    float minX_ = 0, minZ_ = 0, cell_ = 1;
    int cols_ = 0, rows_ = 0;
    std::vector<uint32_t> start_; // column c's triangles: ids_[start_[c] .. start_[c + 1])
    std::vector<uint32_t> ids_;
    std::vector<uint32_t> rank_; // each triangle's place in the order
};

} // namespace fl
