#pragma once
#include <string>
#include <vector>

namespace fl {

class RenderSettings;

// Picks the quality level that suits the machine from the frame times it is given, one a frame.
// On a start with no level stored it tries the levels from the top: the first that holds the
// frame budget, with the margin to spare, over a short probe is kept (a level twice over the
// budget skips the next one, so a slow machine is not kept waiting through every level). While
// playing it steps down one level when the frame time stays over budget for a few seconds, and
// never steps up (no see-saw). A level chosen by the player (RenderSettings::qualityChosen)
// always wins: from then on it only watches. No clock of its own: tests hand it any frame times
// they like. Main thread only.
class QualityGovernor {
  public:
    struct Options {
        double budgetSeconds = 1.0 / 30.0; // a frame at 30 fps
        int warmUpFrames = 3;    // skipped after each change (targets, shaders, first uploads)
        int probeFrames = 8;     // measured per level on the first start
        double watchSeconds = 3; // how long the frames must stay over budget to step down
        double margin = 1.15;    // "over budget" while playing: this much over it; the probe keeps
                                 // a level this much under it
    };
    enum class Phase { Probing, Watching, Fixed };

    // `probe`: no level stored, so measure from the top; otherwise only watch the level set.
    QualityGovernor(RenderSettings& settings, bool probe, Options options);
    QualityGovernor(RenderSettings& settings, bool probe)
        : QualityGovernor(settings, probe, Options{}) {}

    // One drawn frame took `seconds`. May change the settings' level (and logs when it does).
    void frame(double seconds);
    Phase phase() const { return phase_; }

  private:
    void change(int level, const std::string& why);
    double median();

    RenderSettings& settings_;
    Options options_;
    Phase phase_;
    int skip_ = 0;
    std::vector<double> window_; // frame times since the last change (probe) or the last seconds
    std::vector<double> sorted_; // scratch, so a frame allocates nothing once warm
    double windowSeconds_ = 0;
};

} // namespace fl
