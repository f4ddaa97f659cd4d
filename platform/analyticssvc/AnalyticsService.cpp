/*
 * Records analytics events as JSON, one object per event, through a recorder under the data
 * directory. Each event method builds its fields and hands them to send(), which adds whether
 * initialize() had been called. Events sent before that are still recorded, marked false. The name
 * functions supply the text for enum values, and pollInput() keeps the recorder's time current.
 */
#include "platform/analyticssvc/AnalyticsService.h"

#include "platform/analyticssvc/JsonLine.h"
#include "platform/core/World.h"

namespace fl {

// The final return serves a value outside the enum, such as one cast from an integer. The views
// point at string literals, so they never dangle.
std::string_view progressionStatusName(ProgressionStatus s) {
    switch (s) {
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    }
    return "Undefined";
}

std::string_view resourceFlowName(ResourceFlow f) {
    // Any value other than Source is written as Sink; there is no "Undefined" here.
    return f == ResourceFlow::Source ? "Source" : "Sink";
}

std::string_view analyticsAdActionName(AnalyticsAdAction a) {
    switch (a) {
    case AnalyticsAdAction::Clicked:
        return "Clicked";
    case AnalyticsAdAction::FailedShow:
        return "FailedShow";
    case AnalyticsAdAction::RewardReceived:
        return "RewardReceived";
    }
    return "Undefined";
}

std::string_view analyticsAdTypeName(AnalyticsAdType t) {
    switch (t) {
    case AnalyticsAdType::Interstitial:
        return "Interstitial";
    case AnalyticsAdType::RewardedVideo:
        return "RewardedVideo";
    case AnalyticsAdType::Banner:
        return "Banner";
    }
    return "Undefined";
}

AnalyticsService::AnalyticsService(const std::filesystem::path& dataDir)
    : recorder_(dataDir / "analytics" / "gameanalytics.jsonl") {}

void AnalyticsService::initialize(const AnalyticsSettings& settings) {
    bool again;
    {
        // Test and set share one lock, so of two simultaneous calls exactly one sees `again` as
        // false. The lock ends before recording, so the mutex is not held during that work.
        std::lock_guard lock(mutex_);
        again = initialized_;
        initialized_ = true;
    }
    // The secret key itself stays out of the record; only whether it was non-empty is written.
    // Repeated calls are recorded too, with `again` true.
    recorder_.record(jsonLine({{"kind", "initialize"},
                               {"gameKey", settings.gameKey},
                               {"secretKeySet", !settings.secretKey.empty()},
                               {"build", settings.build},
                               {"again", again}}));
}

bool AnalyticsService::initialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

namespace {
// Takes the event by value because it adds a field. The flag is read by the caller beforehand, so
// mutex_ is already free when the recorder runs.
void send(EventRecorder& recorder, bool initialized, nlohmann::json event) {
    event["initialized"] = initialized;
    recorder.record(jsonLine(event));
}
} // namespace

void AnalyticsService::designEvent(const std::string& eventName) {
    // nlohmann::json turns a braced list into an object only when every element is a pair that
    // starts with a string, so each field needs both parts.
    send(recorder_, initialized(), {{"kind", "design"}, {"eventName", eventName}});
}

void AnalyticsService::progressionEvent(ProgressionStatus status, const std::string& part1,
                                        const std::optional<std::string>& part2,
                                        std::optional<int> score) {
    nlohmann::json e = {
        {"kind", "progression"}, {"status", progressionStatusName(status)}, {"part1", part1}};
    // Absent values leave their key out instead of writing null. The tests are for presence, so a
    // score of 0 or an empty part2 is still recorded.
    if (part2) e["part2"] = *part2;
    if (score) e["score"] = *score;
    send(recorder_, initialized(), std::move(e));
}

void AnalyticsService::resourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                     const std::string& itemType, const std::string& itemId) {
    // The float amount widens to double in the JSON value, so 0.1f is held as about 0.1000000015.
    send(recorder_, initialized(),
         {{"kind", "resource"},
          {"flowType", resourceFlowName(flow)},
          {"currency", currency},
          {"amount", amount},
          {"itemType", itemType},
          {"itemId", itemId}});
}

void AnalyticsService::businessEvent(const std::string& currency, int amount,
                                     const std::string& itemType, const std::string& itemId,
                                     const std::string& cartType) {
    // Unlike a resource amount, this one stays an integer and is passed on as given, zero and
    // negative values included.
    send(recorder_, initialized(),
         {{"kind", "business"},
          {"currency", currency},
          {"amount", amount},
          {"itemType", itemType},
          {"itemId", itemId},
          {"cartType", cartType}});
}

void AnalyticsService::adEvent(AnalyticsAdAction action, AnalyticsAdType adType,
                               const std::string& adSdkName, const std::string& placement) {
    send(recorder_, initialized(),
         {{"kind", "ad"},
          {"action", analyticsAdActionName(action)},
          {"adType", analyticsAdTypeName(adType)},
          {"adSdkName", adSdkName},
          {"placement", placement}});
}

void AnalyticsService::pollInput(World& world) {
    // Uses the unscaled clock, the same one the ad network counts from.
    recorder_.setTime(world.time().unscaledTime);
}

} // namespace fl
