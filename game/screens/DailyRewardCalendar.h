#pragma once
#include "platform/adnetworks/LocalClock.h"

#include <array>
#include <optional>
#include <string>

namespace fl {

class PrefStore;

// One day of the reward calendar: coins, and on some days a vehicle ("Vehicle" N), or more
// coins instead when that vehicle is owned already.
struct DailyPrize {
    int coins = 0;
    int vehicle = 0; // 0: none
    int coinsIfOwned = 0;
};

// The rules of the daily-reward calendar, over the preference store. Days are local calendar
// days (days since 1970-01-01 on the device's own clock and time zone).
//
// - Seven prizes, claimed in order, one claim per local calendar day.
// - A missed day costs nothing: the next claim pays the next day of the row.
// - After day 7 the row starts again at day 1; vehicles owned by then pay coins instead.
// - A clock set back (today before the last claim) pays nothing until that day has passed, so a
//   day is never paid twice; a clock outside 2020..2100 pays nothing at all, so no such day is
//   ever stored. A stored day that is not a day of those years is garbage: it is read as "never
//   claimed" (logged once), a stored row position outside 0..6 as 0.
// - Each claim's writes happen in one call, so they land in one frame's transaction.
class DailyRewardCalendar {
  public:
    static constexpr int kDays = 7;
    using Prizes = std::array<DailyPrize, kDays>;
    static const Prizes& defaultPrizes();

    // The keys it keeps.
    static constexpr const char* kKeyRow = "dailyRewardDay";     // claims made in this row, 0..6
    static constexpr const char* kKeyLast = "dailyRewardLast";   // local day of the last claim
    static constexpr const char* kKeyFirst = "dailyRewardFirst"; // local day of the first visit
    static constexpr const char* kKeyShown = "dailyRewardShown"; // local day it opened by itself
    static constexpr const char* kKeyDoubled = "dailyRewardDoubled"; // local day of the video
    static constexpr const char* kKeyAmount = "dailyRewardD";        // coins of the last claim

    static int localDay(LocalClock::TimePoint t);
    static int today() { return localDay(LocalClock::now()); }
    static bool plausibleDay(int day); // a day of the years 2020 to 2100

    enum class State {
        Claimable,    // a prize is waiting
        ClaimedToday, // come back tomorrow
        ClockBehind,  // the clock reads a day before the last claim
        ClockWrong    // the clock is outside the years the calendar believes
    };

    struct Claim {
        int day = 0;   // 1..7
        int coins = 0; // paid into "TotalEarning" (the vehicle's replacement included)
        int vehicle = 0;
        bool vehicleGranted = false; // false when it was owned and paid coins instead
    };

    DailyRewardCalendar(PrefStore& prefs, Prizes prizes = defaultPrizes());

    State state(int day) const;
    // The day of the row the next claim pays (1..7).
    int nextDay() const;
    // Claims shown as done on the calendar: 7 right after day 7 was claimed today.
    int claimedInRow(int day) const;
    const DailyPrize& prize(int dayOfRow) const {
        return prizes_.at(static_cast<size_t>(dayOfRow - 1));
    }
    bool owned(int vehicle) const;

    // Pays the waiting prize (nothing when none is waiting).
    std::optional<Claim> claim(int day);
    // The doubling video is offered once per claim, on the day of the claim.
    bool canDouble(int day) const;
    // Marks the offer as used; returns the coins the video pays (0: nothing to double).
    int useDouble(int day);
    // The doubling video paid: the offer of the last claim is used.
    void doublePaid();
    // True once a day, from the second day of play on, while a prize is waiting: the first
    // garage visit of the day opens the calendar. The first visit ever marks the first day.
    bool opensByItself(int day);

  private:
    int row() const;
    std::optional<int> storedDay(const char* key) const;

    void garbage(const std::string& line) const; // logged once per calendar

    PrefStore& prefs_;
    Prizes prizes_;
    mutable bool warned_ = false;
};

} // namespace fl
