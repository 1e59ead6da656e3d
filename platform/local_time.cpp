// The local date and time. The real back end asks the machine; the headless
// one counts from a fixed epoch by the virtual clock, so a recorded run
// stamps its scores with the same dates every time it is replayed.
#include <algorithm>
#include <ctime>

#include "platform/tcp_backends.h"

namespace wf::plat {

namespace {

constexpr int kCumulativeDays[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool Leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int64_t y, int m) {
    if (m == 2) return Leap(y) ? 29 : 28;
    return m == 4 || m == 6 || m == 9 || m == 11 ? 30 : 31;
}

// Day number in the proleptic Gregorian calendar, 0001-01-01 being day 1.
int64_t DayNumber(int64_t y, int m, int d) {
    int64_t before = y - 1;
    return 365 * before + before / 4 - before / 100 + before / 400 + kCumulativeDays[m - 1] +
           (m > 2 && Leap(y) ? 1 : 0) + d;
}

// Day 1 was a Monday.
int Weekday(int64_t dayNumber) { return int(dayNumber % 7); }

void FromDayNumber(int64_t n, int& year, int& month, int& day) {
    int64_t y = n * 400 / 146097 + 1;  // 146097 days make 400 years; off by at most one
    while (y > 1 && DayNumber(y, 1, 1) > n) --y;
    while (DayNumber(y + 1, 1, 1) <= n) ++y;
    int64_t left = n - DayNumber(y, 1, 1);
    int m = 1;
    while (m < 12 && left >= DaysIn(y, m)) left -= DaysIn(y, m++);
    year = int(y);
    month = m;
    day = int(left) + 1;
}

// The headless epoch; set when the headless back end starts.
struct LocalTimeState {
    LocalTime epoch{2026, 1, 1, 12, 0, 0, 4};
};

LocalTimeState g;

bool Digits(const std::string& text, size_t at, size_t count, int& value) {
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

bool ParseLocalTime(const std::string& text, LocalTime& out) {
    // YYYY-MM-DD HH:MM:SS, every separator where it belongs.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return false;
    LocalTime t{};
    if (!Digits(text, 0, 4, t.year) || !Digits(text, 5, 2, t.month) || !Digits(text, 8, 2, t.day) ||
        !Digits(text, 11, 2, t.hour) || !Digits(text, 14, 2, t.minute) || !Digits(text, 17, 2, t.second))
        return false;
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysIn(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return false;
    t.weekday = Weekday(DayNumber(t.year, t.month, t.day));
    out = t;
    return true;
}

namespace headless {

bool StartDate(const StartOptions& options, std::string& error) {
    g = LocalTimeState{};
    if (options.dateEpoch.empty()) return true;
    if (!ParseLocalTime(options.dateEpoch, g.epoch)) {
        error = "the date \"" + options.dateEpoch + "\" is not a real date written YYYY-MM-DD HH:MM:SS";
        return false;
    }
    return true;
}

}  // namespace headless

LocalTime Now() {
    if (Active() == Backend::Headless) {
        const LocalTime& e = g.epoch;
        // 2^40 seconds is far past year 9999, where the date stops anyway.
        uint64_t elapsed = std::min<uint64_t>(headless::ElapsedMs() / 1000, uint64_t(1) << 40);
        int64_t seconds = e.hour * 3600 + e.minute * 60 + e.second + int64_t(elapsed);
        int64_t dayNumber = DayNumber(e.year, e.month, e.day) + seconds / 86400;
        // Past the last day of year 9999 the date stays there.
        if (dayNumber > DayNumber(9999, 12, 31))
            return LocalTime{9999, 12, 31, 23, 59, 59, Weekday(DayNumber(9999, 12, 31))};
        LocalTime t{};
        FromDayNumber(dayNumber, t.year, t.month, t.day);
        int64_t ofDay = seconds % 86400;
        t.hour = int(ofDay / 3600);
        t.minute = int(ofDay / 60 % 60);
        t.second = int(ofDay % 60);
        t.weekday = Weekday(dayNumber);
        return t;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

}  // namespace wf::plat
