/*
 * Turns the Online tab's requests into score-server traffic: each request builds a path carrying
 * OnlineWeek, opens its own Thttp connection and keeps only the answer body. Login answers set the
 * tab globals and the message of the day, and table answers become Scores records in OnlineList.
 * RunOnlineWork is the only driver: it runs a pending login, then advances RefreshStep, which
 * moves 1 → 2 → 3 → 0 over successive frames. The other files share all state through the globals
 * defined here.
 */
#include "scores/online_service.h"

#include <algorithm>

#include "core/log.h"
#include "core/text.h"
#include "platform/platform.h"
#include "render/services.h"
#include "scores/date_time.h"
#include "scores/http_client.h"
#include "scores/scramble.h"
#include "scores/stored_scores.h"

namespace wf {

std::string ScoreServer;
int OnlineWeek = 0;
EffectPlayer OnlineEffect = nullptr;
ContactingFrame OnlineContacting = nullptr;

// Slot 0 stays empty: TakeMotd fills slots 1 to MotdCount.
std::array<std::string, MotdSlots + 1> MotdLines;
int MotdCount = 0;
int OnlineLoggedIn = 0;
int OnlineLoginFailed = 0;
int OnlineField = 0;
int RefreshStep = 0;
int OnlineSubmitted = 0;
int OnlineLoginPending = 0;

void ResetOnlineState() {
    MotdLines.fill(std::string());
    MotdCount = 0;
    OnlineLoggedIn = 0;
    OnlineLoginFailed = 0;
    OnlineField = 0;
    RefreshStep = 0;
    OnlineSubmitted = 0;
    OnlineLoginPending = 0;
}

namespace {

// Each record takes two body lines (main fields, then statistics), so a table body is read as at
// most 60 lines.
constexpr int kTableEntries = 30;

void Effect(int index, float rate) {
    if (OnlineEffect) OnlineEffect(index, rate);
}

// The wait hook keeps the window answering while a request blocks; a close
// request seen there becomes a termination, which ends the request at once
// and reaches EndFrame afterwards like a SIGTERM would.
void PumpWhileWaiting() { PumpInput(); }

// Polled by Thttp between reads; a window close counts as a termination, so the blocked request
// ends with the empty answer.
bool StopWaiting() {
    if (CloseRequested()) plat::RequestTermination();
    return plat::TerminationRequested();
}

// An unparsable ScoreServer gives the empty body without a contacting frame or a connection. The
// wait hook is set only for this request and removed afterwards. A termination already requested
// skips Open, so no connect is attempted.
std::string Request(const std::string& path) {
    std::string host;
    int port = 80;
    if (!ParseScoreServer(ScoreServer, host, port)) return {};
    if (OnlineContacting) OnlineContacting();
    plat::SetTcpWaitHook(&PumpWhileWaiting);
    Thttp http;
    http.port = port;
    http.stopWaiting = &StopWaiting;
    std::string answer;
    if (!plat::TerminationRequested() && http.Open(host, 0)) answer = http.Get(path);
    http.Close();
    plat::SetTcpWaitHook(nullptr);
    return AnswerBody(answer);
}

// Four characters is the least either field may have; LoginFailureText uses the same limit.
bool LoginTooShort() { return OnlineUser.size() < 4 || OnlinePassword.size() < 4; }

// Splits at LF into at most `most` lines; a trailing LF yields a final empty line, e.g. "a\nb\n"
// gives "a", "b", "". An empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& text, size_t most) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < most && start <= text.size()) {
        size_t lf = text.find('\n', start);
        if (lf == std::string::npos) lf = text.size();
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

// Records keep GameMode as the NOT of the difficulty (TableEntries stores it so), hence the ~.
bool InShownTable(const Scores& r, int difficulty, int level, int flags) {
    return r.GameMode == ~difficulty && r.Level == level && r.GameFlags == flags;
}

// OnlineSubmitted is set even when the server cannot be reached, so one refresh step submits at
// most once.
void Submit() {
    if (!TableBest) return;
    CleanOnlineLogin();
    DebugLine("-->" + SubmitScore(ScorePayload(*TableBest)));
    OnlineSubmitted = 1;
}

}  // namespace

// The text is split only when it holds exactly one colon; with two or more, the whole text is the
// host and the port stays 80. E.g. "scores:8080" gives host "scores" and port 8080, while
// "scores:" and "scores:8a" give false. Five digits at most keeps stoi in range, and 99999 is then
// refused by the range check.
bool ParseScoreServer(const std::string& server, std::string& host, int& port) {
    const size_t colon = server.rfind(':');
    host = server;
    port = 80;
    if (colon != std::string::npos && server.find(':') == colon) {
        const std::string digits = server.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stoi(digits);
        host = server.substr(0, colon);
    }
    return !host.empty() && port >= 1 && port <= 65535;
}

// The -1 leaves the array's terminating NUL out of the search, so NUL bytes in the text stay as
// they are.
std::string CleanLoginText(const std::string& text) {
    static constexpr char kUnsafe[] = "*\"'-+&?{}[]~#\\/:;";
    std::string out = text;
    for (char& c : out)
        if (std::find(kUnsafe, kUnsafe + sizeof kUnsafe - 1, c) != kUnsafe + sizeof kUnsafe - 1) c = '_';
    return out;
}

void CleanOnlineLogin() {
    OnlineUser = CleanLoginText(OnlineUser);
    OnlinePassword = CleanLoginText(OnlinePassword);
}

// Each "\n\n" toggles copying, and both LFs are consumed. E.g. "HTTP\nX\n\nbody\n\ntail" gives
// "body"; an answer with no blank line gives the empty body.
std::string AnswerBody(const std::string& answer) {
    std::string body;
    bool on = false;
    for (size_t i = 0; i < answer.size(); ++i) {
        if (answer[i] == '\n' && i + 1 < answer.size() && answer[i + 1] == '\n') {
            on = !on;
            ++i;
        } else if (on) {
            body += answer[i];
        }
    }
    return body;
}

bool IsErrorPage(const std::string& body) { return UpperText(body).find("<HEAD>") != std::string::npos; }

std::vector<Scores> TableEntries(const std::string& body) {
    std::vector<Scores> out;
    if (IsErrorPage(body)) return out;
    const std::vector<std::string> lines = SplitLines(body, 2 * kTableEntries);
    auto line = [&](size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
    for (size_t k = 1; k <= kTableEntries; ++k) {
        const std::string main = line(2 * k - 1);
        if (main.find('|') == std::string::npos) continue;
        const std::string stats = line(2 * k);
        auto field = [&](int n) { return Field(main, "|", n, 0); };
        Scores r;
        r.Score = ReadNumber(field(1));
        r.Name = TrimText(field(2));
        r.Badges = AbsInt(ReadNumber32(field(3)));
        r.Timestamp = ReadNumber(field(4));
        r.Level = AbsInt(ReadNumber32(field(5)));
        r.GameMode = ~AbsInt(ReadNumber32(field(6)));
        r.GameFlags = AbsInt(ReadNumber32(field(7)));
        r.Quit = AbsInt(ReadNumber32(field(8)));
        for (int i = 1; i <= 30; ++i) r.Best[size_t(i)] = AbsInt(ReadNumber32(Field(stats, "|", i, 0)));
        out.push_back(std::move(r));
    }
    return out;
}

// rfind at position 0 tests for a prefix only.
bool LoginAccepted(const std::string& body) {
    return body.rfind("Password Correct", 0) == 0 || body.rfind("Welcome!", 0) == 0;
}

// The message is the text between the first and second "|"; with no "|" there is no message. Lines
// fill slots from 1 and stop at the first blank (after trimming) line or at 19.
void TakeMotd(const std::string& body) {
    MotdLines.fill(std::string());
    MotdCount = 0;
    const size_t first = body.find('|');
    std::string message;
    if (first != std::string::npos) {
        const size_t second = body.find('|', first + 1);
        message = body.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
    DebugLine("MOTD" + message);
    for (const std::string& raw : SplitLines(message, MotdSlots)) {
        std::string text = TrimText(raw);
        if (text.empty()) break;
        MotdLines[size_t(++MotdCount)] = std::move(text);
    }
}

// Computed in 64 bits, e.g. difficulty 2, level 5, flags 1 gives "1502".
std::string TableName(int difficulty, int level, int flags) {
    return std::to_string(int64_t(difficulty) + int64_t(level) * 100 + int64_t(flags) * 1000);
}

std::string LoginPayload() {
    return Scramble(OnlineUser + "|" + Scramble(OnlineUser + "|" + OnlinePassword, LoginKey), "");
}

// The separator becomes "|separator|", so the statistics reach the server as "|"-split fields
// after the record's own fields.
std::string ScorePayload(const Scores& record) {
    std::string line = ScoreLine(record);
    // The statistics hold only digits and "|", so the last separator is the one.
    const std::string separator = ScoreSeparator;
    const size_t at = line.rfind(separator);
    if (at != std::string::npos) line.replace(at, separator.size(), "|" + separator + "|");
    return Scramble(OnlineUser + "|" + Scramble(OnlineUser + "|" + OnlinePassword, LoginKey) + "|" + line, "");
}

// A short login is refused locally with the same text the server gives for a bad password.
std::string LoginRequest(const std::string& payload) {
    if (LoginTooShort()) return "WRONG PASSWORD";
    return Request("/enscore/login.php?week=" + std::to_string(OnlineWeek) + "&input=" + payload);
}

std::string SubmitScore(const std::string& payload) {
    if (LoginTooShort()) return "WRONG PASSWORD";
    return Request("/enscore/scores.php?Week=" + std::to_string(OnlineWeek) + "&Input=" + payload);
}

std::string FetchTable(const std::string& tableName) {
    return Request("/enscore/tables/" + std::to_string(OnlineWeek) + "/" + tableName + ".txt");
}

// A refused login leaves OnlineLoggedIn as it was; an accepted one also starts a refresh at step
// 1.
void OnlineLogin() {
    CleanOnlineLogin();
    const std::string body = LoginRequest(LoginPayload());
    DebugLine(body);
    if (!LoginAccepted(body)) {
        OnlineLoginFailed = 1;
        return;
    }
    TakeMotd(body);
    OnlineLoggedIn = 1;
    OnlineLoginFailed = 0;
    RefreshStep = 1;
}

// Each step runs in a different frame, except that a login in RunOnlineWork runs step 1 in the
// same call. Step 2 is the only one that makes a request.
void RefreshOnline(int difficulty, int level, int flags) {
    if (RefreshStep == 1) {
        for (auto it = OnlineList.begin(); it != OnlineList.end();) {
            if (!InShownTable(*it, difficulty, level, flags)) {
                ++it;
                continue;
            }
            // Nothing may keep pointing at a record that goes.
            if (PickedRecord == &*it) PickedRecord = nullptr;
            for (const Scores*& slot : TableSlots)
                if (slot == &*it) slot = nullptr;
            it = OnlineList.erase(it);
        }
        RefreshStep = 2;
    } else if (RefreshStep == 2) {
        Effect(99, 0.5f);
        CleanOnlineLogin();
        const std::string name = TableName(difficulty, level, flags);
        const std::string body = FetchTable(name);
        // Reset here so that Submit runs at most once during this fetch.
        OnlineSubmitted = 0;
        if (IsErrorPage(body)) {
            DebugLine("<-table " + name + ": none yet");
            // An error page means the table does not exist yet, so submitting TableBest creates
            // it.
            Submit();
        } else {
            const std::vector<Scores> entries = TableEntries(body);
            // What the table now lists, for a developer (and a whole-program
            // test) to see without reading the screen.
            std::string listed;
            for (const Scores& r : entries)
                listed += (listed.empty() ? " " : "; ") + r.Name + " " + std::to_string(r.Score);
            DebugLine("<-table " + name + ":" + listed);
            for (const Scores& r : entries) {
                OnlineList.push_back(r);
                // The first listed entry whose score TableBest reaches triggers the single
                // submission.
                if (TableBest && !OnlineSubmitted && TableBest->Score >= r.Score) Submit();
            }
            // A table with fewer than 30 entries still has room, so TableBest goes in regardless
            // of its score.
            if (TableBest && !OnlineSubmitted && entries.size() < size_t(kTableEntries)) Submit();
        }
        auto newestFirst = [](const Scores& a, const Scores& b) { return Compare(a, b) < 0; };
        ScoreList.sort(newestFirst);
        OnlineList.sort(newestFirst);
        Effect(99, 1.0f);
        RefreshStep = 3;
    } else if (RefreshStep == 3) {
        // Step 3 stays until the left button is up, so a click still held cannot start a new
        // refresh.
        if (!MouseHeld(1)) {
            RefreshStep = 0;
            OnlineSubmitted = 0;
        }
    }
}

// The login runs first, so a successful one's step 1 happens in this same call.
void RunOnlineWork(int difficulty, int level, int flags) {
    if (OnlineLoginPending) {
        OnlineLoginPending = 0;
        OnlineLogin();
    }
    if (RefreshStep != 0) RefreshOnline(difficulty, level, flags);
}

// The user name is checked before the password, so two short fields report the name.
std::string LoginFailureText() {
    if (OnlineUser.size() <= 3) return "USERNAME TOO SHORT";
    if (OnlinePassword.size() <= 3) return "PASSWORD TOO SHORT";
    return "WRONG PASSWORD";
}

}  // namespace wf
