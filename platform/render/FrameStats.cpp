/*
 * Collects per-frame figures and reduces them to averages, maxima and percentiles. add() keeps
 * each frame time but only running sums and maxima for the rest, so percentiles need a sort while
 * the other figures are cheap to read.
 */
#include "platform/render/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fl {

void FrameStats::add(double s, int draws, long tris) {
    frames_.push_back(static_cast<float>(s * 1000.0));
    timeSum_ += s;
    drawSum_ += draws;
    triSum_ += double(tris);
    maxDraws_ = std::max(maxDraws_, draws);
    maxTriangles_ = std::max(maxTriangles_, tris);
}

double FrameStats::percentileMs(double p) const {
    if (frames_.empty()) return 0;
    // Sorting a copy leaves frames_ in recorded order; summary() pays for this four times.
    std::vector<float> sorted(frames_);
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank.
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * double(sorted.size()));
    // With 5 frames, p 50 gives rank 3 and index 2; p 0 gives rank 0, held at index 0.
    const size_t i = rank < 1 ? 0 : std::min(sorted.size() - 1, size_t(rank) - 1);
    return sorted[i];
}

double FrameStats::peakMemoryMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // VmHWM is given in kB, so 204800 becomes 200.
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double FrameStats::meanFps() const {
    // Dividing by the total time counts slow frames in full: 10 ms and 30 ms give 50 fps, not the
    // 66.7 of averaged rates.
    return timeSum_ > 0 ? double(frames_.size()) / timeSum_ : 0;
}

double FrameStats::meanDrawCalls() const {
    return frames_.empty() ? 0 : drawSum_ / double(frames_.size());
}

double FrameStats::meanTriangles() const {
    return frames_.empty() ? 0 : triSum_ / double(frames_.size());
}

std::string FrameStats::summary() const {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "stats: %zu frames, %.1f fps; frame ms p50 %.2f p90 %.2f p99 %.2f max %.2f; "
                  "draw calls per frame mean %.1f max %d; triangles per frame mean %.0f max %ld",
                  frames_.size(), meanFps(), percentileMs(50), percentileMs(90), percentileMs(99),
                  percentileMs(100), meanDrawCalls(), maxDraws_, meanTriangles(), maxTriangles_);
    return buf;
}

} // namespace fl
