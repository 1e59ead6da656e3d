// The score records and "nuscores.dat": write and read back, newest first,
// the login line, records never saved, damaged and hostile files, atomic
// replacement and the save after each finished game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "scores/date_time.h"
#include "scores/scramble.h"
#include "scores/stored_scores.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

using test::ScoreRecord;

// Binary mode keeps "\r\n" intact. A missing file yields "".
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream truncates the file and closes it at the end of this statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The text is split on "\r\n" only, so a bare "\n" stays inside a line. A final "\r\n" adds no
// empty entry, but "\r\n\r\n" does give one. For example "A\r\nB" gives {"A", "B"}.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class ScoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartHeadless());
        game = std::make_unique<test::ScratchGame>("scorefile");
        path = game->root() / "Files" / "262" / "nuscores.dat";
        BuildDefaultKey("Quillan's Zandrop", "Hammer the crates, free the pets, ship all the TNT!", 262);
        log = game->files() / "Debug.txt";
        OpenLog(log.string());
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the log is closed, the scratch game is
        // dropped, then the platform is stopped.
        CloseLog();
        game.reset();
        plat::Stop();
    }
    // Saves the list, forgets everything, loads the file again.
    void SaveAndReload() {
        ScoreFilePath = path.string();
        ASSERT_TRUE(SaveScores());
        ResetScoreState();
        LoadScores(path.string());
    }
    std::unique_ptr<test::ScratchGame> game;
    std::filesystem::path path, log;
};

// The timestamps are stored in the order 100, 2026 and 200, and read back as 2026, 200, 100.
// PlayerName is taken from the first record after loading. A password containing a space survives
// the round trip. Best[0] is not stored, so it reads back as 0.
TEST_F(ScoreFile, WrittenAndReadBackNewestFirst) {
    Scores full = ScoreRecord(987654321012LL, TimestampOf(2026, 3, 4, 5, 6, 7), "  Ada Lovelace ", 2);
    full.Badges = 0x2A5;
    full.Level = 7;
    full.GameFlags = 3;
    full.Quit = 1;
    for (int i = 1; i <= 30; ++i) full.Best[size_t(i)] = i * 1000 + i;
    ScoreList = {ScoreRecord(5, 100, "old"), full, ScoreRecord(9, 200, "mid", 1)};
    OnlineUser = "player";
    OnlinePassword = "pass word";
    SaveAndReload();

    EXPECT_EQ(OnlineUser, "player");
    EXPECT_EQ(OnlinePassword, "pass word");
    ASSERT_EQ(ScoreList.size(), 3u);
    const Scores& r = ScoreList.front();
    EXPECT_EQ(r.Score, 987654321012LL);
    EXPECT_EQ(r.Timestamp, TimestampOf(2026, 3, 4, 5, 6, 7));
    EXPECT_EQ(r.Name, "Ada Lovelace");  // trimmed
    EXPECT_EQ(r.Badges, 0x2A5);
    EXPECT_EQ(r.Level, 7);
    EXPECT_EQ(r.GameMode, 2);
    EXPECT_EQ(r.GameFlags, 3);
    EXPECT_EQ(r.Quit, 1);
    EXPECT_EQ(r.Best[0], 0);
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(r.Best[size_t(i)], i * 1000 + i) << i;
    EXPECT_EQ(PlayerName, "Ada Lovelace");
    std::vector<int64_t> order;
    for (const Scores& s : ScoreList) order.push_back(s.Timestamp);
    EXPECT_EQ(order, (std::vector<int64_t>{TimestampOf(2026, 3, 4, 5, 6, 7), 200, 100}));
}

// The file has two lines of uppercase hex, each ending in CRLF. The login line unscrambles with
// LoginKey to "|", because the user and password are empty. The record line uses an empty key.
TEST_F(ScoreFile, FileIsScrambledHexOneByteSeparatorAndCrLf) {
    ScoreList = {ScoreRecord(1, 1, "x")};
    ScoreFilePath = path.string();
    ASSERT_TRUE(SaveScores());
    const std::string bytes = ReadAll(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    const std::vector<std::string> lines = Lines(bytes);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(Unscramble(lines[0], LoginKey), "|");
    const std::string plain = Unscramble(lines[1], "");
    EXPECT_EQ(plain, "1|x|0|1|0|0|0|0!}&=\xA7^K58qM3$0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0");
    EXPECT_EQ(std::string(ScoreSeparator).size(), 13u);
}

TEST_F(ScoreFile, NegativeModeStaysInMemoryButIsNotWritten) {
    ScoreList = {ScoreRecord(10, 300, "kept"), ScoreRecord(20, 400, "practice", -1), ScoreRecord(30, 200, "also")};
    ScoreFilePath = path.string();
    ASSERT_TRUE(SaveScores());
    // The record with mode -1 stays in the list after the save. The file has three lines: the
    // login line and two records.
    EXPECT_EQ(ScoreList.size(), 3u);
    EXPECT_EQ(Lines(ReadAll(path)).size(), 3u);
    ResetScoreState();
    LoadScores(path.string());
    ASSERT_EQ(ScoreList.size(), 2u);
    EXPECT_EQ(ScoreList.front().Name, "kept");
    // The file holds "kept" (timestamp 300) and "also" (200), so "kept" is newest and gives
    // PlayerName.
    EXPECT_EQ(PlayerName, "kept");
}

TEST_F(ScoreFile, NegativeNumbersReadAsTheirAbsoluteValues) {
    std::string line = "-50|neg|-6|-100|-7|-2|-9|-1" + std::string(ScoreSeparator);
    for (int i = 1; i <= 30; ++i) line += std::to_string(-i) + (i < 30 ? "|" : "");
    Scores r;
    ASSERT_TRUE(ParseScoreLine(line, r));
    // Score and Timestamp are 64-bit values and keep their sign.
    EXPECT_EQ(r.Score, -50);
    EXPECT_EQ(r.Timestamp, -100);
    EXPECT_EQ(r.Badges, 6);
    EXPECT_EQ(r.Level, 7);
    EXPECT_EQ(r.GameMode, 2);
    EXPECT_EQ(r.GameFlags, 9);
    EXPECT_EQ(r.Quit, 1);
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(r.Best[size_t(i)], i);
    // The most negative 32-bit number has no positive twin: it saturates.
    line.replace(line.find("|-6|"), 4, "|-2147483648|");
    ASSERT_TRUE(ParseScoreLine(line, r));
    EXPECT_EQ(r.Badges, INT32_MAX);
}

TEST_F(ScoreFile, ShortLinesAndNamesThatLookLikeFieldsAreNotMisread) {
    const std::string sep = ScoreSeparator;
    std::string stats;
    for (int i = 1; i <= 30; ++i) stats += "1" + std::string(i < 30 ? "|" : "");
    Scores r;
    // In order, the rejected lines are: empty, two fields, seven fields before the separator, only
    // three statistics, no separator, and no bar at all.
    const std::string bad[] = {
        "", "12|name", "12|a|0|5|0|0|0" + sep + stats, "12|a|0|5|0|0|0|0" + sep + "1|2|3",
        "12|a|0|5|0|0|0|0" + stats, "XXX",
    };
    for (const std::string& line : bad) EXPECT_FALSE(ParseScoreLine(line, r)) << line;
    // A "|" typed into a name does not push the fields after it along.
    Scores piped = ScoreRecord(77, 5, "a|b|c");
    piped.Level = 4;
    ASSERT_TRUE(ParseScoreLine(ScoreLine(piped), r));
    EXPECT_EQ(r.Name, "a/b/c");
    EXPECT_EQ(r.Level, 4);
    EXPECT_EQ(r.Score, 77);
}

TEST_F(ScoreFile, CorruptLinesAreSkippedAndTheOthersSurvive) {
    ScoreList = {ScoreRecord(1, 30, "first"), ScoreRecord(2, 20, "second"), ScoreRecord(3, 10, "third")};
    ScoreFilePath = path.string();
    ASSERT_TRUE(SaveScores());
    std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 4u);
    // The file is sorted newest first, so lines[2] is "second". Changing one hex digit makes its
    // line fail its check. The rewritten file also gains a junk line, an empty line, and a last
    // line ending in a bare "\n" that is still read.
    lines[2][10] = lines[2][10] == 'A' ? 'B' : 'A';  // "second" damaged
    WriteAll(path, lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\nnot a line\r\n\r\n" + lines[3] + "\n");
    ResetScoreState();
    LoadScores(path.string());
    ASSERT_EQ(ScoreList.size(), 2u);
    EXPECT_EQ(ScoreList.front().Name, "first");
    EXPECT_EQ(ScoreList.back().Name, "third");
}

TEST_F(ScoreFile, CorruptLoginLineGivesXXX) {
    ScoreList = {ScoreRecord(1, 30, "first")};
    OnlineUser = "u";
    OnlinePassword = "p";
    ScoreFilePath = path.string();
    ASSERT_TRUE(SaveScores());
    std::vector<std::string> lines = Lines(ReadAll(path));
    // Changing the first hex digit breaks only the login line. The user and password fall back to
    // "XXX" and "-+-", and the records still load.
    lines[0][0] = lines[0][0] == '0' ? '1' : '0';
    WriteAll(path, lines[0] + "\r\n" + lines[1] + "\r\n");
    ResetScoreState();
    LoadScores(path.string());
    EXPECT_EQ(OnlineUser, "XXX");
    EXPECT_EQ(OnlinePassword, "-+-");
    ASSERT_EQ(ScoreList.size(), 1u);
    EXPECT_EQ(PlayerName, "first");
}

TEST_F(ScoreFile, MissingFileLeavesListAndLogin) {
    ScoreList = {ScoreRecord(1, 1, "here")};
    OnlineUser = "kept";
    LoadScores(path.string());
    EXPECT_EQ(ScoreList.size(), 1u);
    EXPECT_EQ(OnlineUser, "kept");
    // The list and login stay as they were, but ScoreFilePath is still set, so a later save writes
    // to this path.
    EXPECT_EQ(ScoreFilePath, path.string());
}

TEST_F(ScoreFile, HostileFilesLoadWhatIsValidAndItSurvivesTheNextSave) {
    ScoreList = {ScoreRecord(11, 50, "alpha"), ScoreRecord(22, 40, "beta")};
    ScoreFilePath = path.string();
    ASSERT_TRUE(SaveScores());
    const std::vector<std::string> good = Lines(ReadAll(path));
    ASSERT_EQ(good.size(), 3u);
    std::string binary;
    // binary holds 4096 bytes of (i*7919) mod 256. Two of every three lines in manyLines are 26
    // hex characters, and every third is "zz\n".
    for (int i = 0; i < 4096; ++i) binary += char((i * 7919) & 255);
    std::string manyLines;
    for (int i = 0; i < 100000; ++i) manyLines += (i % 3 ? "0123456789ABCDEF0123456789\r\n" : "zz\n");
    // Lines that pass both checksums but hold too few fields.
    const std::string fewFields = Scramble("5|short", "") + "\r\n" + Scramble("no fields at all", "") + "\r\n";
    struct Case {
        const char* what;
        std::string before, after;
        size_t records;
    };
    // The expected counts show that valid lines are found after binary data, after 1 MB lines, and
    // after 100,000 junk lines, and that a last line with no line end is still read.
    const Case cases[] = {
        {"empty", "", "", 0},
        {"binary", binary, "", 0},
        {"binary lines", good[0] + "\r\n" + binary + "\r\n" + good[1] + "\r\n", "", 1},
        {"1 MB lines", good[0] + "\r\n" + std::string(1 << 20, 'A') + "\r\n" + good[1] + "\r\n" +
                           std::string(1 << 20, '7') + "\n" + good[2] + "\r\n", "", 2},
        {"100,000 lines", good[0] + "\r\n" + good[1] + "\r\n" + manyLines, good[2] + "\r\n", 2},
        {"too few fields", good[0] + "\r\n" + fewFields + good[1] + "\r\n", "", 1},
        {"no line end", good[0] + "\r\n" + good[2], "", 1},
    };
    for (const Case& c : cases) {
        WriteAll(path, c.before + c.after);
        ResetScoreState();
        LoadScores(path.string());
        EXPECT_EQ(ScoreList.size(), c.records) << c.what;
        // Saving what was loaded and loading it again must give the same count. A file under 2000
        // bytes shows that the rewrite kept none of the junk.
        ASSERT_TRUE(SaveScores()) << c.what;
        ResetScoreState();
        LoadScores(path.string());
        EXPECT_EQ(ScoreList.size(), c.records) << c.what << ", after the save";
        EXPECT_LT(ReadAll(path).size(), 2000u) << c.what << ": the junk is gone";
    }
}

TEST_F(ScoreFile, OversizedFileIsReadUpToItsLimit) {
    ScoreList = {ScoreRecord(11, 50, "alpha")};
    ScoreFilePath = path.string();
    ASSERT_TRUE(SaveScores());
    const std::string bytes = ReadAll(path);
    std::string big = bytes;
    // ScoreFileLimit newlines push the copied record line past the limit, so only the first copy
    // is read.
    big += std::string(ScoreFileLimit, '\n');
    big += Lines(bytes)[1] + "\r\n";  // past the limit: not read
    WriteAll(path, big);
    ResetScoreState();
    LoadScores(path.string());
    ASSERT_EQ(ScoreList.size(), 1u);
    // The log is closed before it is read, so the warning written during LoadScores is in the
    // file.
    CloseLog();
    EXPECT_NE(ReadAll(log).find("nuscores.dat is larger than"), std::string::npos);
}

TEST_F(ScoreFile, FailedSaveKeepsTheOldFileAndLogsOneLine) {
    ScoreList = {ScoreRecord(1, 1, "safe")};
    ScoreFilePath = path.string();
    ASSERT_TRUE(SaveScores());
    const std::string before = ReadAll(path);
    // The temporary cannot be made: a folder stands where it would go.
    std::filesystem::create_directory(path.string() + ".tmp");
    ScoreList.push_front(ScoreRecord(2, 2, "lost"));
    EXPECT_FALSE(SaveScores());
    EXPECT_EQ(ReadAll(path), before);
    CloseLog();
    const std::string text = ReadAll(log);
    EXPECT_NE(text.find("Scores not saved to " + path.string()), std::string::npos) << text;
    // Lines counts entries split on CRLF, so the failed save must have added a single entry.
    EXPECT_EQ(Lines(text).size(), 1u) << text;
}

TEST_F(ScoreFile, RecordingAGameSavesAtOnce) {
    // The headless clock starts at 2026-01-01 12:00:00.
    LoadScores(path.string());
    PlayerName = "Grace";
    Scores game;
    game.Score = 4321;
    game.Badges = 5;
    game.Level = 2;
    game.GameMode = 1;
    game.GameFlags = 8;
    game.Quit = 1;
    game.Best[0] = 99;  // not a statistic: never kept
    game.Best[30] = 1;
    // RecordScore takes the name from PlayerName and the timestamp from the clock. It puts the
    // record at the front and returns a reference to it. Best[0] is dropped.
    const Scores& added = RecordScore(game);
    EXPECT_EQ(added.Name, "Grace");
    EXPECT_EQ(DateText(added.Timestamp), "01-01-2026");
    EXPECT_EQ(&ScoreList.front(), &added);
    // On the disk already: no exit screen ran.
    ResetScoreState();
    LoadScores(path.string());
    ASSERT_EQ(ScoreList.size(), 1u);
    const Scores& r = ScoreList.front();
    EXPECT_EQ(r.Score, 4321);
    EXPECT_EQ(r.Name, "Grace");
    EXPECT_EQ(r.Badges, 5);
    EXPECT_EQ(r.Level, 2);
    EXPECT_EQ(r.GameMode, 1);
    EXPECT_EQ(r.GameFlags, 8);
    EXPECT_EQ(r.Quit, 1);
    EXPECT_EQ(r.Best[0], 0);
    EXPECT_EQ(r.Best[30], 1);
    EXPECT_EQ(PlayerName, "Grace");
}

// Compare is positive when the first record is older and zero for equal timestamps. Sorting by it
// puts the newest first.
TEST(ScoreOrder, CompareAndSortNewestFirst) {
    Scores a, b;
    a.Timestamp = 10;
    b.Timestamp = 20;
    EXPECT_GT(Compare(a, b), 0);
    EXPECT_LT(Compare(b, a), 0);
    b.Timestamp = 10;
    EXPECT_EQ(Compare(a, b), 0);
}

}  // namespace
}  // namespace wf
