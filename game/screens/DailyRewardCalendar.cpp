/*
 * Decides when a daily prize is due, pays it and remembers it in the preference store. Each
 * question takes a day number, which state compares with the day of the last claim; claim,
 * canDouble and opensByItself all build on that result. Progress lives in the store and not in the
 * object, so a second calendar over the same store, like the one the reward dispatcher makes, sees
 * the same claims. Day and row values pass through storedDay and row, which replace unusable ones
 * before they reach the rules.
 */
#include "game/screens/DailyRewardCalendar.h"

#include "game/state/Coins.h"
#include "game/state/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

#include <climits>
#include <ctime>

namespace fl {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int daysFromCivil(int y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day at its end. For 2020-01-01 that
    // gives year 2019, era 5, yoe 19, doy 306 and doe 7245, so the result is 5 * 146097 + 7245 -
    // 719468 = 18262.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int>(doe) - 719468;
}

const int kFirstPlausible = daysFromCivil(2020, 1, 1);
const int kLastPlausible = daysFromCivil(2100, 12, 31);

} // namespace

const DailyRewardCalendar::Prizes& DailyRewardCalendar::defaultPrizes() {
    static const Prizes prizes = {{{100, 0, 0},
                                   {150, 0, 0},
                                   {200, 5, 1000},
                                   {250, 0, 0},
                                   {300, 7, 1500},
                                   {400, 0, 0},
                                   {600, 10, 2000}}};
    return prizes;
}

// tm_year counts from 1900 and tm_mon from 0, hence the additions. A failed conversion gives day
// 0, which lies outside the plausible years, so state reports ClockWrong and nothing is paid.
int DailyRewardCalendar::localDay(LocalClock::TimePoint t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    if (!localtime_r(&secs, &local)) return 0;
    return daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday));
}

bool DailyRewardCalendar::plausibleDay(int day) {
    return day >= kFirstPlausible && day <= kLastPlausible;
}

DailyRewardCalendar::DailyRewardCalendar(PrefStore& prefs, Prizes prizes)
    : prefs_(prefs), prizes_(prizes) {}

// INT_MIN serves as the mark for "no value", as no plausible day can equal it.
std::optional<int> DailyRewardCalendar::storedDay(const char* key) const {
    // Absent, or stored as another kind: never set, as the store reads it.
    const int day = prefs_.getInt(key, INT_MIN);
    if (day == INT_MIN) return std::nullopt;
    if (plausibleDay(day)) return day;
    garbage(std::string("daily reward: stored \"") + key + "\" " + std::to_string(day) +
            " is not a day of the years 2020 to 2100; read as never set");
    return std::nullopt;
}

void DailyRewardCalendar::garbage(const std::string& line) const {
    if (warned_) return;
    warned_ = true;
    Log::error(line);
}

int DailyRewardCalendar::row() const {
    const int r = prefs_.getInt(kKeyRow, 0);
    if (r >= 0 && r < kDays) return r;
    garbage("daily reward: stored \"" + std::string(kKeyRow) + "\" " + std::to_string(r) +
            " is outside 0 to 6; the row starts again at day 1");
    return 0;
}

// The plausibility test comes first, so claim can never store a day that storedDay would later
// reject.
DailyRewardCalendar::State DailyRewardCalendar::state(int day) const {
    if (!plausibleDay(day)) return State::ClockWrong;
    const auto last = storedDay(kKeyLast);
    if (!last) return State::Claimable;
    if (day < *last) return State::ClockBehind;
    if (day == *last) return State::ClaimedToday;
    return State::Claimable;
}

int DailyRewardCalendar::nextDay() const {
    return row() + 1;
}

// Row 0 has two meanings: nothing claimed yet, or day 7 just claimed and the row wrapped. Being
// claimed today tells them apart, so the card shows seven marks that evening and none the next
// day.
int DailyRewardCalendar::claimedInRow(int day) const {
    const int r = row();
    return r == 0 && state(day) == State::ClaimedToday ? kDays : r;
}

bool DailyRewardCalendar::owned(int vehicle) const {
    return prefs_.getInt(PrefKeys::vehicle(vehicle), 0) == 1;
}

std::optional<DailyRewardCalendar::Claim> DailyRewardCalendar::claim(int day) {
    if (state(day) != State::Claimable) return std::nullopt;
    const int r = row();
    const DailyPrize& p = prizes_.at(static_cast<size_t>(r));
    Claim c;
    c.day = r + 1;
    c.coins = p.coins;
    c.vehicle = p.vehicle;
    if (p.vehicle > 0) {
        if (owned(p.vehicle)) {
            // For the built-in day 3 with vehicle 5 owned this makes 200 + 1000 = 1200. That sum
            // is also what kKeyAmount keeps, so the doubling video pays 1200 again.
            c.coins += p.coinsIfOwned;
        } else {
            prefs_.setInt(PrefKeys::vehicle(p.vehicle), 1);
            c.vehicleGranted = true;
        }
    }
    addCoins(prefs_, c.coins);
    // Claiming day 7 has r = 6, and (6 + 1) % 7 = 0 starts the row over.
    prefs_.setInt(kKeyRow, (r + 1) % kDays);
    prefs_.setInt(kKeyLast, day);
    prefs_.setInt(kKeyAmount, c.coins);
    Log::info("daily reward: day " + std::to_string(c.day) + " paid " + std::to_string(c.coins) +
              " coins" +
              (c.vehicleGranted ? " and " + PrefKeys::vehicle(c.vehicle) : std::string()));
    return c;
}

bool DailyRewardCalendar::canDouble(int day) const {
    if (state(day) != State::ClaimedToday) return false;
    return prefs_.getInt(kKeyDoubled, 0) != day && prefs_.getInt(kKeyAmount, 0) > 0;
}

int DailyRewardCalendar::useDouble(int day) {
    if (!canDouble(day)) return 0;
    prefs_.setInt(kKeyDoubled, day);
    return prefs_.getInt(kKeyAmount, 0);
}

// Marks the day of the last claim and not today, so a video that ends after midnight still uses up
// the offer it belonged to.
void DailyRewardCalendar::doublePaid() {
    if (const auto last = storedDay(kKeyLast)) prefs_.setInt(kKeyDoubled, *last);
}

// Not a plain query: the first visit stores the first day, and a yes stores today as shown, so a
// second call on the same day returns false. A day that fails a check before that is not marked
// and can still succeed later.
bool DailyRewardCalendar::opensByItself(int day) {
    if (!plausibleDay(day)) return false;
    const auto first = storedDay(kKeyFirst);
    if (!first) {
        prefs_.setInt(kKeyFirst, day);
        return false;
    }
    if (day <= *first) return false;
    if (prefs_.getInt(kKeyShown, 0) == day) return false;
    if (state(day) != State::Claimable) return false;
    prefs_.setInt(kKeyShown, day);
    return true;
}

} // namespace fl
