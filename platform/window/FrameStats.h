#pragma once
#include <string>
#include <vector>

namespace fl {

// Frame times, draw calls and triangles of a run, for --stats and the benchmark.
class FrameStats {
  public:
    FrameStats() { frames_.reserve(1 << 16); }
    void add(double frameSeconds, int drawCalls, long triangles);
    size_t frames() const { return frames_.size(); }
    // The p-th percentile (0..100) of the frame times, in milliseconds; 0 without frames.
    double percentileMs(double p) const;
    double meanFps() const;
    int maxDrawCalls() const { return maxDraws_; }
    double meanDrawCalls() const;
    long maxTriangles() const { return maxTriangles_; }
    double meanTriangles() const;
    // "stats: 1200 frames, 58.9 fps; frame ms p50 16.6 p90 17.1 p99 19.4 max 31.0; draw calls
    // per frame mean 84.2 max 97; triangles per frame mean 41234 max 52011"
    std::string summary() const;
    // The process's peak resident memory in MB (VmHWM), 0 where the system does not tell.
    static double peakMemoryMb();
    // Seconds since this process started (the system's start time, to 10 ms), dynamic loading
    // included; -1 where the system does not tell.
    static double secondsSinceProcessStart();

  private:
    std::vector<float> frames_;
    double drawSum_ = 0, triSum_ = 0, timeSum_ = 0;
    int maxDraws_ = 0;
    long maxTriangles_ = 0;
};

} // namespace fl
