// Dates, times and badge bits: the 64-bit timestamps score records carry (a
// calendar of 31-day months), their time and date texts, durations, weekdays,
// month lengths and names, and the bit helpers over 32-bit badge sets.
// Pure functions; only MakeTimestamp reads the platform's local time.
#pragma once

#include <cstdint>
#include <string>

namespace wf {

constexpr int64_t SecondsPerYear = 32140800;   // 12 months of 31 days
constexpr int64_t SecondsPerMonth = 2678400;   // 31 days
constexpr int64_t SecondsPerDay = 86400;

// Leading spaces, an optional sign, then decimal digits up to the first other
// character; no digits read as 0. Saturates at the 64-bit limits.
int64_t ReadNumber(const std::string& text);
// The same, saturating at the 32-bit limits.
int32_t ReadNumber32(const std::string& text);

// The platform's local date as "07 Dec 2026" and time as "09:05:07".
std::string PlatformDateText();
std::string PlatformTimeText();

// Timestamp of the date text ("DD Mon YYYY"; empty: today) at the current
// time of day. An unknown month abbreviation counts as month 0.
int64_t MakeTimestamp(const std::string& dateText);
// From a timestamp in the year, and in 1 to 31 for days, 1 to 12 for months.
int64_t TimestampOf(int64_t year, int month, int day, int hour, int minute, int second);
std::string TimeText(int64_t timestamp);  // "HH:MM:SS"
std::string DateText(int64_t timestamp);  // "DD-MM-YYYY"
// Seconds, minutes and hours of `ms` as two digits each, the chosen ones
// joined by ":", largest first.
std::string DurationText(int64_t ms, int showSeconds, int showMinutes, int showHours);
// From "DD-MM-YYYY" (day at 1-2, month at 4-5, year at 7-10): 0 = Sunday.
int DayOfWeek(const std::string& date);
// Leap years by the rule of four alone: February 1900 has 29 days.
int DaysInMonth(const std::string& date);
// "May" for (5, 0) and (5, 1); empty outside months 1-12 or flags 0-1.
std::string MonthName(int month, int longName);
// Bits are numbered from 1; numbers outside 1-32 read as clear.
int BitIsSet(int32_t value, int n);
// Clears bits 30 and 31 always, so only numbers 1-30 can be set; a number
// outside 1-30 sets nothing. Any non-zero `bit` sets.
int32_t SetBit(int32_t value, int n, int bit);

}  // namespace wf
