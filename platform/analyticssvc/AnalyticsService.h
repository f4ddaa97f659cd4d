#pragma once
#include "platform/analyticssvc/EventRecorder.h"
#include "platform/core/Subsystem.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlow { Source, Sink }; // currency gained, currency spent
enum class AnalyticsAdAction { Clicked, FailedShow, RewardReceived };
enum class AnalyticsAdType { Interstitial, RewardedVideo, Banner };

std::string_view progressionStatusName(ProgressionStatus s); // "Start", "Complete", "Fail"
std::string_view resourceFlowName(ResourceFlow f);           // "Source", "Sink"
std::string_view analyticsAdActionName(AnalyticsAdAction a); // "Clicked", ...
std::string_view analyticsAdTypeName(AnalyticsAdType t);     // "Interstitial", ...

// The service's own settings, passed at initialisation. The secret key is never written out.
struct AnalyticsSettings {
    std::string gameKey;
    std::string secretKey;
    std::string build;
};

// The game-flow analytics service as a local recorder: every event becomes one JSON line of
// DATA/analytics/gameanalytics.jsonl (fields named as in the event's operation, plus "kind" and
// "time"), and the last 1,000 stay in memory. Events sent before initialisation are recorded
// too, marked "initialized": false. Any thread.
class AnalyticsService : public Subsystem {
  public:
    explicit AnalyticsService(const std::filesystem::path& dataDir);

    // A second initialisation is recorded and changes nothing else.
    void initialize(const AnalyticsSettings& settings = {});
    bool initialized() const;

    void designEvent(const std::string& eventName);
    void progressionEvent(ProgressionStatus status, const std::string& part1,
                          const std::optional<std::string>& part2 = std::nullopt,
                          std::optional<int> score = std::nullopt);
    void resourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                       const std::string& itemType, const std::string& itemId);
    void businessEvent(const std::string& currency, int amount, const std::string& itemType,
                       const std::string& itemId, const std::string& cartType);
    void adEvent(AnalyticsAdAction action, AnalyticsAdType adType, const std::string& adSdkName,
                 const std::string& placement);

    // The latest records, one JSON object text each (as in the file).
    std::vector<std::string> recentEvents() const { return recorder_.recent(); }
    const std::filesystem::path& file() const { return recorder_.file(); }

    void pollInput(World& world) override; // stamps the frame's time

  private:
    EventRecorder recorder_;
    mutable std::mutex mutex_;
    bool initialized_ = false;
};

} // namespace fl
