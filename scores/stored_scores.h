// The local score file "nuscores.dat": one scrambled login line, then one
// scrambled line per record, newest first. Loaded once with the shared
// assets, saved whole and atomically after each finished game and at exit.
#pragma once

#include <string>

#include "scores/score_state.h"

namespace wf {

extern const char* const ScoreFileName;    // "nuscores.dat"
extern const char* const ScoreSeparator;   // 13 bytes; its "§" is the byte 0xA7
// A file larger than this has only its first part read; a line longer than
// the line limit is skipped unread. Both lie far beyond real files (a record's
// line is some 300 to 900 bytes).
constexpr size_t ScoreFileLimit = size_t(8) << 20;
constexpr size_t ScoreLineLimit = size_t(64) << 10;

// The plain score line of a record: eight fields joined by "|", the
// separator, the 30 statistics joined by "|". A "|" in the name becomes "/"
// so that it cannot shift the fields after it.
std::string ScoreLine(const Scores& record);
// A plain score line back into a record: false (and `out` untouched) unless
// it holds the eight fields, the separator and 30 statistics.
bool ParseScoreLine(const std::string& line, Scores& out);

// The whole file's bytes for the current login and list (records with a
// negative GameMode are left out), and the reading of such bytes into the
// login, ScoreList (replaced) and PlayerName. Lines that fail are skipped.
std::string ScoreFileText();
void ReadScoreFileText(const std::string& bytes);

// Remembers `path` as ScoreFilePath and reads it; a missing file leaves the
// list and the login as they are.
void LoadScores(const std::string& path);
// Writes ScoreFilePath through a temporary and a rename, so the old file
// stays whole until the new one is; a failure keeps it and logs one line.
bool SaveScores();
// A finished game: `game` carries Score, Badges, Best, Level, GameMode,
// GameFlags and Quit; the record gets the current time and PlayerName, joins
// ScoreList newest first and the file is saved at once.
const Scores& RecordScore(const Scores& game);

}  // namespace wf
