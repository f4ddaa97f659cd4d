#pragma once
#include "platform/analyticssvc/AppAnalyticsService.h"
#include "platform/core/World.h"

#include <string>

namespace fl {

// Brings up the app analytics service: at its start the service checks its dependencies; when
// they are available, collection is enabled and the user properties are set. Holds a few sample
// events and a bounded in-memory log of what it did. Nothing in the game calls its operations;
// a control may.
class FirebaseHandler : public Behaviour {
  public:
    static constexpr int kMaxLogSize = 16382; // UTF-16 units, as the phone's text counts them

    std::string logText;
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    bool firebaseInitialized = false;

    // Asks for the dependency check; the answer continues on the main loop.
    void onStart() override;

    // Writes `s` to the log and keeps it in logText, dropping whole old lines from the front
    // until the text fits.
    void DebugLog(const std::string& s);

    void AnalyticsLogin();
    void AnalyticsProgress();
    void AnalyticsScore();
    void AnalyticsGroupJoin();
    void AnalyticsLevelUp();
    void ResetAnalyticsData();
    void FireBaseEventTest();
    // The app instance id, logged when it comes; the task ends as the service's did.
    Task<std::string> DisplayAnalyticsInstanceId();

    static void describe(Schema<FirebaseHandler>& s);

  private:
    void dependenciesChecked(DependencyStatus status);
    void InitializeFirebase();
    void displayInstanceId(); // for a control: the task is not needed there
    AppAnalyticsService& service() const { return world().get<AppAnalyticsService>(); }
};

} // namespace fl
