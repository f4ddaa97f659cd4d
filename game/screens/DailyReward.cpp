/*
 * Drives the daily-reward panel and turns the calendar's answers into marks, texts and button
 * states. onCreate builds the calendar over the preference store, onStart asks it whether the
 * panel should open unprompted, and onFrame carries that out once the garage is free. Claim and
 * DoubleReward act for the player, and whatever they change is read back from the calendar by the
 * private refresh, so the panel keeps no progress of its own. A doubling video is paid elsewhere;
 * the reward dispatcher then calls Refresh to bring an open panel up to date.
 */
#include "game/screens/DailyReward.h"

#include "ads/RemoteValues.h"
#include "game/screens/RobotSelection.h"
#include "game/state/PrefKeys.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace fl {

void DailyReward::describe(Schema<DailyReward>& s) {
    s.field("panel", &DailyReward::panel)
        .field("claimedMarks", &DailyReward::claimedMarks)
        .field("todayMarks", &DailyReward::todayMarks)
        .field("prizeTexts", &DailyReward::prizeTexts)
        .field("prizeCoins", &DailyReward::prizeCoins)
        .field("prizeVehicles", &DailyReward::prizeVehicles)
        .field("ownedVehicleCoins", &DailyReward::ownedVehicleCoins)
        .field("vehicleNames", &DailyReward::vehicleNames)
        .field("statusText", &DailyReward::statusText)
        .field("claimButton", &DailyReward::claimButton)
        .field("doubleButton", &DailyReward::doubleButton);
    s.op("Open", &DailyReward::Open)
        .op("Close", &DailyReward::Close)
        .op("Claim", &DailyReward::Claim)
        .op("DoubleReward", &DailyReward::DoubleReward)
        .op("Refresh", &DailyReward::Refresh);
}

// Starts from the built-in table and replaces it as a whole or not at all, so coins from one table
// are never paired with vehicles from the other. A partly filled set, say seven coin entries but
// six vehicles, is logged and the built-in prizes stay.
void DailyReward::onCreate() {
    DailyRewardCalendar::Prizes prizes = DailyRewardCalendar::defaultPrizes();
    // The scene may set its own table: all three lists of seven, or none.
    const size_t n = DailyRewardCalendar::kDays;
    if (prizeCoins.size() == n && prizeVehicles.size() == n && ownedVehicleCoins.size() == n) {
        for (size_t d = 0; d < n; ++d)
            prizes[d] = {prizeCoins[d], prizeVehicles[d], ownedVehicleCoins[d]};
    } else if (!prizeCoins.empty() || !prizeVehicles.empty() || !ownedVehicleCoins.empty()) {
        Log::error("daily reward: the scene's prize lists need seven entries each; using the "
                   "built-in table");
    }
    calendar_ = std::make_unique<DailyRewardCalendar>(world().get<PrefStore>(), prizes);
}

DailyRewardCalendar& DailyReward::calendar() {
    if (!calendar_) throw EngineError("the daily reward has no calendar (no preference store)");
    return *calendar_;
}

// opensByItself stores today as shown when it says yes, so it is asked once here and the answer is
// kept in openWhenFree_ for as many frames as the wait takes.
void DailyReward::onStart() {
    openWhenFree_ = calendar().opensByItself(DailyRewardCalendar::today());
}

void DailyReward::onFrame() {
    if (!openWhenFree_) return;
    // A granted vehicle's buy cutscene plays first; the calendar opens once it has ended.
    if (const RobotSelection* garage = RobotSelection::instance.tryGet();
        garage && garage->cutscenePlaying())
        return;
    // Cleared before opening, so a player who closes the panel does not get it back on the next
    // frame.
    openWhenFree_ = false;
    Open();
}

void DailyReward::Open() {
    panel->setActive(true);
    refresh();
}

void DailyReward::Close() {
    panel->setActive(false);
}

// Pays today's prize if one is waiting, then brings the garage's coin labels in line. With no
// garage loaded the payment still stands, since claim has already written it to the store.
void DailyReward::Claim() {
    const auto paid = calendar().claim(DailyRewardCalendar::today());
    if (paid) {
        if (RobotSelection* garage = RobotSelection::instance.tryGet()) {
            garage->UpdateText();
            // A vehicle granted while the garage shows it is owned at once.
            if (paid->vehicleGranted && garage->activeObjectIdx + 1 == paid->vehicle)
                garage->OnVideoUnlockFunction();
        }
    }
    // Runs for a refused claim too, so a panel left open past a change of date shows the current
    // state.
    refresh();
}

void DailyReward::DoubleReward() {
    const int day = DailyRewardCalendar::today();
    if (!calendar().canDouble(day) || !world().get<Device>().reachable()) return;
    // Without a video to show, asking would spend nothing and pay nothing: say so, and keep
    // the offer. It is used up only when a video pays (the dispatcher marks it).
    if (!RemoteValues::Instance->RewardedVideoReady()) {
        statusText->setText(kNoVideoText);
        return;
    }
    auto& prefs = world().get<PrefStore>();
    // The kind has to be stored before the video is requested, because GiveReward reads "R" to
    // decide what to pay.
    prefs.setString("R", "DailyDouble"); // the claim left its coins in "dailyRewardD"
    RemoteValues::Instance->ShowRewardedVideo();
}

void DailyReward::Refresh() {
    if (panel.alive() && panel->activeSelf()) refresh();
}

// Builds the card text for day 1 to 7. With the built-in table, day 3 reads "200" and "+ name" on
// two lines while vehicle 5 is not owned, and "1200" (200 + 1000) once it is.
std::string DailyReward::prizeText(int dayOfRow) {
    const DailyPrize& p = calendar().prize(dayOfRow);
    if (p.vehicle <= 0) return std::to_string(p.coins);
    if (calendar().owned(p.vehicle)) return std::to_string(p.coins + p.coinsIfOwned);
    const size_t i = static_cast<size_t>(p.vehicle - 1);
    const std::string name =
        i < vehicleNames.size() ? vehicleNames[i] : PrefKeys::vehicle(p.vehicle);
    // Two lines, so that a long vehicle name stays readable on its card.
    return std::to_string(p.coins) + "\n+ " + name;
}

// Redraws everything from one reading of today's date, so marks, status and buttons agree even
// around midnight.
void DailyReward::refresh() {
    const int day = DailyRewardCalendar::today();
    const auto state = calendar().state(day);
    const int claimed = calendar().claimedInRow(day);
    const int next = calendar().nextDay();
    for (int d = 1; d <= DailyRewardCalendar::kDays; ++d) {
        const size_t i = static_cast<size_t>(d - 1);
        // The scene's lists may be shorter than seven; days without an entry are skipped.
        if (i < claimedMarks.size()) claimedMarks[i]->setActive(d <= claimed);
        if (i < todayMarks.size())
            todayMarks[i]->setActive(state == DailyRewardCalendar::State::Claimable && d == next);
        if (i < prizeTexts.size()) prizeTexts[i]->setText(prizeText(d));
    }
    std::string status;
    switch (state) {
    case DailyRewardCalendar::State::Claimable:
        status = "Day " + std::to_string(next) + ": your prize is waiting!";
        break;
    case DailyRewardCalendar::State::ClaimedToday:
        status = "Come back tomorrow for day " + std::to_string(next) + ".";
        break;
    case DailyRewardCalendar::State::ClockBehind:
        status = "Your device's date is before your last claim. Come back later.";
        break;
    case DailyRewardCalendar::State::ClockWrong:
        status = "Check your device's date and time.";
        break;
    }
    statusText->setText(status);
    claimButton->setInteractable(state == DailyRewardCalendar::State::Claimable);
    doubleButton->setActive(calendar().canDouble(day));
}

} // namespace fl
