// The ranked score table of one difficulty, level and flags: its 25 best
// records, a scrolling history of its games, the ranked list, picking and the
// picked record's details, and the trimming of old records from the list.
// Drawn into a panel of the front end's high-score (or online) tab.
#pragma once

#include <cstdint>

#include "scores/score_state.h"

namespace wf {

// Fixed rows of the panel, in virtual pixels from the top of the screen; the
// panel fits the smallest virtual height (900).
struct ScoreTableLayout {
    static constexpr int Top = 96;
    static constexpr int HistoryTop = Top + 48;   // first visible history row
    static constexpr int HistoryRows = 8;
    static constexpr int HistoryRow = 18;
    static constexpr int HotZone = 14;            // strips above and below the history
    static constexpr int ListTop = HistoryTop + HistoryRows * HistoryRow + HotZone + 36;
    static constexpr int ListRow = 17;
    static constexpr int DetailsTop = ListTop + TablePlaces * ListRow + 10;
    static constexpr int DetailsHeight = 96;
    static constexpr int Bottom = DetailsTop + DetailsHeight + 8;
    static constexpr int NameChars = 24;
};

// Ranks the records of `list` whose GameMode, Level and GameFlags equal the
// key into TableSlots and returns place 1's Score (0 for an empty table).
// With draw 1 it also draws at x with the given width, reads the pointer
// (MouseX, MouseY, MouseHitLeft), picks, scrolls and trims the list.
int64_t RankScoreTable(ScoreRecords& list, int x, int width, int gameMode, int level, int flags, int draw);
// The local list; a key GameMode of 0 or more sets TableBest to place 1.
int64_t DrawScoreTable(int x, int width, int gameMode, int level, int flags, int draw);
// The same for OnlineList.
int64_t DrawOnlineScoreTable(int x, int width, int gameMode, int level, int flags, int draw);

// The score as the ranked list shows it: twelve digits, 1234 as 000000001234.
std::string TwelveDigits(int64_t score);

}  // namespace wf
