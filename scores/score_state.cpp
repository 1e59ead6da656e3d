/*
 * Holds the score state shared by the score code: the local and online record lists, the login,
 * the player name, the key, the file path, and the table's places, picked record and scroll.
 * ResetScoreState puts these back to their start values.
 */
#include "scores/score_state.h"

namespace wf {

ScoreRecords ScoreList;
ScoreRecords OnlineList;
std::string PlayerName;
std::string OnlineUser, OnlinePassword;
std::string DefaultKey;
std::string ScoreFilePath;
std::array<const Scores*, TablePlaces + 1> TableSlots{};
const Scores* TableBest = nullptr;
const Scores* PickedRecord = nullptr;
int TableScroll = 0;
int BadgeCount = 15;

// Timestamps 200 against 100 give -1, so the newer record sorts first.
int Compare(const Scores& a, const Scores& b) {
    if (a.Timestamp > b.Timestamp) return -1;
    if (a.Timestamp < b.Timestamp) return 1;
    return 0;
}

void ResetScoreState() {
    ScoreList.clear();
    OnlineList.clear();
    PlayerName.clear();
    OnlineUser.clear();
    OnlinePassword.clear();
    ScoreFilePath.clear();
    TableSlots.fill(nullptr);
    TableBest = nullptr;
    PickedRecord = nullptr;
    TableScroll = 0;
    BadgeCount = 15;
}

}  // namespace wf
