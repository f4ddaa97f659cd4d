#pragma once
#include "game/screens/DailyRewardCalendar.h"
#include "platform/core/World.h"

#include <memory>
#include <string>

namespace fl {

class Button;
class Label;

// The garage's daily-reward panel: seven days of prizes, one claim per local calendar day, and
// a video that pays the day's coins once more. It opens from the calendar button, and by itself
// on the first garage visit of a day from the second day of play on when a prize is waiting.
// The rules are DailyRewardCalendar's; this shows them.
class DailyReward : public Behaviour {
  public:
    Ref<SceneObject> panel;
    List<Ref<SceneObject>> claimedMarks; // one per day: shown once that day is claimed
    List<Ref<SceneObject>> todayMarks;   // one per day: the day a claim pays now
    List<Ref<Label>> prizeTexts;         // one per day
    List<int> prizeCoins;                // one per day; empty: the built-in table
    List<int> prizeVehicles;             // 0: none
    List<int> ownedVehicleCoins;         // coins instead of a vehicle owned already
    List<std::string> vehicleNames;      // the ten vehicles' names, for the prize texts
    Ref<Label> statusText;
    Ref<Button> claimButton;
    Ref<SceneObject> doubleButton;

    void onCreate() override;
    void onStart() override;
    void onFrame() override; // opens it by itself once nothing else holds the garage

    void Open();
    void Close();
    void Claim();
    // Stores "DailyDouble" and the claim's coins in "dailyRewardD", then asks for the video;
    // with no video ready it says so instead and the offer stays.
    void DoubleReward();
    // Shows the calendar's state again while the panel is open (after a video paid).
    void Refresh();
    static constexpr const char* kNoVideoText = "No video is ready yet. Try again in a moment.";

    DailyRewardCalendar& calendar(); // the engine's error before onCreate made it

    static void describe(Schema<DailyReward>& s);

  private:
    void refresh();
    std::string prizeText(int dayOfRow);
    std::unique_ptr<DailyRewardCalendar> calendar_;
    bool openWhenFree_ = false;
};

} // namespace fl
