#pragma once
#include "platform/analyticssvc/EventRecorder.h"
#include "platform/analyticssvc/Task.h"
#include "platform/core/Subsystem.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fl {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther
};
std::string_view dependencyStatusName(DependencyStatus status); // "Available", ...

// One parameter of an event; the kind of the value is kept (5 stays an integer).
struct AnalyticsParameter {
    AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(int64_t{v}) {}
    AnalyticsParameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    std::string name;
    std::variant<int64_t, double, std::string> value;
};

enum class TaskOutcome { Complete, Fault, Cancel };

// How the stand-in answers; tests change it to reach the failure paths.
struct AppAnalyticsSettings {
    DependencyStatus dependencyStatus = DependencyStatus::Available; // what the check reports
    double latency = 0.1; // seconds of unscaled time before an asynchronous call finishes
    TaskOutcome instanceIdOutcome = TaskOutcome::Complete;
    std::string instanceIdError = "The app instance id is not available.";
    uint64_t seed = 1; // the app instance id derives from it
};

// The app analytics service (user id, user properties, events with parameters) as a local
// recorder: every call becomes one JSON line of DATA/analytics/firebase.jsonl and the last
// 1,000 stay in memory. Asynchronous calls finish on a worker thread started from update(),
// once the configured latency of unscaled time is over; their continuations
// (Task::thenOnMainThread) then run on the main loop at the next frame. Called from the main
// thread only.
class AppAnalyticsService : public Subsystem {
  public:
    // The service's predefined names.
    static constexpr const char* kEventLogin = "login";
    static constexpr const char* kEventPostScore = "post_score";
    static constexpr const char* kEventJoinGroup = "join_group";
    static constexpr const char* kEventLevelUp = "level_up";
    static constexpr const char* kParameterScore = "score";
    static constexpr const char* kParameterGroupId = "group_id";
    static constexpr const char* kParameterLevel = "level";
    static constexpr const char* kParameterCharacter = "character";
    static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

    explicit AppAnalyticsService(const std::filesystem::path& dataDir,
                                 AppAnalyticsSettings settings = {});

    // Checks (and where it can, fixes) what the service needs on the device.
    Task<DependencyStatus> checkAndFixDependencies();
    void setAnalyticsCollectionEnabled(bool enabled);
    void setUserProperty(const std::string& name, const std::string& value);
    void setUserId(const std::string& userId);
    void setSessionTimeoutDuration(std::chrono::seconds timeout);
    // Parameters are kept in the order given.
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {});
    // Forgets the user's data; the app instance id changes.
    void resetAnalyticsData();
    Task<std::string> getAnalyticsInstanceIdAsync();

    // The latest records, one JSON object text each (as in the file).
    std::vector<std::string> recentEvents() const { return recorder_.recent(); }
    const std::filesystem::path& file() const { return recorder_.file(); }

    void pollInput(World& world) override; // the frame's time
    void update(World& world) override;    // finishes the calls that are due

  private:
    std::string instanceId() const;
    void later(std::function<void()> work);

    EventRecorder recorder_;
    AppAnalyticsSettings settings_;
    double now_ = 0;
    bool collectionEnabled_ = true;
    uint64_t resets_ = 0;
    struct Due {
        double at;
        std::function<void()> work;
    };
    std::vector<Due> due_; // in the order asked; all share one latency
};

} // namespace fl
