// Ranking, drawing, picking, scrolling and trimming of one score table,
// checked through the draw record on the headless back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/log.h"
#include "render/text.h"
#include "scores/date_time.h"
#include "scores/score_table.h"
#include "scores/stored_scores.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

using L = ScoreTableLayout;
using test::Recorded;
using test::ScoreRecord;

// Reads places 1 to TablePlaces, skipping empty ones, so the result is in place order and its size
// counts the filled places.
std::vector<int64_t> RankedScores() {
    std::vector<int64_t> out;
    for (int p = 1; p <= TablePlaces; ++p)
        if (TableSlots[size_t(p)]) out.push_back(TableSlots[size_t(p)]->Score);
    return out;
}

// Exact match only, so a name drawn cut short does not count as its full string.
bool Drew(const std::string& text) {
    for (const DrawRecord& r : Recorded(DrawOp::Text))
        if (r.text == text) return true;
    return false;
}

class ScoreTable : public test::HeadlessScreen {
protected:
    // The pointer starts at the origin with no click, so no earlier test's click can pick a row.
    void SetUp() override {
        ASSERT_TRUE(OpenScreen());
        IconStrip = &icons_;
        BadgeStrip = &badges_;
        MouseX = MouseY = 0;
        MouseHitLeft = 0;
    }
    // A table of `n` records of mode 1, newest first, scores from `scoreOf`.
    template <typename F>
    void Fill(int n, F scoreOf) {
        ScoreList.clear();
        // Timestamps fall by one per index, so p0 is the newest: Fill(3, f) gives p0 at 10000, p1
        // at 9999 and p2 at 9998, all with mode 1 to match the key the calls pass.
        for (int i = 0; i < n; ++i) ScoreList.push_back(ScoreRecord(scoreOf(i), 10000 - i, "p" + std::to_string(i), 1));
    }
    // One drawn call with the pointer at (x, y), clicking or not.
    int64_t DrawnCall(int x, int y, bool click, int left = 100, int width = 415) {
        // A fresh frame comes first; the EXPECT_FALSE(Drew(...)) checks rely on an earlier call's
        // texts not lingering in the record.
        Flip(0);
        MouseX = x;
        MouseY = y;
        MouseHitLeft = click ? 1 : 0;
        // The final 1 makes this a drawing call, which trims; calls below that end in 0 only rank
        // and return the best score.
        return DrawScoreTable(left, width, 1, 0, 0, 1);
    }
    TImage icons_ = test::FakeStrip(16);
    TImage badges_ = test::FakeStrip(64);
};

TEST_F(ScoreTable, EqualScoresRankNewerFirst) {
    ScoreList = {ScoreRecord(50, 30, "newer", 1), ScoreRecord(70, 20, "best", 1), ScoreRecord(50, 10, "older", 1)};
    // The two 50s tie and rank by timestamp, 30 before 10; place 4 stays empty because only three
    // records match.
    EXPECT_EQ(DrawScoreTable(0, 415, 1, 0, 0, 0), 70);
    EXPECT_EQ(TableSlots[1]->Name, "best");
    EXPECT_EQ(TableSlots[2]->Name, "newer");
    EXPECT_EQ(TableSlots[3]->Name, "older");
    EXPECT_EQ(TableSlots[4], nullptr);
    EXPECT_EQ(TableBest, TableSlots[1]);
}

TEST_F(ScoreTable, OnlyTheTablesKeyIsRanked) {
    ScoreList = {ScoreRecord(900, 9, "other mode", 2), ScoreRecord(10, 8, "mine", 1),
                 ScoreRecord(800, 7, "online", ~1)};
    Scores otherLevel = ScoreRecord(700, 6, "level 3", 1);
    otherLevel.Level = 3;
    Scores otherFlags = ScoreRecord(600, 5, "flags 4", 1);
    otherFlags.GameFlags = 4;
    ScoreList.push_back(otherLevel);
    ScoreList.push_back(otherFlags);
    // Mode 2, the negative online key ~1, level 3 and flags 4 each keep a record out, leaving only
    // the score 10.
    EXPECT_EQ(DrawScoreTable(0, 415, 1, 0, 0, 0), 10);
    EXPECT_EQ(RankedScores(), std::vector<int64_t>{10});
    // Online keys are negative: they leave TableBest alone.
    OnlineList = {ScoreRecord(5, 1, "far", ~1), ScoreRecord(8, 2, "away", ~1)};
    // Ranks OnlineList under ~1 and refills TableSlots, yet TableBest keeps the record from the
    // local call.
    EXPECT_EQ(DrawOnlineScoreTable(0, 415, ~1, 0, 0, 0), 8);
    EXPECT_EQ(TableBest->Name, "mine");
    EXPECT_EQ(TableSlots[1]->Name, "away");
}

TEST_F(ScoreTable, EmptyTableReturnsZeroAndHasNoBest) {
    ScoreList = {ScoreRecord(50, 1, "elsewhere", 0)};
    // A stale TableBest shows that the call clears it, rather than just leaving it unset.
    TableBest = &ScoreList.front();
    EXPECT_EQ(DrawnCall(0, 0, false), 0);
    EXPECT_EQ(TableBest, nullptr);
    EXPECT_EQ(PickedRecord, nullptr);
    EXPECT_EQ(RankedScores(), std::vector<int64_t>{});
    // Place labels are drawn even when nothing is ranked.
    EXPECT_TRUE(Drew("1."));
    EXPECT_TRUE(Drew("25."));
}

TEST_F(ScoreTable, TwentySixthLowerRecordIsNotRanked) {
    // Indices 0 to 24 score 1000 to 1024; index 25, the oldest, scores 5 and misses the 25 places.
    Fill(26, [](int i) { return i < 25 ? 1000 + i : 5; });
    DrawScoreTable(0, 415, 1, 0, 0, 0);
    const std::vector<int64_t> ranked = RankedScores();
    ASSERT_EQ(ranked.size(), 25u);
    EXPECT_EQ(ranked.front(), 1024);
    EXPECT_EQ(ranked.back(), 1000);
    EXPECT_TRUE(std::is_sorted(ranked.rbegin(), ranked.rend()));
    // A higher 26th pushes place 25 out.
    ScoreList.back().Score = 1010;
    // Now scoring 1010, it ranks; 1000 drops out and 1001 holds place 25.
    DrawScoreTable(0, 415, 1, 0, 0, 0);
    EXPECT_EQ(RankedScores().back(), 1001);
}

TEST_F(ScoreTable, DrawnCallKeeps25BestAnd50Newest) {
    // Newest first: of the ten oldest (50-59), 50-54 are among the 25 best
    // and 55-59 are not; the 50 newest stay whatever they scored.
    Fill(60, [](int i) { return i >= 55 ? 0 : i >= 50 ? 5000 + i : (i % 2 ? 100 + i : 2); });
    // The oldest record of all is still kept, since trimming touches only this table's key.
    ScoreList.push_back(ScoreRecord(1, 1, "other table", 2));
    std::vector<std::string> debug;
    g_debugCapture = &debug;
    DrawScoreTable(0, 415, 1, 0, 0, 0);
    EXPECT_EQ(ScoreList.size(), 61u) << "a call that does not draw trims nothing";
    // PickedRecord ends on p57, a record that is about to be deleted.
    PickedRecord = &ScoreList.back();
    for (const Scores& r : ScoreList)
        if (r.Name == "p57") PickedRecord = &r;
    DrawnCall(0, 0, false);
    g_debugCapture = nullptr;
    std::vector<std::string> names;
    for (const Scores& r : ScoreList) names.push_back(r.Name);
    ASSERT_EQ(names.size(), 56u);
    for (int i = 0; i < 55; ++i) EXPECT_EQ(names[size_t(i)], "p" + std::to_string(i));
    EXPECT_EQ(names.back(), "other table");
    EXPECT_EQ(debug, std::vector<std::string>(5, "Deleted 1"));
    EXPECT_EQ(PickedRecord, nullptr) << "a trimmed record is not shown again";
    const std::vector<int64_t> ranked = RankedScores();
    EXPECT_EQ(ranked.size(), 25u);
    EXPECT_EQ(ranked.front(), 5054);
    // Gone from the file written afterwards too.
    test::ScratchGame game("trimmed");
    // Save, clear and load again: the file holds the 56 records left after trimming.
    ScoreFilePath = (game.root() / "Files" / "262" / "nuscores.dat").string();
    ASSERT_TRUE(SaveScores());
    ResetScoreState();
    LoadScores((game.root() / "Files" / "262" / "nuscores.dat").string());
    EXPECT_EQ(ScoreList.size(), 56u);
}

TEST_F(ScoreTable, RankedRowsShowCutNamesAndTwelveDigits) {
    // Longer scores keep their last twelve digits: 1234567890123 loses its leading 1.
    EXPECT_EQ(TwelveDigits(1234), "000000001234");
    EXPECT_EQ(TwelveDigits(0), "000000000000");
    EXPECT_EQ(TwelveDigits(1234567890123LL), "234567890123");
    ScoreList = {ScoreRecord(1234, 2, "A name that is much longer than twenty-four", 1), ScoreRecord(77, 1, "Bo", 1)};
    DrawnCall(0, 0, false);
    EXPECT_TRUE(Drew("000000001234"));
    EXPECT_TRUE(Drew("000000000077"));
    EXPECT_TRUE(Drew("A name that is much long"));  // its first 24 characters
    EXPECT_FALSE(Drew("A name that is much longer"));
    EXPECT_TRUE(Drew("Bo"));
    // Every text of the panel lies inside it, at both widths.
    for (int width : {335, 415}) {
        // Picking the name of 24 W characters puts it in the details box as well as in the list.
        ScoreList.front().Name = std::string(24, 'W');
        PickedRecord = &ScoreList.front();
        DrawnCall(0, 0, false, 100, width);
        for (const DrawRecord& r : Recorded(DrawOp::Text)) {
            // Each text is measured in its own font, so its right and bottom edges can be held to
            // the panel's edges.
            SetFont(static_cast<const TImageFont*>(r.font));
            EXPECT_GE(r.x, 100) << r.text;
            EXPECT_LE(r.x + MeasureText(r.text), 100 + width) << r.text << " at width " << width;
            EXPECT_GE(r.y, L::Top);
            EXPECT_LE(r.y + Height(), L::Bottom) << r.text;
        }
    }
    EXPECT_LE(L::Bottom, 900);
}

TEST_F(ScoreTable, ClickingARowPicksItAndShowsItsDetails) {
    Scores r = ScoreRecord(4321, TimestampOf(2026, 12, 15, 9, 5, 7), "Picked", 1);
    r.Badges = 0b101;  // badges 1 and 3
    r.Best[30] = 1;
    ScoreList = {ScoreRecord(9000, TimestampOf(2026, 12, 16, 0, 0, 0), "Top", 1), r};
    // The middle of the second list row, where Picked ranks behind Top's 9000.
    const int row2 = L::ListTop + L::ListRow + L::ListRow / 2;
    DrawnCall(150, row2, false);
    EXPECT_EQ(PickedRecord, nullptr) << "hovering picks nothing";
    EXPECT_FALSE(Recorded(DrawOp::Line).empty()) << "the hovered row is outlined";
    DrawnCall(150, row2, true);
    ASSERT_NE(PickedRecord, nullptr);
    EXPECT_EQ(PickedRecord->Name, "Picked");
    DrawnCall(0, 0, false);  // the pick survives the next call
    EXPECT_TRUE(Drew("Picked"));
    EXPECT_TRUE(Drew("4321"));
    EXPECT_TRUE(Drew("Complete!"));
    EXPECT_TRUE(Drew("15-12-2026, 09:05:07"));
    std::vector<std::pair<int, float>> badges;
    for (const DrawRecord& d : Recorded(DrawOp::Image))
        if (d.image == &badges_) badges.emplace_back(d.frame, d.state.alpha);
    // Earned badges draw their own frame at full alpha and the rest draw frame 15 at 0.2, so bits
    // 0 and 2 of 0b101 give frames 0 and 2.
    ASSERT_EQ(badges.size(), 15u);
    EXPECT_EQ(badges[0], std::make_pair(0, 1.0f));
    EXPECT_EQ(badges[1], std::make_pair(15, 0.2f));
    EXPECT_EQ(badges[2], std::make_pair(2, 1.0f));
    EXPECT_EQ(badges[3], std::make_pair(15, 0.2f));
    for (const DrawRecord& d : Recorded(DrawOp::Image))
        if (d.image == &badges_) {
            EXPECT_FLOAT_EQ(d.state.sx, 0.28f);
        }
    // Without statistic 30 at 1 there is no "Complete!".
    ScoreList.back().Best[30] = 2;
    DrawnCall(0, 0, false);
    EXPECT_FALSE(Drew("Complete!"));
    // A history bar picks too: the newest is the first row.
    DrawnCall(150, L::HistoryTop + L::HistoryRow / 2, true);
    EXPECT_EQ(PickedRecord->Name, "Top");
}

TEST_F(ScoreTable, HotZonesScrollTheHistoryWithinItsRange) {
    Fill(70, [](int i) { return 100 + i; });
    // Points inside the hot zones, just below the last visible history row and just above the
    // first.
    const int below = L::HistoryTop + L::HistoryRows * L::HistoryRow + L::HotZone / 2;
    const int above = L::HistoryTop - L::HotZone / 2;
    TableScroll = 0;
    DrawnCall(150, below, false);
    // One call in the lower zone moves the offset by 8 pixels.
    EXPECT_EQ(TableScroll, 8);
    for (int i = 0; i < 300; ++i) DrawnCall(150, below, false);
    EXPECT_EQ(TableScroll, 1000) << "70 rows reach past the largest offset";
    DrawnCall(150, above, false);
    EXPECT_EQ(TableScroll % 8, 0);
    for (int i = 0; i < 300; ++i) DrawnCall(150, above, false);
    EXPECT_EQ(TableScroll, 0);
    // A short history stops where its oldest row shows: 12 rows, 8 visible.
    Fill(12, [](int i) { return 100 + i; });
    for (int i = 0; i < 50; ++i) DrawnCall(150, below, false);
    EXPECT_EQ(TableScroll, 4 * L::HistoryRow);
    TableScroll = 0;
    Fill(70, [](int i) { return 100 + i; });
    // Scrolled by two rows, the first visible bar is the third record.
    TableScroll = 2 * L::HistoryRow;
    DrawnCall(150, L::HistoryTop + L::HistoryRow / 2, true);
    ASSERT_NE(PickedRecord, nullptr);
    EXPECT_EQ(PickedRecord->Name, "p2");
}

}  // namespace
}  // namespace wf
