// The server's pure parts: reading a request head, routing its target,
// taking the login and score payloads apart, and the bounded caches.
#include <gtest/gtest.h>

#include "server/passwords.h"
#include "server/request.h"
#include "server/server.h"
#include "tests/server/harness.h"

namespace {

using namespace zs;
using zs_test::GameKey;

// Each case pairs raw bytes with the state ParseRequestHead must return. Incomplete means more
// bytes could still finish the head; Bad means they never can, so the connection can be refused at
// once.
TEST(RequestHead, ReadsTheGameBytesAndOtherLineEnds) {
    struct Case {
        const char* name;
        std::string bytes;
        HeadState state;
        std::string target;
    };
    // The game's own request for a table; the expected targets show that its request line carries
    // a doubled leading slash.
    const std::string game = zs_test::GameRequestBytes("/enscore/tables/262/0.txt");
    // Cutting the game bytes by two still leaves a Complete head, so the game sends a CR LF after
    // the head has already ended. The oversize case is Bad rather than Incomplete because
    // MaxRequestBytes plus the "GET /" prefix is already past the limit with no blank line in
    // sight.
    const Case cases[] = {
        {"game bytes", game, HeadState::Complete, "//enscore/tables/262/0.txt"},
        {"game bytes without the stray CR LF yet", game.substr(0, game.size() - 2), HeadState::Complete,
         "//enscore/tables/262/0.txt"},
        {"CR LF ends", "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", HeadState::Complete, "/healthz"},
        {"no headers", "GET /healthz HTTP/1.0\n\n", HeadState::Complete, "/healthz"},
        {"head not finished", "GET /healthz HTTP/1.0\nHost: x\n", HeadState::Incomplete, ""},
        {"request line not finished", "GET /enscore/log", HeadState::Incomplete, ""},
        {"POST", "POST /enscore/login.php HTTP/1.0\n\n", HeadState::Bad, ""},
        {"not HTTP at all", "\x16\x03\x01\x02\x00", HeadState::Bad, ""},
        {"HTTP/2 version", "GET / HTTP/2.0\n\n", HeadState::Bad, ""},
        {"relative target", "GET enscore HTTP/1.0\n\n", HeadState::Bad, ""},
        {"space inside target", "GET /a b HTTP/1.0\n\n", HeadState::Bad, ""},
        {"control byte in a header", std::string("GET / HTTP/1.0\nX: \x01\n\n"), HeadState::Bad, ""},
        {"oversize without an end", "GET /" + std::string(MaxRequestBytes, 'A'), HeadState::Bad, ""},
    };
    for (const Case& c : cases) {
        RequestHead head;
        EXPECT_EQ(ParseRequestHead(c.bytes, head), c.state) << c.name;
        // The target is compared only for Complete heads; for other states the test makes no claim
        // about what the head holds.
        if (c.state == HeadState::Complete) {
            EXPECT_EQ(head.target, c.target) << c.name;
        }
    }
}

TEST(RequestHead, RefusesTooManyHeaderLinesAndTakesTheProxyAddress) {
    std::string many = "GET / HTTP/1.0\n";
    // The loop runs from 0 through MaxHeaderLines inclusive, so it adds MaxHeaderLines + 1 header
    // lines, one past the limit.
    for (size_t i = 0; i <= MaxHeaderLines; ++i) many += "X-A: b\n";
    RequestHead head;
    EXPECT_EQ(ParseRequestHead(many + "\n", head), HeadState::Bad);

    RequestHead proxied;
    // The header name is matched without regard to case, as "x-REAL-ip" still fills realAddress.
    // The service tests show the server uses it only when started with --behind-proxy.
    ASSERT_EQ(ParseRequestHead("GET / HTTP/1.0\r\nx-REAL-ip: 203.0.113.7\r\n\r\n", proxied), HeadState::Complete);
    EXPECT_EQ(proxied.realAddress, "203.0.113.7");
}

// RouteTarget fills week, input and table; table stays -1 for every route other than Table. Login
// and submit each accept only their own key spelling (lower-case for login.php, capitalised for
// scores.php), each key exactly once and no other key. A table number must be plain digits that
// fit, with no query. One or two leading slashes are accepted, three are not.
TEST(RouteTarget, NamesTheThreeRequestsAndRefusesTheRest) {
    struct Case {
        std::string target;
        Route route;
        std::string week;
        std::string input;
        int64_t table;
    };
    const Case cases[] = {
        {"//enscore/login.php?week=262&input=ABCD", Route::Login, "262", "ABCD", -1},
        {"/enscore/login.php?week=262&input=ABCD", Route::Login, "262", "ABCD", -1},
        {"//enscore/scores.php?Week=262&Input=00FF", Route::Submit, "262", "00FF", -1},
        {"//enscore/tables/262/2001.txt", Route::Table, "262", "", 2001},
        {"//enscore/tables/263/0.txt", Route::Table, "263", "", 0},
        {"/healthz", Route::Health, "", "", -1},
        // Each script's own spelling of its keys, each key once.
        {"//enscore/login.php?Week=262&Input=ABCD", Route::Unknown, "", "", -1},
        {"//enscore/scores.php?week=262&input=ABCD", Route::Unknown, "", "", -1},
        {"//enscore/login.php?week=262", Route::Unknown, "", "", -1},
        {"//enscore/login.php?week=262&input=A&input=B", Route::Unknown, "", "", -1},
        {"//enscore/login.php?week=262&input=A&x=1", Route::Unknown, "", "", -1},
        {"//enscore/tables/262/-1.txt", Route::Unknown, "", "", -1},
        {"//enscore/tables/262/12a.txt", Route::Unknown, "", "", -1},
        {"//enscore/tables/262/.txt", Route::Unknown, "", "", -1},
        {"//enscore/tables/262/99999999999999999999.txt", Route::Unknown, "", "", -1},
        {"///enscore/tables/262/0.txt", Route::Unknown, "", "", -1},
        {"//enscore/tables/262/0.txt?x=1", Route::Unknown, "", "", -1},
    };
    for (const Case& c : cases) {
        const RequestTarget t = RouteTarget(c.target);
        EXPECT_EQ(t.route, c.route) << c.target;
        // Refused targets are only checked for their route; their other fields are left unchecked.
        if (c.route == Route::Unknown) continue;
        EXPECT_EQ(t.week, c.week) << c.target;
        EXPECT_EQ(t.input, c.input) << c.target;
        EXPECT_EQ(t.table, c.table) << c.target;
    }
}

// DecodeLogin returns an empty string on success and a reason otherwise. A password holding a bar
// and a space comes back whole.
TEST(DecodeLogin, TakesBackWhatTheGameScrambled) {
    const std::string key = GameKey();
    Login login;
    ASSERT_EQ(DecodeLogin(zs_test::LoginPayload("Quill_an", "pass|word x", key), key, login), "");
    EXPECT_EQ(login.user, "Quill_an");
    EXPECT_EQ(login.password, "pass|word x");
}

// Names as the game types them: Latin-1 letters register like ASCII ones;
// control codes, C0 or C1, are not names.
TEST(DecodeLogin, TakesLatin1NamesAndRefusesControlCodes) {
    // 0xA0 is taken as a letter, while 0x7F (DEL), 0x85 and 0x9F (both in the C1 range) and a tab
    // are refused as control codes.
    const std::string key = GameKey();
    const struct {
        std::string user;
        bool taken;
    } cases[] = {
        {"Jos\xE9", true},
        {"\xC5sa \xD8rsted", true},
        {"\xA0nbsp", true},
        {"ab\x7F""cd", false},
        {"ab\x85""cd", false},
        {"ab\x9F""cd", false},
        {"ab\tcd", false},
    };
    for (const auto& c : cases) {
        Login login;
        const std::string why = DecodeLogin(zs_test::LoginPayload(c.user, "secret", key), key, login);
        // An empty reason must go together with the name being taken, so a refusal always carries
        // an explanation.
        EXPECT_EQ(why.empty(), c.taken) << c.user << ": " << why;
        if (c.taken) {
            EXPECT_EQ(login.user, c.user);
        }
    }
}

TEST(DecodeLogin, RefusesDamagedOrForeignPayloads) {
    const std::string key = GameKey();
    const std::string good = zs_test::LoginPayload("player1", "secret", key);
    std::string flipped = good;
    // Swapping a '0' and a '1' keeps the text valid upper-case hex of the same length, so the
    // refusal has to come from checking the unscrambled content, not the hex shape.
    flipped[10] = flipped[10] == '0' ? '1' : '0';
    std::string lower = good;
    // Only the letters A to F change, so this case proves that lower-case hex digits are refused.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The inner login of another user cannot be borrowed.
    const std::string borrowed =
        wf::Scramble("player1|" + wf::Scramble("player2|secret", wf::LoginKey), key);
    const struct {
        const char* name;
        std::string hex;
    } cases[] = {
        {"one digit changed", flipped},
        {"lower-case digits", lower},
        {"odd length", good.substr(1)},
        {"too long", std::string(MaxLoginHex + 2, 'A')},
        {"too short", "00"},
        {"week 263 key", zs_test::LoginPayload("player1", "secret", GameKey(263))},
        {"inner login of another user", borrowed},
        {"user of three", zs_test::LoginPayload("abc", "secret", key)},
        {"user of 200", zs_test::LoginPayload(std::string(200, 'u'), "secret", key)},
        {"SQL in the user", zs_test::LoginPayload("x'); DROP TABLE users;--", "secret", key)},
        {"password of three", zs_test::LoginPayload("player1", "abc", key)},
        {"no separator", wf::Scramble("player1", key)},
    };
    for (const auto& c : cases) {
        Login login;
        EXPECT_NE(DecodeLogin(c.hex, key, login), "") << c.name;
        // On any refusal login.user is left empty, so a caller cannot act on a half-decoded name.
        EXPECT_TRUE(login.user.empty()) << c.name;
    }
}

TEST(DecodeSubmission, TakesTheRecordAndItsTable) {
    const std::string key = GameKey();
    wf::Scores r = zs_test::MakeRecord(123456, "Ann Lee", 2, 3, 4);
    r.Quit = 1;
    r.Best[30] = -7;
    Submission s;
    ASSERT_EQ(DecodeSubmission(zs_test::ScorePayload("player1", "secret", r, key), key, s), "");
    EXPECT_EQ(s.login.user, "player1");
    EXPECT_EQ(s.login.password, "secret");
    // The table number is built from the record's mode, level and flags as mode + level * 100 +
    // flags * 1000. For MakeRecord(..., 2, 3, 4) that gives 2 + 300 + 4000 = 4302.
    EXPECT_EQ(s.table, 2 + 3 * 100 + 4 * 1000);
    EXPECT_EQ(s.record.Score, 123456);
    EXPECT_EQ(s.record.Name, "Ann Lee");
    EXPECT_EQ(s.record.Timestamp, r.Timestamp);
    EXPECT_EQ(s.record.Quit, 1);
    EXPECT_EQ(s.record.Best, r.Best);
    // TableLine writes the score, the name, a constant field and the timestamp, then level 3, mode
    // 2, flags 4 and quit 1, in that order.
    EXPECT_EQ(TableLine(s.record), "123456|Ann Lee|5|" + std::to_string(r.Timestamp) + "|3|2|4|1");
}

// The game sets no length on the name typed after a game: a longer one than
// the server keeps is stored cut, a separator or control character within
// the kept part still refuses it.
TEST(DecodeSubmission, KeepsALongNameCut) {
    // Names are cut to 32 bytes. "Wolfgang Wilhelmsson-Wood of the" is exactly the first 32
    // characters of the long name. The last case puts a control byte at index 31, inside the kept
    // part, so it is refused rather than cut away.
    const std::string key = GameKey();
    const struct {
        std::string name;
        std::string kept;  // "" : refused
    } cases[] = {
        {std::string(32, 'n'), std::string(32, 'n')},
        {std::string(33, 'n'), std::string(32, 'n')},
        {"Wolfgang Wilhelmsson-Wood of the Lower Factory", "Wolfgang Wilhelmsson-Wood of the"},
        {std::string(200, 'n'), std::string(32, 'n')},
        {std::string(31, 'n') + "\x01", ""},
    };
    for (const auto& c : cases) {
        Submission s;
        const std::string why = DecodeSubmission(
            zs_test::ScorePayload("player1", "secret", zs_test::MakeRecord(10, c.name), key), key, s);
        if (c.kept.empty()) {
            EXPECT_NE(why, "") << c.name;
        } else {
            EXPECT_EQ(why, "") << c.name;
            EXPECT_EQ(s.record.Name, c.kept);
        }
    }
}

TEST(DecodeSubmission, RefusesFieldsOutOfShapeOrRange) {
    const std::string key = GameKey();
    // The payload is built by hand here so each case can change one field: the outer user, the
    // inner login scrambled with LoginKey, eight fields, the separator set between bars, and
    // thirty statistics.
    const std::string login = "player1|" + wf::Scramble("player1|secret", wf::LoginKey);
    const std::string sep = std::string("|") + wf::ScoreSeparator + "|";
    std::string stats;
    // Builds the statistics "1|2|...|30".
    for (int i = 1; i <= 30; ++i) stats += (i > 1 ? "|" : "") + std::to_string(i);
    auto payload = [&](const std::string& fields, const std::string& statistics) {
        return wf::Scramble(login + "|" + fields + sep + statistics, key);
    };
    const std::string fine = "10|Ann|0|1000|0|0|0|0";
    Submission ok;
    // The unchanged payload must decode, so any refusal below comes from that case's single
    // change.
    ASSERT_EQ(DecodeSubmission(payload(fine, stats), key, ok), "");
    const struct {
        const char* name;
        std::string fields;
        std::string statistics;
    } cases[] = {
        {"seven fields", "10|Ann|0|1000|0|0|0", stats},
        {"29 statistics", fine, stats.substr(0, stats.rfind('|'))},
        {"negative score", "-10|Ann|0|1000|0|0|0|0", stats},
        {"score past twelve digits", "1000000000000|Ann|0|1000|0|0|0|0", stats},
        {"difficulty 3", "10|Ann|0|1000|0|3|0|0", stats},
        {"quit 2", "10|Ann|0|1000|0|0|0|2", stats},
        {"text for a number", "ten|Ann|0|1000|0|0|0|0", stats},
        {"plus sign", "+10|Ann|0|1000|0|0|0|0", stats},
        {"LF in the name", "10|A\nB|0|1000|0|0|0|0", stats},
        {"statistic past 32 bits", fine, "4294967296" + stats.substr(1)},
        {"empty statistic", fine, "|" + stats.substr(2)},
    };
    for (const auto& c : cases) {
        Submission s;
        EXPECT_NE(DecodeSubmission(payload(c.fields, c.statistics), key, s), "") << c.name;
    }
    Submission s;
    // The same fields and statistics joined by a bare bar, with the separator missing, must be
    // refused.
    EXPECT_NE(DecodeSubmission(wf::Scramble(login + "|" + fine + "|" + stats, key), key, s), "") << "no separator";
    // A payload scrambled with the week 262 key must not decode with week 263's key.
    EXPECT_NE(DecodeSubmission(payload(fine, stats), GameKey(263), s), "") << "other week's key";
}

TEST(CleanMotd, KeepsNonEmptyTrimmedLinesWithoutBars) {
    // Lines are trimmed and emptied lines dropped, and bars are removed, since a bar separates
    // fields in the login answer that carries the message.
    EXPECT_EQ(CleanMotd("  Hello  \r\n\r\n\tNews|flash\n   \nBye"), "Hello\nNewsflash\nBye");
    std::string many;
    for (int i = 1; i <= 25; ++i) many += "line " + std::to_string(i) + "\n";
    const std::string cleaned = CleanMotd(many);
    EXPECT_EQ(std::count(cleaned.begin(), cleaned.end(), '\n'), 18);  // 19 lines
    EXPECT_EQ(cleaned.substr(cleaned.rfind('\n') + 1), "line 19");
    EXPECT_EQ(CleanMotd(std::string(100, 'x')).size(), 60u);
    EXPECT_EQ(CleanMotd("\n \n"), "");
}

TEST(Passwords, HashIsArgon2idAndVerifiesOnlyItsPassword) {
    // A low cost keeps hashing fast in the test. The check at 368 relies on a fresh salt for each
    // hash, so two hashes of one password differ.
    const Argon2Cost cheap{1, 64};
    const std::string hash = HashPassword("secret", cheap);
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(hash.find("secret"), std::string::npos);
    EXPECT_NE(HashPassword("secret", cheap), hash) << "salted";
    EXPECT_TRUE(VerifyPassword(hash, "secret"));
    EXPECT_FALSE(VerifyPassword(hash, "secreT"));
    // A stored value that is not an Argon2 hash never verifies, even against its own text.
    EXPECT_FALSE(VerifyPassword("plain text", "plain text"));
}

TEST(VerifiedCache, BoundedExpiringAndKeyedByBothNameAndPassword) {
    using C = VerifiedCache::Clock;
    // The clock values are passed in explicitly, so expiry and eviction are tested without
    // waiting. The cache holds 3 entries, each living 10 s.
    const C::time_point t0{};
    VerifiedCache cache(3, std::chrono::seconds(10));
    cache.Add("ann", "pw1", t0);
    EXPECT_TRUE(cache.Contains("ann", "pw1", t0));
    EXPECT_FALSE(cache.Contains("ann", "pw2", t0));
    EXPECT_FALSE(cache.Contains("bob", "pw1", t0));
    // An entry is already gone at exactly its 10 s lifetime.
    EXPECT_FALSE(cache.Contains("ann", "pw1", t0 + std::chrono::seconds(10))) << "expired";
    // Adding four entries to a cache of three evicts the oldest, "a".
    for (const char* user : {"a", "b", "c", "d"}) cache.Add(user, "pw", t0);
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_FALSE(cache.Contains("a", "pw", t0)) << "the oldest made room";
    EXPECT_TRUE(cache.Contains("d", "pw", t0));
}

TEST(FailureLimiter, BlocksAfterTheLimitUntilTheWindowEnds) {
    using C = FailureLimiter::Clock;
    const C::time_point t0{};
    FailureLimiter limiter(3, std::chrono::seconds(60), 2);
    for (int i = 0; i < 3; ++i) {
        // The address is not blocked before each of its first three failures; the block starts
        // only once the third is recorded.
        EXPECT_FALSE(limiter.Blocked("10.0.0.1", t0)) << i;
        limiter.Failed("10.0.0.1", t0);
    }
    EXPECT_TRUE(limiter.Blocked("10.0.0.1", t0 + std::chrono::seconds(59)));
    EXPECT_FALSE(limiter.Blocked("10.0.0.2", t0));
    // The window ends at exactly 60 s, so the address is free again then. Other addresses were
    // never affected.
    EXPECT_FALSE(limiter.Blocked("10.0.0.1", t0 + std::chrono::seconds(60)));
    // Full of live windows: it starts afresh instead of growing.
    limiter.Failed("a", t0);
    limiter.Failed("b", t0);
    limiter.Failed("c", t0);
    EXPECT_FALSE(limiter.Blocked("a", t0));
}

}  // namespace
