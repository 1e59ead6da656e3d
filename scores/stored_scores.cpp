/*
 * Converts records to and from plain score lines of "|"-separated fields, and reads and writes the
 * score file made of them. The file holds a login line scrambled with LoginKey, then one line per
 * record scrambled with the default key, each ending in CR LF. LoadScores records the path and
 * hands the file's bytes to ReadScoreFileText, which replaces ScoreList. RecordScore adds a
 * finished game and calls SaveScores, which writes the output of ScoreFileText. Reading clears
 * PickedRecord, TableBest and TableSlots along with the list they point into.
 */
#include "scores/stored_scores.h"

#include <cstdlib>
#include <vector>

#include "core/log.h"
#include "core/text.h"
#include "platform/platform.h"
#include "scores/date_time.h"
#include "scores/scramble.h"

namespace wf {

const char* const ScoreFileName = "nuscores.dat";
const char* const ScoreSeparator = "!}&=\xA7^K58qM3$";

namespace {

// Every delimiter starts a new part, so "a||b" gives "a", "" and "b", and an empty text gives one
// empty part.
std::vector<std::string> SplitAt(const std::string& text, char delimiter) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(delimiter, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The sign is dropped, so a field of -5 reads as 5.
int32_t NonNegative(const std::string& text) { return AbsInt(ReadNumber32(text)); }

// std::list::sort relinks nodes, so pointers into the list stay valid through it.
void SortNewestFirst(ScoreRecords& list) {
    // Stable: records of the same second keep the order they came in.
    list.sort([](const Scores& a, const Scores& b) { return Compare(a, b) < 0; });
}

}  // namespace

std::string ScoreLine(const Scores& r) {
    std::string name = r.Name;
    for (char& c : name)
        if (c == '|') c = '/';
    std::string line = std::to_string(r.Score) + "|" + name + "|" + std::to_string(r.Badges) + "|" +
                       std::to_string(r.Timestamp) + "|" + std::to_string(r.Level) + "|" + std::to_string(r.GameMode) +
                       "|" + std::to_string(r.GameFlags) + "|" + std::to_string(r.Quit) + ScoreSeparator;
    for (int i = 1; i <= 30; ++i) {
        line += std::to_string(r.Best[size_t(i)]);
        if (i < 30) line += "|";
    }
    return line;
}

bool ParseScoreLine(const std::string& line, Scores& out) {
    const size_t sep = line.find(ScoreSeparator);
    if (sep == std::string::npos) return false;
    const std::vector<std::string> main = SplitAt(line.substr(0, sep), '|');
    // The statistics start after the separator's full length; fields past the eighth and past the
    // thirtieth are ignored.
    const std::vector<std::string> stats = SplitAt(line.substr(sep + std::string(ScoreSeparator).size()), '|');
    if (main.size() < 8 || stats.size() < 30) return false;
    Scores r;
    r.Score = ReadNumber(main[0]);
    r.Name = TrimText(main[1]);
    r.Badges = NonNegative(main[2]);
    r.Timestamp = ReadNumber(main[3]);
    r.Level = NonNegative(main[4]);
    r.GameMode = NonNegative(main[5]);
    r.GameFlags = NonNegative(main[6]);
    r.Quit = NonNegative(main[7]);
    for (size_t i = 1; i <= 30; ++i) r.Best[i] = NonNegative(stats[i - 1]);
    out = std::move(r);
    return true;
}

std::string ScoreFileText() {
    // Sorting here reorders ScoreList itself, not a copy.
    SortNewestFirst(ScoreList);
    std::string text = Scramble(OnlineUser + "|" + OnlinePassword, LoginKey) + "\r\n";
    // Records with a negative GameMode stay in memory but are not written.
    for (const Scores& r : ScoreList)
        if (r.GameMode >= 0) text += Scramble(ScoreLine(r), "") + "\r\n";
    return text;
}

void ReadScoreFileText(const std::string& bytes) {
    size_t start = 0;
    bool first = true;
    bool firstRecord = true;
    ScoreList.clear();
    // Cleared along with the list because they point into it.
    PickedRecord = nullptr;
    TableBest = nullptr;
    TableSlots.fill(nullptr);
    // The first pass runs even on empty bytes, so an empty file still sets a login.
    while (start < bytes.size() || first) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        size_t length = end - start;
        // A line ending in CR LF loses both characters; a line ending in LF alone works too.
        if (length > 0 && bytes[end - 1] == '\r') --length;
        const bool tooLong = length > ScoreLineLimit;
        const std::string line = tooLong ? std::string() : bytes.substr(start, length);
        // After the last line, end equals the size, so start passes it and the loop ends.
        start = end + 1;
        if (first) {
            first = false;
            const std::string login = Unscramble(line, LoginKey);
            OnlineUser = Field(login, "|", 1, 0);
            // Field gives a text without "|" whole as its second field too,
            // which would make "XXX" (or a bare user name) the password.
            OnlinePassword = login.find('|') == std::string::npos ? "-+-" : Field(login, "|", 2, 0);
            continue;
        }
        // Too short to be scrambled (a blank line) or too long to be ours.
        if (tooLong || line.size() <= 2) continue;
        Scores record;
        if (!ParseScoreLine(Unscramble(line, ""), record)) continue;
        // PlayerName comes from the first readable record in file order, which is the newest one
        // in a file that ScoreFileText wrote.
        if (firstRecord) PlayerName = record.Name;
        firstRecord = false;
        ScoreList.push_back(std::move(record));
    }
    SortNewestFirst(ScoreList);
}

void LoadScores(const std::string& path) {
    ScoreFilePath = path;
    // A missing file is not an error: the path is kept, so the first save creates the file.
    if (!plat::Exists(path)) return;
    std::string bytes, why;
    bool cut = false;
    if (!plat::ReadFileHead(path, bytes, ScoreFileLimit, &cut, &why)) {
        WriteLog("\t" + std::string(ScoreFileName) + " could not be read: " + why);
        return;
    }
    if (cut)
        WriteLog("\t" + std::string(ScoreFileName) + " is larger than " + std::to_string(ScoreFileLimit) +
                 " bytes: only its beginning was read");
    ReadScoreFileText(bytes);
}

bool SaveScores() {
    if (ScoreFilePath.empty()) return false;
    std::string why;
    if (plat::WriteFileAtomic(ScoreFilePath, ScoreFileText(), &why)) return true;
    WriteLog("\tScores not saved to " + ScoreFilePath + ": " + why);
    return false;
}

const Scores& RecordScore(const Scores& game) {
    Scores record = game;
    // The time and the name are set here, overriding whatever game carries.
    record.Timestamp = MakeTimestamp("");
    record.Name = PlayerName;
    record.Best[0] = 0;
    ScoreList.push_front(std::move(record));
    // The reference is taken before sorting; list sort relinks nodes rather than moving records,
    // so the reference still names the new record afterwards.
    const Scores& added = ScoreList.front();
    SortNewestFirst(ScoreList);
    // Saved now, not only at exit: a crash or power cut later in the session
    // keeps this game.
    SaveScores();
    return added;
}

}  // namespace wf
