// Process lifetime: the score records and everything kept about them. The
// lists, the login and the name are filled by LoadScores at start-up and
// grow by one record per finished game; the table state is rewritten by
// every DrawScoreTable call. ResetScoreState gives the start values back;
// DefaultKey is derived from the game's description once and is kept.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>

namespace wf {

// One finished game.
struct Scores {
    int64_t Score = 0;
    int64_t Timestamp = 0;  // MakeTimestamp's seconds
    int32_t Badges = 0;     // bit n-1 for badge n
    std::string Name;
    std::array<int32_t, 31> Best{};  // statistics 1 to 30; element 0 unused
    int32_t Level = 0;
    int32_t GameMode = 0;  // difficulty; negative: never saved (online: NOT of it)
    int32_t GameFlags = 0;
    int32_t Quit = 0;      // 1 when the player quit
};

// Negative when a is newer (larger Timestamp) than b, positive when older,
// 0 when equal: sorting ascending puts the newest first.
int Compare(const Scores& a, const Scores& b);

// A list, not a vector: the picked record and the ranked places point into
// it, and adding or trimming records must leave the others where they are.
using ScoreRecords = std::list<Scores>;
extern ScoreRecords ScoreList;   // local records, newest first
extern ScoreRecords OnlineList;  // the score server's, filled by the online service

extern std::string PlayerName;  // offered for the next name entry
extern std::string OnlineUser, OnlinePassword;
extern std::string DefaultKey;  // the scrambling key of an empty key argument

// The file LoadScores read and every save writes (absolute); empty until set.
extern std::string ScoreFilePath;

// Ranked places 1 to 25 of the last DrawScoreTable call (index 0 unused).
constexpr int TablePlaces = 25;
extern std::array<const Scores*, TablePlaces + 1> TableSlots;
extern const Scores* TableBest;     // place 1 of the last local-key call
extern const Scores* PickedRecord;  // whose details are shown
extern int TableScroll;             // history offset, 0 to 1000 in steps of 8
// Badges the game awards, drawn in the details box (badge n is frame n-1
// of the badge strip; frame 15 is the unearned one).
extern int BadgeCount;

void ResetScoreState();

}  // namespace wf
