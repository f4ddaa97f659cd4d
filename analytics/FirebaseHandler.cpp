/*
 * Starts the app analytics service in two steps and sends sample events on request. onStart asks
 * for the dependency check, whose answer reaches dependenciesChecked on the main thread; only an
 * available result goes on to InitializeFirebase. The operations write a line through DebugLog
 * before they call the service, and DebugLog keeps logText within its limit.
 */
#include "analytics/FirebaseHandler.h"

#include "platform/core/Log.h"

#include <chrono>

namespace fl {
namespace {

// UTF-16 units of a UTF-8 text: one per character, two for those beyond the basic plane.
size_t utf16Units(std::string_view s) {
    // Continuation bytes (10xxxxxx) add nothing, and a lead byte of 0xF0 or more adds two. The
    // text "aé" followed by an emoji has 1 + 2 + 4 bytes and gives 1 + 1 + 2 = 4 units.
    size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n; // a character starts here
        if (c >= 0xF0) ++n;          // ... and needs a surrogate pair
    }
    return n;
}

} // namespace

void FirebaseHandler::describe(Schema<FirebaseHandler>& s) {
    // DisplayAnalyticsInstanceId is bound to the private wrapper, which drops the task.
    s.op("AnalyticsLogin", &FirebaseHandler::AnalyticsLogin)
        .op("AnalyticsProgress", &FirebaseHandler::AnalyticsProgress)
        .op("AnalyticsScore", &FirebaseHandler::AnalyticsScore)
        .op("AnalyticsGroupJoin", &FirebaseHandler::AnalyticsGroupJoin)
        .op("AnalyticsLevelUp", &FirebaseHandler::AnalyticsLevelUp)
        .op("ResetAnalyticsData", &FirebaseHandler::ResetAnalyticsData)
        .op("FireBaseEventTest", &FirebaseHandler::FireBaseEventTest)
        .op("DisplayAnalyticsInstanceId", &FirebaseHandler::displayInstanceId);
}

void FirebaseHandler::onStart() {
    // The answer can come after this object is gone, so the continuation holds a Ref and does
    // nothing when it no longer resolves; a captured `this` would dangle.
    Ref<FirebaseHandler> self(this);
    service().checkAndFixDependencies().thenOnMainThread([self](Task<DependencyStatus> t) {
        if (FirebaseHandler* h = self.tryGet()) h->dependenciesChecked(t.result());
    });
}

void FirebaseHandler::dependenciesChecked(DependencyStatus status) {
    // Stored before the branch, so the field also tells why the start failed; firebaseInitialized
    // is left untouched in that case.
    dependencyStatus = status;
    if (status == DependencyStatus::Available) {
        InitializeFirebase();
        return;
    }
    Log::error("Could not resolve all Firebase dependencies: " +
               std::string(dependencyStatusName(status)));
}

void FirebaseHandler::InitializeFirebase() {
    AppAnalyticsService& a = service();
    DebugLog("Enabling data collection.");
    a.setAnalyticsCollectionEnabled(true);
    DebugLog("Set user properties.");
    a.setUserProperty(AppAnalyticsService::kUserPropertySignUpMethod, "Google");
    a.setUserId("uber_user_510");
    a.setSessionTimeoutDuration(std::chrono::minutes(30));
    // Set last, so a reader that finds it true knows the calls above were made.
    firebaseInitialized = true;
}

void FirebaseHandler::DebugLog(const std::string& s) {
    Log::info(s);
    logText += s;
    logText += '\n';
    // Counted afresh each time: logText is a public field.
    size_t units = utf16Units(logText);
    // Each pass drops the first line with its newline and subtracts that line's units instead of
    // counting the whole text again. With 16390 units and a first line of 20, one pass leaves
    // 16370, which fits under 16382. A single message longer than the limit is dropped too, which
    // leaves logText empty.
    while (units > static_cast<size_t>(kMaxLogSize)) {
        const size_t nl = logText.find('\n');
        if (nl == std::string::npos) { // only when logText was set from outside
            logText.clear();
            break;
        }
        units -= utf16Units(std::string_view(logText).substr(0, nl + 1));
        logText.erase(0, nl + 1);
    }
}

void FirebaseHandler::AnalyticsLogin() {
    DebugLog("Logging a login event.");
    service().logEvent(AppAnalyticsService::kEventLogin);
}

void FirebaseHandler::AnalyticsProgress() {
    DebugLog("Logging a progress event.");
    // The float is widened, so the value sent is about 0.400000006, not the double nearest to 0.4.
    service().logEvent("progress", {{"percent", static_cast<double>(0.4f)}});
}

void FirebaseHandler::AnalyticsScore() {
    DebugLog("Logging a post-score event.");
    service().logEvent(AppAnalyticsService::kEventPostScore,
                       {{AppAnalyticsService::kParameterScore, 42}});
}

void FirebaseHandler::AnalyticsGroupJoin() {
    DebugLog("Logging a group join event.");
    service().logEvent(AppAnalyticsService::kEventJoinGroup,
                       {{AppAnalyticsService::kParameterGroupId, "spoon_welders"}});
}

void FirebaseHandler::AnalyticsLevelUp() {
    DebugLog("Logging a level up event.");
    service().logEvent(AppAnalyticsService::kEventLevelUp,
                       {{AppAnalyticsService::kParameterLevel, 5},
                        {AppAnalyticsService::kParameterCharacter, "mrspoon"},
                        {"hit_accuracy", static_cast<double>(3.14f)}});
}

void FirebaseHandler::ResetAnalyticsData() {
    DebugLog("Reset analytics data.");
    service().resetAnalyticsData();
}

void FirebaseHandler::FireBaseEventTest() {
    AnalyticsScore();
}

void FirebaseHandler::displayInstanceId() {
    DisplayAnalyticsInstanceId();
}

Task<std::string> FirebaseHandler::DisplayAnalyticsInstanceId() {
    Ref<FirebaseHandler> self(this);
    return service().getAnalyticsInstanceIdAsync().thenOnMainThread([self](Task<std::string> t) {
        if (FirebaseHandler* h = self.tryGet()) {
            if (t.isCanceled())
                h->DebugLog("App instance ID fetch was canceled.");
            else if (t.isFaulted())
                h->DebugLog("Encounted an error fetching app instance ID " + t.error());
            else
                h->DebugLog("App instance ID: " + t.result());
        }
        // Returned even when the handler is gone, so the caller's task does not depend on this
        // object's life.
        return t;
    });
}

} // namespace fl
