/*
 * Chooses a quality level from frame times handed to frame one by one. Frames right after a change
 * are skipped, the rest collect in window_, and the median of that window decides: Probing works
 * downwards until a level fits, then turns into Watching, which can lower the level further.
 * change is the one place that empties the window, so times from two levels do not mix. Once the
 * player has chosen a level the phase becomes Fixed and stays so.
 */
#include "platform/render/QualityGovernor.h"

#include "platform/core/Log.h"
#include "platform/render/RenderSettings.h"

#include <algorithm>
#include <cstdio>

namespace fl {

// A choice already made beats probe. Probing has to begin at the top level because it can only
// move down.
QualityGovernor::QualityGovernor(RenderSettings& settings, bool probe, Options options)
    : settings_(settings), options_(options), phase_(settings.qualityChosen() ? Phase::Fixed
                                                     : probe                  ? Phase::Probing
                                                                              : Phase::Watching),
      skip_(options.warmUpFrames) {
    if (phase_ == Phase::Probing && settings_.qualityLevel() != RenderSettings::kQualityLevels - 1)
        settings_.setQualityLevel(RenderSettings::kQualityLevels - 1);
}

// The median ignores a few stray long frames that would pull a mean up. nth_element reorders its
// input, so it works on a copy and window_ keeps its time order. With an even count this is the
// upper of the two middle values. The window must not be empty; frame adds a time before calling.
double QualityGovernor::median() {
    sorted_.assign(window_.begin(), window_.end());
    std::nth_element(sorted_.begin(), sorted_.begin() + long(sorted_.size() / 2), sorted_.end());
    return sorted_[sorted_.size() / 2];
}

// Also called with the current level when a probe ends, just to start the watch with an empty
// window and a new warm-up.
void QualityGovernor::change(int level, const std::string& why) {
    window_.clear();
    windowSeconds_ = 0;
    skip_ = options_.warmUpFrames;
    if (level != settings_.qualityLevel()) settings_.setQualityLevel(level, why);
}

void QualityGovernor::frame(double seconds) {
    if (phase_ == Phase::Fixed) return;
    if (settings_.qualityChosen()) {
        phase_ = Phase::Fixed;
        return;
    }
    if (skip_ > 0) {
        --skip_;
        return;
    }
    window_.push_back(seconds);
    windowSeconds_ += seconds;
    const int level = settings_.qualityLevel();
    char ms[32];
    if (phase_ == Phase::Probing) {
        if (int(window_.size()) < options_.probeFrames) return;
        const double m = median();
        std::snprintf(ms, sizeof ms, "%.1f", m * 1000);
        // Kept only with room to spare: a median just under the budget is a mean over it, and
        // the first slower stretch of the level would have the watch step it down.
        if (m * options_.margin <= options_.budgetSeconds || level == 0) {
            Log::info("render: quality level " + std::to_string(level) + " (" +
                      RenderSettings::qualityName(level) + ") suits this machine: frames take " +
                      ms + " ms");
            phase_ = Phase::Watching;
            change(level, "");
            return;
        }
        // At the default budget, 80 ms at level 2 is over 66.7 ms and goes straight to 0, while 50
        // ms goes to 1.
        const int down = m > 2 * options_.budgetSeconds ? 2 : 1;
        change(std::max(0, level - down),
               std::string("frames took ") + ms + " ms at level " + std::to_string(level));
        return;
    }
    // Watching: the frames of the last few seconds, oldest first.
    while (window_.size() > 1 && windowSeconds_ - window_.front() >= options_.watchSeconds) {
        windowSeconds_ -= window_.front();
        window_.erase(window_.begin());
    }
    if (windowSeconds_ < options_.watchSeconds || level == 0) return;
    const double m = median();
    // By default the level holds until the median passes about 38.3 ms; between 29.0 and 38.3 ms a
    // level is neither accepted by the probe nor lowered by the watch.
    if (m <= options_.budgetSeconds * options_.margin) return;
    std::snprintf(ms, sizeof ms, "%.1f", m * 1000);
    change(level - 1, std::string("frames took ") + ms + " ms for " +
                          std::to_string(int(options_.watchSeconds)) + " s at level " +
                          std::to_string(level));
}

} // namespace fl
