/*
 * Turns ad info, placements and impressions into single-line, comma-separated text, with every
 * revenue going through one shared formatter.
 */
#include "platform/adnetworks/SecondAdEvents.h"

#include <cstdio>

namespace fl {
namespace {
// Six decimals show single millionths: 1500 micros, held as 0.0015, prints as 0.001500.
std::string money(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}
} // namespace

std::string SecondAdInfo::describe() const {
    return "adUnit: " + adUnit + ", adNetwork: " + adNetwork + ", instanceId: " + instanceId +
           ", revenue: " + money(revenue);
}

std::string SecondAdPlacement::describe() const {
    return "placement: " + placementName + ", reward: " + rewardName + " " +
           std::to_string(rewardAmount);
}

std::string SecondImpressionData::describe() const {
    return "adUnit: " + adUnit + ", adNetwork: " + adNetwork + ", instanceId: " + instanceId +
           ", placement: " + placement + ", revenue: " + money(revenue);
}

} // namespace fl
