/*
 * Gathers the cost of each frame and turns it into means, nearest-rank percentiles and a one-line
 * report, and asks Linux's /proc for the process's peak memory and age. Adding a frame stores its
 * time and updates running sums and maxima, so means are a single division, while percentiles sort
 * a copy of all the times. Without frames the figures come out as 0.
 */
#include "platform/window/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace fl {

// Times are kept in milliseconds as floats for the percentiles, while timeSum_ stays in seconds as
// a double, which is what meanFps divides by.
void FrameStats::add(double s, int draws, long tris) {
    frames_.push_back(static_cast<float>(s * 1000.0));
    timeSum_ += s;
    drawSum_ += draws;
    triSum_ += double(tris);
    maxDraws_ = std::max(maxDraws_, draws);
    maxTriangles_ = std::max(maxTriangles_, tris);
}

namespace {

// Nearest rank of frame times sorted ascending; 0 without frames.
double rankOf(const std::vector<float>& sorted, double p) {
    if (sorted.empty()) return 0;
    // For 5 frames and p 50 the rank is ceil(2.5) = 3, which is index 2, the middle one. For p 0
    // the rank is 0, which must not have 1 taken from it as a size_t.
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * double(sorted.size()));
    const size_t i = rank < 1 ? 0 : std::min(sorted.size() - 1, size_t(rank) - 1);
    return sorted[i];
}

} // namespace

double FrameStats::percentileMs(double p) const {
    std::vector<float> sorted(frames_);
    std::sort(sorted.begin(), sorted.end());
    return rankOf(sorted, p);
}

double FrameStats::peakMemoryMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The kernel gives this value in kB, hence the division by 1024; atof skips the blanks after
    // the colon.
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double FrameStats::secondsSinceProcessStart() {
    // Field 22 of /proc/self/stat: the start in clock ticks after boot; the command (field 2)
    // may hold spaces, so count from its closing parenthesis.
    std::ifstream in("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    // Skipping the parenthesis and the space after it makes field 3 the first one read; the loop
    // then consumes fields 3 to 21 and leaves the start time next.
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long ticks = 0;
    if (!(rest >> ticks)) return -1;
    timespec now{};
    // The start time counts from boot with suspended time included, so the clock has to include it
    // too.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const double hz = double(sysconf(_SC_CLK_TCK));
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(ticks) / hz;
}

double FrameStats::meanFps() const {
    return timeSum_ > 0 ? double(frames_.size()) / timeSum_ : 0;
}

double FrameStats::meanDrawCalls() const {
    return frames_.empty() ? 0 : drawSum_ / double(frames_.size());
}

double FrameStats::meanTriangles() const {
    return frames_.empty() ? 0 : triSum_ / double(frames_.size());
}

std::string FrameStats::summary() const {
    // One sort for all four percentiles rather than one each.
    std::vector<float> sorted(frames_);
    std::sort(sorted.begin(), sorted.end());
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "stats: %zu frames, %.1f fps; frame ms p50 %.2f p90 %.2f p99 %.2f max %.2f; "
                  "draw calls per frame mean %.1f max %d; triangles per frame mean %.0f max %ld",
                  frames_.size(), meanFps(), rankOf(sorted, 50), rankOf(sorted, 90),
                  rankOf(sorted, 99), rankOf(sorted, 100), meanDrawCalls(), maxDraws_,
                  meanTriangles(), maxTriangles_);
    return buf;
}

} // namespace fl
