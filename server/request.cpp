#include "server/request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

#include "scores/date_time.h"
#include "scores/scramble.h"

namespace zs {

namespace {

// The separator between a score line's fields and its statistics; in the
// game's 8-bit texts the section sign is the single byte 0xA7.
const std::string kScoreSeparator = "!}&=\xA7^K58qM3$";

// The characters the game replaces by "_" in a login before sending it; a
// name that still holds one was not sent by the game.
constexpr std::string_view kCleanedCharacters = "*\"'-+&?{}[]~#\\/:;";

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool IsUpperHex(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// A payload as Scramble writes it: upper-case hexadecimal digits in pairs,
// at least one character plus both six-digit checksums.
std::string CheckHex(std::string_view hex, size_t maxDigits) {
    if (hex.size() > maxDigits) return "payload too long";
    if (hex.size() < 26 || hex.size() % 2 != 0) return "payload too short or odd";
    if (!IsUpperHex(hex)) return "payload not hexadecimal";
    return "";
}

// Optional "-" and 1 to 19 decimal digits, within [low, high]. Stricter than
// the game's own reader on purpose: what is stored is read back by every
// player's game.
bool Decimal(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') return false;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return false;
    return value >= low && value <= high;
}

}  // namespace

HeadState ParseRequestHead(std::string_view bytes, RequestHead& head) {
    const size_t limit = std::min(bytes.size(), MaxRequestBytes);
    const std::string_view seen = bytes.substr(0, limit);
    size_t lineStart = 0;
    size_t lines = 0;
    while (true) {
        const size_t lf = seen.find('\n', lineStart);
        if (lf == std::string_view::npos) {
            // A request line that cannot be ours is refused at once rather
            // than after the read time-out.
            if (lines == 0 && seen.size() >= 4 && seen.substr(0, 4) != "GET ") return HeadState::Bad;
            return bytes.size() >= MaxRequestBytes ? HeadState::Bad : HeadState::Incomplete;
        }
        std::string_view line = seen.substr(lineStart, lf - lineStart);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lines == 0) {
            const size_t sp1 = line.find(' ');
            const size_t sp2 = line.rfind(' ');
            if (sp1 == std::string_view::npos || sp2 == sp1) return HeadState::Bad;
            const std::string_view method = line.substr(0, sp1);
            const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
            const std::string_view version = line.substr(sp2 + 1);
            if (method != "GET") return HeadState::Bad;
            if (version != "HTTP/1.0" && version != "HTTP/1.1") return HeadState::Bad;
            if (target.empty() || target[0] != '/') return HeadState::Bad;
            for (char c : target)
                if (c <= ' ' || c >= 127) return HeadState::Bad;
            head.method = std::string(method);
            head.target = std::string(target);
        } else if (line.empty()) {
            head.length = lf + 1;
            return HeadState::Complete;
        } else {
            for (char c : line)
                if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 127) return HeadState::Bad;
            constexpr std::string_view kRealIp = "x-real-ip:";
            if (line.size() > kRealIp.size() && line.size() < kRealIp.size() + 64) {
                bool match = true;
                for (size_t i = 0; i < kRealIp.size() && match; ++i)
                    match = char(std::tolower(static_cast<unsigned char>(line[i]))) == kRealIp[i];
                if (match) {
                    std::string_view value = line.substr(kRealIp.size());
                    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
                    head.realAddress = std::string(value);
                }
            }
        }
        if (++lines > MaxHeaderLines) return HeadState::Bad;
        lineStart = lf + 1;
    }
}

RequestTarget RouteTarget(std::string_view target) {
    RequestTarget out;
    if (target.substr(0, 2) == "//") target.remove_prefix(2);
    else if (target.substr(0, 1) == "/") target.remove_prefix(1);
    else return out;
    const size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query = question == std::string_view::npos ? "" : target.substr(question + 1);

    if (path == "healthz" && query.empty()) {
        out.route = Route::Health;
        return out;
    }
    if (path == "enscore/login.php" || path == "enscore/scores.php") {
        // The two scripts spell their keys differently; each takes its own.
        const bool login = path == "enscore/login.php";
        const std::string_view weekKey = login ? "week" : "Week";
        const std::string_view inputKey = login ? "input" : "Input";
        bool haveWeek = false, haveInput = false;
        for (std::string_view pair : Split(query, '&')) {
            const size_t eq = pair.find('=');
            if (eq == std::string_view::npos) return out;
            const std::string_view key = pair.substr(0, eq);
            const std::string_view value = pair.substr(eq + 1);
            if (key == weekKey && !haveWeek) {
                out.week = std::string(value);
                haveWeek = true;
            } else if (key == inputKey && !haveInput) {
                out.input = std::string(value);
                haveInput = true;
            } else {
                return out;
            }
        }
        if (!haveWeek || !haveInput) return out;
        out.route = login ? Route::Login : Route::Submit;
        return out;
    }
    constexpr std::string_view kTables = "enscore/tables/";
    if (path.substr(0, kTables.size()) == kTables && query.empty()) {
        const std::string_view rest = path.substr(kTables.size());
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return out;
        const std::string_view week = rest.substr(0, slash);
        std::string_view file = rest.substr(slash + 1);
        if (file.size() < 5 || file.substr(file.size() - 4) != ".txt") return out;
        file.remove_suffix(4);
        int64_t table = 0;
        // Table names are decimal and never negative: difficulty + level *
        // 100 + flags * 1000 of the game's own numbers.
        if (file.size() > 15 || file[0] == '-' || !Decimal(file, 0, std::numeric_limits<int64_t>::max(), table))
            return out;
        out.week = std::string(week);
        out.table = table;
        out.route = Route::Table;
    }
    return out;
}

std::string CheckUserName(std::string_view user) {
    if (user.size() < MinUserName) return "user name too short";
    if (user.size() > MaxUserName) return "user name too long";
    for (char c : user) {
        // The game types Latin-1 (its fonts hold nothing else): a player
        // called José must be able to register. C1 control codes are not text.
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || (code >= 127 && code < 160)) return "user name holds a control character";
        if (c == '|' || kCleanedCharacters.find(c) != std::string_view::npos)
            return "user name holds a character the game replaces";
    }
    if (user.front() == ' ' || user.back() == ' ') return "user name begins or ends with a space";
    return "";
}

std::string CheckRecordName(std::string_view name) {
    if (name.size() > MaxRecordName) return "record name too long";
    for (char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127 || c == '|') return "record name holds a separator or control character";
    }
    return "";
}

std::string DecodeLogin(std::string_view hex, const std::string& defaultKey, Login& login) {
    if (std::string why = CheckHex(hex, MaxLoginHex); !why.empty()) return why;
    const std::string outer = wf::Unscramble(std::string(hex), defaultKey);
    if (outer == "XXX") return "outer checksum";
    // user "|" inner: the inner part is hexadecimal, so the last "|" ends the
    // user name even if a client let one through.
    const size_t bar = outer.find('|');
    if (bar == std::string::npos) return "no separator";
    const std::string user = outer.substr(0, bar);
    const std::string inner = outer.substr(bar + 1);
    if (std::string why = CheckUserName(user); !why.empty()) return why;
    if (std::string why = CheckHex(inner, MaxLoginHex); !why.empty()) return "inner " + why;
    const std::string plain = wf::Unscramble(inner, wf::LoginKey);
    if (plain == "XXX") return "inner checksum";
    // The inner login must name the same user: a payload cannot borrow
    // another user's scrambled login.
    if (plain.size() <= user.size() || plain.compare(0, user.size(), user) != 0 || plain[user.size()] != '|')
        return "inner user differs";
    std::string password = plain.substr(user.size() + 1);
    if (password.size() < MinPassword) return "password too short";
    if (password.size() > MaxPassword) return "password too long";
    for (char c : password) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) return "password holds a control character";
    }
    login.user = user;
    login.password = std::move(password);
    return "";
}

std::string DecodeSubmission(std::string_view hex, const std::string& defaultKey, Submission& submission) {
    if (std::string why = CheckHex(hex, MaxScoreHex); !why.empty()) return why;
    const std::string outer = wf::Unscramble(std::string(hex), defaultKey);
    if (outer == "XXX") return "outer checksum";
    const std::string marker = "|" + kScoreSeparator + "|";
    const size_t split = outer.find(marker);
    if (split == std::string::npos || outer.find(marker, split + 1) != std::string::npos)
        return "score separator missing or repeated";
    const std::vector<std::string_view> main = Split(std::string_view(outer).substr(0, split), '|');
    const std::vector<std::string_view> stats = Split(std::string_view(outer).substr(split + marker.size()), '|');
    // user, inner login, then the eight record fields (the name has no "|").
    if (main.size() != 10) return "wrong number of record fields";
    if (stats.size() != 30) return "wrong number of statistics";

    Login login;
    // The login part is checked exactly as a login payload's is.
    if (std::string why = CheckUserName(main[0]); !why.empty()) return why;
    if (std::string why = CheckHex(main[1], MaxLoginHex); !why.empty()) return "inner " + why;
    const std::string plain = wf::Unscramble(std::string(main[1]), wf::LoginKey);
    if (plain == "XXX") return "inner checksum";
    if (plain.size() <= main[0].size() || plain.compare(0, main[0].size(), main[0]) != 0 ||
        plain[main[0].size()] != '|')
        return "inner user differs";
    login.user = std::string(main[0]);
    login.password = plain.substr(main[0].size() + 1);
    if (login.password.size() < MinPassword || login.password.size() > MaxPassword) return "password length";

    wf::Scores r;
    int64_t v = 0;
    if (!Decimal(main[2], 0, 999'999'999'999, v)) return "score out of range";
    r.Score = v;
    // The game puts no limit on the name typed after a game, and its table
    // shows 24 characters of it: a longer one is kept cut, not refused (a
    // refusal would come back at every refresh and count as a failed login).
    const std::string_view name = main[3].substr(0, MaxRecordName);
    if (std::string why = CheckRecordName(name); !why.empty()) return why;
    r.Name = std::string(name);
    if (!Decimal(main[4], 0, 0x3FFFFFFF, v)) return "badges out of range";
    r.Badges = int32_t(v);
    // Year 9999 of the 31-day-month calendar, with room for the day's seconds.
    if (!Decimal(main[5], 0, 9999 * wf::SecondsPerYear + 13 * wf::SecondsPerMonth, v)) return "timestamp out of range";
    r.Timestamp = v;
    if (!Decimal(main[6], 0, 99'999, v)) return "level out of range";
    r.Level = int32_t(v);
    if (!Decimal(main[7], 0, 2, v)) return "difficulty out of range";
    r.GameMode = int32_t(v);
    if (!Decimal(main[8], 0, 999'999, v)) return "flags out of range";
    r.GameFlags = int32_t(v);
    if (!Decimal(main[9], 0, 1, v)) return "quit flag out of range";
    r.Quit = int32_t(v);
    for (size_t i = 0; i < 30; ++i) {
        if (!Decimal(stats[i], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v))
            return "statistic " + std::to_string(i + 1) + " out of range";
        r.Best[i + 1] = int32_t(v);
    }
    submission.login = std::move(login);
    submission.table = int64_t(r.GameMode) + int64_t(r.Level) * 100 + int64_t(r.GameFlags) * 1000;
    submission.record = std::move(r);
    return "";
}

std::string TableLine(const wf::Scores& r) {
    return std::to_string(r.Score) + "|" + r.Name + "|" + std::to_string(r.Badges) + "|" + std::to_string(r.Timestamp) +
           "|" + std::to_string(r.Level) + "|" + std::to_string(r.GameMode) + "|" + std::to_string(r.GameFlags) + "|" +
           std::to_string(r.Quit);
}

std::string StatsText(const wf::Scores& r) {
    std::string text;
    for (int i = 1; i <= 30; ++i) {
        if (i > 1) text += '|';
        text += std::to_string(r.Best[size_t(i)]);
    }
    return text;
}

}  // namespace zs
