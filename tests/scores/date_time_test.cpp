// Timestamps and their texts, durations, weekdays, month lengths and names,
// and the badge bits; the current date comes from the headless clock.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "scores/date_time.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

::testing::AssertionResult StartAt(const std::string& epoch) { return test::StartHeadless("", 1 << 30, epoch); }

class DateTime : public ::testing::Test {
protected:
    // Each test starts the headless platform at its own clock time, so stopping it here lets the
    // next test start afresh.
    void TearDown() override { plat::Stop(); }
};

TEST_F(DateTime, TimestampOfTodayFollowsThePlatformClock) {
    ASSERT_TRUE(StartAt("2026-12-15 09:05:07"));
    EXPECT_EQ(PlatformDateText(), "15 Dec 2026");
    EXPECT_EQ(PlatformTimeText(), "09:05:07");
    const int64_t t = MakeTimestamp("");
    // A timestamp is a plain sum of year, month and day units plus the seconds of the day. Here
    // the time adds 9 x 3600 + 5 x 60 + 7 = 32707 seconds.
    EXPECT_EQ(t, 2026 * SecondsPerYear + 12 * SecondsPerMonth + 15 * SecondsPerDay + 9 * 3600 + 5 * 60 + 7);
    EXPECT_EQ(TimeText(t), "09:05:07");
    EXPECT_EQ(DateText(t), "15-12-2026");
}

TEST_F(DateTime, GivenDatesKeepTheCurrentTimeOfDay) {
    ASSERT_TRUE(StartAt("2026-01-01 23:59:58"));
    const int64_t time = 23 * 3600 + 59 * 60 + 58;
    struct Case {
        const char* date;
        int64_t year, month, day;
    };
    // Month names match in any case, and an unknown name counts as month 0. A leading minus on the
    // day is ignored. An empty text takes the clock's date, and an unreadable text leaves only the
    // time of day.
    const Case cases[] = {
        {"07 dec 2026", 2026, 12, 7},   {"31 Jan 1999", 1999, 1, 31},  {"01 FEB 0004", 4, 2, 1},
        {"15 Foo 2026", 2026, 0, 15},   {"-5 Mar 2026", 2026, 3, 5},  {"", 2026, 1, 1},
        {"xx", 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeTimestamp(c.date), c.year * SecondsPerYear + c.month * SecondsPerMonth +
                                             c.day * SecondsPerDay + time)
            << c.date;
}

TEST_F(DateTime, DateTextReadsBackEveryDayOfTheYear) {
    // Day 31 is one whole month and December one whole year in this
    // calendar; the text still names the date that was encoded.
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= 31; ++day) {
            const int64_t t = TimestampOf(2026, month, day, 13, 14, 15);
            char want[16];
            std::snprintf(want, sizeof want, "%02d-%02d-2026", day, month);
            // ASSERT stops at the first wrong day instead of reporting up to 12 x 31 = 372
            // failures.
            ASSERT_EQ(DateText(t), want);
            ASSERT_EQ(TimeText(t), "13:14:15");
        }
    // Year 1 is padded to four digits.
    EXPECT_EQ(DateText(TimestampOf(1, 1, 1, 0, 0, 0)), "01-01-0001");
}

TEST(DateTexts, Durations) {
    struct Case {
        int64_t ms;
        int s, m, h;
        const char* text;
    };
    // 3723000 ms is 1 h 2 min 3 s. The flags pick the fields, which are joined by colons, except
    // that hours and seconds alone join without one. 90061999 ms is 25 h 1 min 1.999 s and reads
    // 01:01:01, so hours wrap at 24 and fractions of a second are dropped.
    const Case cases[] = {
        {3723000, 1, 1, 1, "01:02:03"}, {3723000, 0, 1, 0, "02"},     {3723000, 1, 0, 0, "03"},
        {3723000, 1, 1, 0, "02:03"},    {3723000, 0, 1, 1, "01:02"},   {3723000, 1, 0, 1, "0103"},
        {90061999, 1, 1, 1, "01:01:01"}, {999, 1, 1, 1, "00:00:00"},   {3723000, 0, 0, 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DurationText(c.ms, c.s, c.m, c.h), c.text) << c.ms;
}

TEST(DateTexts, WeekdaysAndMonthLengths) {
    struct Case {
        const char* date;
        int weekday, days;
    };
    // Weekdays count from 0 for Sunday: 30-11-2025 is a Sunday (0) and 15-12-2026 a Tuesday (2).
    // February 1900 is given 29 days.
    const Case cases[] = {
        {"15-12-2026", 2, 31}, {"01-03-2000", 3, 31}, {"29-02-2024", 4, 29}, {"01-01-1900", 1, 31},
        {"10-02-1900", 6, 29}, {"05-04-2023", 3, 30}, {"01-02-2023", 3, 28}, {"30-11-2025", 0, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DayOfWeek(c.date), c.weekday) << c.date;
        EXPECT_EQ(DaysInMonth(c.date), c.days) << c.date;
    }
    // Texts too short or without numbers do not crash.
    EXPECT_GE(DayOfWeek(""), 0);
    EXPECT_LE(DayOfWeek("zz"), 6);
    // With no month to read, the length defaults to 31.
    EXPECT_EQ(DaysInMonth(""), 31);
}

TEST(DateTexts, MonthNames) {
    EXPECT_EQ(MonthName(5, 0), "May");
    EXPECT_EQ(MonthName(5, 1), "May");
    EXPECT_EQ(MonthName(1, 0), "Jan");
    EXPECT_EQ(MonthName(9, 1), "September");
    EXPECT_EQ(MonthName(12, 1), "December");
    for (int bad : {0, 13, -1}) EXPECT_EQ(MonthName(bad, 0), "") << bad;
    // Only forms 0 (short) and 1 (full) have names.
    EXPECT_EQ(MonthName(3, 2), "");
}

TEST(DateTexts, BadgeBits) {
    // Bit numbers are 1-based over the low 30 bits. Setting bit 2 of 1 | (1 << 30) gives 1 | 2 =
    // 3, so the bit above those 30 is dropped.
    EXPECT_EQ(SetBit((1 << 0) | (1 << 30), 2, 1), 3);
    EXPECT_EQ(SetBit(3, 1, 0), 2);
    EXPECT_EQ(SetBit(0, 30, 1), 1 << 29);
    EXPECT_EQ(SetBit(int32_t(0x80000001u), 31, 1), 1);  // 31 is not settable, bit 31 is cleared
    // Bit number 0 changes nothing.
    EXPECT_EQ(SetBit(5, 0, 1), 5);
    EXPECT_EQ(BitIsSet(5, 1), 1);
    EXPECT_EQ(BitIsSet(5, 2), 0);
    EXPECT_EQ(BitIsSet(5, 3), 1);
    // BitIsSet reads numbers up to 32, one further than SetBit can set; 32 is the sign bit.
    EXPECT_EQ(BitIsSet(int32_t(0x80000000u), 32), 1);
    // Numbers 0 and 40 are out of range and read as 0, even in an all-ones value.
    EXPECT_EQ(BitIsSet(-1, 0), 0);
    EXPECT_EQ(BitIsSet(-1, 40), 0);
    for (int n = 1; n <= 30; ++n) EXPECT_EQ(BitIsSet(SetBit(0, n, 1), n), 1) << n;
}

TEST(DateTexts, NumbersReadLikeTheFileWritesThem) {
    struct Case {
        const char* text;
        int64_t value;
    };
    // Leading spaces and one sign are skipped, and reading stops at the first non-digit. A number
    // past the int64_t range is clamped to its limit.
    const Case cases[] = {
        {"42", 42}, {"  -17x", -17}, {"+8", 8}, {"", 0}, {"abc", 0}, {"$10", 0}, {"-+-", 0},
        {"9223372036854775807", INT64_MAX}, {"99999999999999999999", INT64_MAX},
        {"-9223372036854775808", INT64_MIN}, {"-99999999999999999999", INT64_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadNumber(c.text), c.value) << c.text;
    // ReadNumber32 clamps to the int32_t range the same way.
    EXPECT_EQ(ReadNumber32("99999999999"), INT32_MAX);
    EXPECT_EQ(ReadNumber32("-99999999999"), INT32_MIN);
}

}  // namespace
}  // namespace wf
