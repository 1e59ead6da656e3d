// The headless local date: a fixed epoch moved on by the virtual clock,
// checked against the C library's calendar, and the command line that sets it.
#include <gtest/gtest.h>

#include <ctime>

#include "app/screens.h"
#include "platform/platform.h"
#include "tests/support/framework.h"

using namespace wf;

namespace {

::testing::AssertionResult StartAt(const std::string& epoch) { return test::StartHeadless("", 1 << 30, epoch); }

// The weekday is numbered as in the C library's tm_wday (0 is Sunday), so the output matches what
// Expected builds from gmtime_r.
std::string Text(const plat::LocalTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d w%d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.weekday);
    return buf;
}

// The same moment by the C library's UTC calendar, which has no daylight saving to skip.
std::string Expected(int y, int mo, int d, int h, int mi, int s, int64_t plusSeconds) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC, the offset is added in seconds, and gmtime_r turns the sum
    // back into fields. Example: 2026-01-01 12:00:00 plus 43200 s gives 2026-01-02 00:00:00 w5.
    std::time_t t = timegm(&tm) + std::time_t(plusSeconds);
    std::tm out{};
    gmtime_r(&t, &out);
    return Text(plat::LocalTime{out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec,
                                out.tm_wday});
}

// Stopping after each test lets the next one start the headless back end afresh.
class LocalDate : public ::testing::Test {
protected:
    void TearDown() override { plat::Stop(); }
};

}  // namespace

TEST_F(LocalDate, HeadlessRunsStartOnThursdayTheFirstOf2026AtNoon) {
    ASSERT_TRUE(StartAt(""));
    EXPECT_EQ(Text(plat::Now()), "2026-01-01 12:00:00 w4");
    // Unlike a ClockMs read, Now leaves the virtual clock where it was, so two reads in a row give
    // the same second.
    EXPECT_EQ(Text(plat::Now()), "2026-01-01 12:00:00 w4");  // reading the date does not move the clock
}

TEST_F(LocalDate, TheDateFollowsTheVirtualClock) {
    struct Case {
        const char* epoch;
        int64_t sleepMs;
        const char* expected;
    };
    const Case cases[] = {
        {"", 999, "2026-01-01 12:00:00 w4"},
        {"", 12 * 3600 * 1000 - 1, "2026-01-01 23:59:59 w4"},     // a millisecond before midnight
        {"", 12 * 3600 * 1000, "2026-01-02 00:00:00 w5"},         // the next day, a Friday
        {"2026-12-31 23:59:59", 0, "2026-12-31 23:59:59 w4"},
        {"2026-12-31 23:59:59", 1000, "2027-01-01 00:00:00 w5"},  // month and year roll over
        {"2028-02-28 23:59:59", 1000, "2028-02-29 00:00:00 w2"},  // leap year
        {"2100-02-28 12:00:00", 12 * 3600 * 1000, "2100-03-01 00:00:00 w1"},  // century, not leap
        {"2000-02-28 12:00:00", 12 * 3600 * 1000, "2000-02-29 00:00:00 w2"},  // fourth century, leap
    };
    // Each case restarts the headless back end at its epoch. It then sleeps the given span on the
    // virtual clock and reads the date. The 999 ms case still shows 12:00:00, so part seconds are
    // dropped, not rounded.
    for (const Case& c : cases) {
        ASSERT_TRUE(StartAt(c.epoch)) << c.epoch;
        // The largest span, 43,200,000 ms, fits in an int.
        plat::SleepMs(int(c.sleepMs));
        EXPECT_EQ(Text(plat::Now()), c.expected) << c.epoch << " + " << c.sleepMs << " ms";
    }
}

TEST_F(LocalDate, LongRunsAgreeWithTheCLibraryCalendar) {
    const int epochs[][6] = {{2026, 1, 1, 12, 0, 0}, {1999, 12, 31, 23, 0, 0}, {2024, 2, 29, 6, 30, 15}};
    for (const auto& e : epochs) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", e[0], e[1], e[2], e[3], e[4], e[5]);
        ASSERT_TRUE(StartAt(text));
        int64_t slept = 0;
        // Steps of a little over 20 days, for 20 years: every month end and leap day in between.
        for (int i = 0; i < 365; ++i) {
            // One step is 1,728,000,000 + 3,601,000 = 1,731,601,000 ms, still below INT_MAX. The
            // extra hour and second move the time of day as well, so hours and seconds roll over
            // too.
            plat::SleepMs(20 * 86400 * 1000 + 3601 * 1000);
            // The total is kept in seconds in 64 bits. Over 365 steps it reaches about 632 million
            // seconds, more than an int of milliseconds could hold.
            slept += 20 * 86400 + 3601;
            ASSERT_EQ(Text(plat::Now()), Expected(e[0], e[1], e[2], e[3], e[4], e[5], slept)) << text << " step " << i;
        }
    }
}

TEST_F(LocalDate, AMalformedEpochIsRefused) {
    for (const char* bad : {"2026-13-01 00:00:00", "2026-02-29 12:00:00", "2026-04-31 12:00:00", "2026-1-01 12:00:00",
                            "2026-01-01T12:00:00", "2026-01-01 24:00:00", "2026-01-01 12:60:00",
                            "0000-01-01 00:00:00", "2026-01-01", "2026-01-01 12:00:00 ", "20x6-01-01 12:00:00"}) {
        // Each string breaks one rule: a month, day or time out of range, Feb 29 in a non-leap
        // year, a missing digit, a wrong separator, the year 0000, no time, a trailing space or a
        // letter. Start and ParseLocalTime must both refuse it, and the error must name the
        // expected format.
        EXPECT_FALSE(StartAt(bad)) << bad;
        EXPECT_NE(plat::LastError().find("YYYY-MM-DD HH:MM:SS"), std::string::npos) << bad;
        plat::LocalTime t{};
        EXPECT_FALSE(plat::ParseLocalTime(bad, t)) << bad;
    }
}

// --net and --date are accepted only together with --headless. --net and --net-loopback cannot
// both be given, and a --date value must be a real calendar date.
TEST(LaunchOptions, NetAndDateAreHeadlessOnlyAndTheDateIsChecked) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        const char* error;  // part of the message when refused
    };
    const Case cases[] = {
        {{"--headless", "--net", "net.txt", "--date", "2026-12-31 23:59:59"}, true, ""},
        {{"--headless", "--date", "2026-02-30 00:00:00"}, false, "--date needs a real date"},
        {{"--headless", "--date", "tomorrow"}, false, "\"tomorrow\""},
        {{"--headless", "--date"}, false, "--date needs a value"},
        {{"--headless", "--net"}, false, "--net needs a value"},
        {{"--net", "net.txt"}, false, "need --headless"},
        {{"--date", "2026-01-01 12:00:00"}, false, "need --headless"},
        {{"--net-loopback"}, false, "need --headless"},
        {{"--headless", "--net", "net.txt", "--net-loopback"}, false, "exclude each other"},
    };
    for (const Case& c : cases) {
        // The first argument stands for the program name, as main receives it, so the parser sees
        // the real options from index 1.
        std::vector<char*> argv{const_cast<char*>("zandrop")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        LaunchOptions o;
        std::string error;
        EXPECT_EQ(ParseLaunchOptions(int(argv.size()), argv.data(), o, error), c.ok) << c.args.size() << error;
        // Accepted cases have an empty expected text, which find always locates. The check then
        // only bites for refusals.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Only the first case is accepted, so its file and date can be checked as fixed values.
        if (c.ok) {
            EXPECT_EQ(o.netFile, "net.txt");
            EXPECT_EQ(o.date, "2026-12-31 23:59:59");
        }
    }
    // The loopback flag is checked on its own, because the table above only looks at the file and
    // the date.
    std::vector<char*> loopback{const_cast<char*>("zandrop"), const_cast<char*>("--headless"),
                                const_cast<char*>("--net-loopback")};
    LaunchOptions o;
    std::string error;
    EXPECT_TRUE(ParseLaunchOptions(int(loopback.size()), loopback.data(), o, error)) << error;
    EXPECT_TRUE(o.loopbackNet);
}
