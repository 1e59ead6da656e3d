#include "scores/date_time.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/text.h"
#include "platform/platform.h"

namespace wf {

namespace {

const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// 1-based substring that never throws: positions past the end give less.
std::string Mid(const std::string& text, size_t from, size_t count) {
    if (from < 1 || from > text.size()) return "";
    return text.substr(from - 1, count);
}

// The last `digits` characters of that many zeros followed by n.
std::string Padded(int64_t n, size_t digits) {
    const std::string text = std::string(digits, '0') + std::to_string(n);
    return text.substr(text.size() - digits);
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

std::string DateTextOf(const plat::LocalTime& t) {
    return Padded(t.day, 2) + " " + kShortMonths[std::clamp(t.month, 1, 12) - 1] + " " + Padded(t.year, 4);
}

std::string TimeTextOf(const plat::LocalTime& t) {
    return Padded(t.hour, 2) + ":" + Padded(t.minute, 2) + ":" + Padded(t.second, 2);
}

}  // namespace

std::string PlatformDateText() { return DateTextOf(plat::Now()); }
std::string PlatformTimeText() { return TimeTextOf(plat::Now()); }

int64_t TimestampOf(int64_t year, int month, int day, int hour, int minute, int second) {
    return year * SecondsPerYear + month * SecondsPerMonth + day * SecondsPerDay + hour * 3600LL + minute * 60LL +
           second;
}

int64_t MakeTimestamp(const std::string& dateText) {
    // One reading of the clock for both texts, so that a game recorded at
    // midnight does not take the new day with the old time.
    const plat::LocalTime now = plat::Now();
    const std::string date = UpperText(dateText.empty() ? DateTextOf(now) : dateText);
    const std::string time = TimeTextOf(now);

    // Each part is at most four digits, so the 32-bit reading never saturates
    // into the formula.
    auto part = [](const std::string& text, size_t from, size_t count) {
        return std::abs(int64_t(ReadNumber32(Mid(text, from, count))));
    };
    const int64_t year = part(date, 8, 4);
    const int64_t day = part(date, 1, 2);
    int month = 0;
    const std::string abbreviation = Mid(date, 4, 3);
    for (int m = 0; m < 12; ++m)
        if (abbreviation == UpperText(kShortMonths[m])) month = m + 1;
    return year * SecondsPerYear + month * SecondsPerMonth + day * SecondsPerDay + part(time, 1, 2) * 3600 +
           part(time, 4, 2) * 60 + part(time, 7, 2);
}

std::string TimeText(int64_t t) {
    const int64_t s = t % 60, m = (t / 60) % 60, h = (t / 3600) % 24;
    return Padded(h, 2) + ":" + Padded(m, 2) + ":" + Padded(s, 2);
}

std::string DateText(int64_t t) {
    // A 31-day month is exactly one month unit and twelve months one year,
    // so plain division would read the 31st as day 0 of the next month and
    // December as month 0 of the next year. Counted from day 1 of month 1,
    // the three parts are unique again.
    const int64_t days = FloorDiv(t, SecondsPerDay) - 1 - 31;
    const int64_t year = FloorDiv(days, 372);
    const int64_t inYear = FloorMod(days, 372);
    return Padded(inYear % 31 + 1, 2) + "-" + Padded(inYear / 31 + 1, 2) + "-" + Padded(year, 4);
}

std::string DurationText(int64_t ms, int showSeconds, int showMinutes, int showHours) {
    int64_t t = ms / 1000;
    std::string text;
    if (showSeconds == 1) text = Padded(t % 60, 2);
    t /= 60;
    if (showSeconds == 1 && showMinutes == 1) text = ":" + text;
    if (showMinutes == 1) text = Padded(t % 60, 2) + text;
    t /= 60;
    if (showMinutes == 1 && showHours == 1) text = ":" + text;
    if (showHours == 1) text = Padded(t % 24, 2) + text;
    return text;
}

int DayOfWeek(const std::string& date) {
    const int64_t d = ReadNumber32(Mid(date, 1, 2));
    int64_t m = ReadNumber32(Mid(date, 4, 2));
    int64_t y = ReadNumber32(Mid(date, 7, 4));
    m -= 2;
    if (m < 1) {
        m += 12;
        y -= 1;
    }
    const int64_t Y = y % 100, Z = y / 100;
    const double w = double(d) + std::floor((13.0 * double(m) - 1.0) / 5.0) + double(Y) + std::floor(double(Y) / 4.0) +
                     std::floor(double(Z) / 4.0) - 2.0 * double(Z);
    int r = int(std::fmod(w, 7.0));
    if (r < 0) r += 7;
    return r;
}

int DaysInMonth(const std::string& date) {
    const int month = ReadNumber32(Mid(date, 4, 2));
    const int year = ReadNumber32(Mid(date, 7, 4));
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    if (month == 2) return year % 4 == 0 ? 29 : 28;
    return 31;
}

std::string MonthName(int month, int longName) {
    if (month < 1 || month > 12) return "";
    if (longName == 0) return kShortMonths[month - 1];
    if (longName == 1) return kLongMonths[month - 1];
    return "";
}

int BitIsSet(int32_t value, int n) {
    if (n < 1 || n > 32) return 0;
    return (uint32_t(value) >> (n - 1) & 1u) != 0 ? 1 : 0;
}

int32_t SetBit(int32_t value, int n, int bit) {
    const uint32_t kept = uint32_t(value) & 0x3FFFFFFFu;
    if (n < 1 || n > 30) return int32_t(kept);
    const uint32_t mask = 1u << (n - 1);
    return int32_t((kept & ~mask) | (bit != 0 ? mask : 0u));
}

}  // namespace wf
