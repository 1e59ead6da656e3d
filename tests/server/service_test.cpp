// The game's conversation with the server, over loopback with the game's
// exact bytes: registering, logging in, tables, submissions, a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "server/store.h"
#include "tests/server/harness.h"

namespace {

using namespace zs_test;

// Each test gets a fresh temporary directory holding a SQLite database and a message-of-the-day
// file with a CR LF, a blank line and a bar, so the registration answer shows how the message is
// cleaned. StartServer may be called again after Stop to restart on the same database, or with
// extra flags.
class ScoreService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        db = "sqlite:" + dir.path() + "/scores.db";
        std::ofstream(dir.path() + "/motd.txt") << "Welcome back to the factory!\r\n\r\nTNT week|double points\n";
        StartServer();
    }
    // The extra flags go after the defaults.
    void StartServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--db", db, "--motd", dir.path() + "/motd.txt", "--workers", "4"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server.Start(dir.path(), args)) << server.Log();
    }
    std::string Login(const std::string& user, const std::string& password) {
        return GameGet(server.port(), LoginPath(LoginPayload(user, password, key)));
    }
    std::string Submit(const std::string& user, const std::string& password, const wf::Scores& r) {
        return GameGet(server.port(), SubmitPath(ScorePayload(user, password, r, key)));
    }
    std::string Table(int64_t table, int* status = nullptr) { return GameGet(server.port(), TablePath(table), status); }

    TempDir dir;
    std::string db;
    std::string key = GameKey();
    ServerProcess server;
};

TEST_F(ScoreService, RegistersSubmitsAndListsLikeTheGameExpects) {
    // Registration: "Welcome!" and the message of the day as field 2.
    const std::string welcome = Login("Quillan", "hammer1");
    ASSERT_EQ(welcome.rfind("Welcome!|", 0), 0u) << welcome << server.Log();
    // Skipping the 9 bytes of "Welcome!|" leaves the cleaned message: the blank line dropped, CR
    // removed and the bar removed.
    EXPECT_EQ(welcome.substr(9), "Welcome back to the factory!\nTNT weekdouble points");

    int status = 0;
    // An empty table is answered with status 404 and an HTML body, which tests below use to
    // recognise "no table".
    const std::string empty = Table(0, &status);
    EXPECT_EQ(status, 404);
    EXPECT_NE(empty.find("<HEAD>"), std::string::npos) << empty;

    wf::Scores r = MakeRecord(4321, "Quill");
    r.Quit = 1;
    EXPECT_EQ(Submit("Quillan", "hammer1", r), "Score Stored") << server.Log();

    const std::string table = Table(0, &status);
    EXPECT_EQ(status, 200);
    // The expected body is built from ScoreLine around the separator; the next check makes sure no
    // blank line appears in it.
    EXPECT_EQ(table, wf::ScoreLine(r).substr(0, wf::ScoreLine(r).find(wf::ScoreSeparator)) + "\n" +
                         wf::ScoreLine(r).substr(wf::ScoreLine(r).find(wf::ScoreSeparator) + 13));
    EXPECT_EQ(table.find("\n\n"), std::string::npos);
    // Another table is still empty.
    EXPECT_NE(Table(1).find("<HEAD>"), std::string::npos);

    const std::string wrong = Login("Quillan", "hammer2");
    EXPECT_FALSE(LoginSucceeded(wrong)) << wrong;
    const std::string right = Login("Quillan", "hammer1");
    EXPECT_EQ(right.rfind("Password Correct|Welcome back", 0), 0u) << right;
    // A submission with the wrong password, or of a user never seen, is not kept.
    EXPECT_NE(Submit("Quillan", "hammer2", MakeRecord(9999, "Quill")), "Score Stored");
    EXPECT_NE(Submit("Stranger", "hammer1", MakeRecord(9999, "Quill")), "Score Stored");
    EXPECT_EQ(Table(0).find("9999"), std::string::npos);
}

TEST_F(ScoreService, EachPlayersBestPerTableHighestFirstAtMostThirty) {
    // 32 players, player k scoring 100 * k in table 2 + 1 * 100 + 2 * 1000.
    for (int k = 1; k <= 32; ++k) {
        const std::string user = "player" + std::to_string(k);
        ASSERT_TRUE(LoginSucceeded(Login(user, "secret")));
        ASSERT_EQ(Submit(user, "secret", MakeRecord(100 * k, "P" + std::to_string(k), 2, 1, 2)), "Score Stored");
    }
    // player1 improves to the top, then falls back: the best stays.
    ASSERT_EQ(Submit("player1", "secret", MakeRecord(5000, "P1 best", 2, 1, 2)), "Score Stored");
    // Only each player's best record is listed, so player1's later 50 must not appear.
    ASSERT_EQ(Submit("player1", "secret", MakeRecord(50, "P1 worse", 2, 1, 2)), "Score Stored");
    // A tie with player30's 3000 ranks after it: it came later.
    ASSERT_TRUE(LoginSucceeded(Login("latecomer", "secret")));
    ASSERT_EQ(Submit("latecomer", "secret", MakeRecord(3000, "Late", 2, 1, 2)), "Score Stored");

    const std::string table = Table(2 + 100 + 2000);
    std::vector<std::string> lines;
    // Splits the body on newlines, keeping a final line that has no newline after it.
    for (size_t start = 0; start < table.size();) {
        size_t end = table.find('\n', start);
        if (end == std::string::npos) end = table.size();
        lines.push_back(table.substr(start, end - start));
        start = end + 1;
    }
    // Thirty records at two lines each give 60 lines. Of the 33 players, P4 to P2 fall off the
    // end.
    ASSERT_EQ(lines.size(), 60u) << table;
    std::vector<std::string> names;
    for (size_t i = 0; i < lines.size(); i += 2) {
        wf::Scores parsed;
        // A record spans two lines, so they are rejoined with the separator before parsing.
        ASSERT_TRUE(wf::ParseScoreLine(lines[i] + wf::ScoreSeparator + lines[i + 1], parsed)) << lines[i];
        names.push_back(parsed.Name);
        EXPECT_EQ(parsed.GameMode, 2);
        EXPECT_EQ(parsed.Level, 1);
        EXPECT_EQ(parsed.GameFlags, 2);
        EXPECT_EQ(parsed.Best[30], 90);
    }
    EXPECT_EQ(names[0], "P1 best");
    EXPECT_EQ(names[1], "P32");
    EXPECT_EQ(names[2], "P31");
    EXPECT_EQ(names[3], "P30");
    EXPECT_EQ(names[4], "Late");
    // The order is 5000, 3200, 3100, then 3000 twice, where the earlier submission ranks first.
    // Indexes 5 to 29 then run from P29 down to P5.
    EXPECT_EQ(names[29], "P5");  // P1 best, P32 to P30, Late, P29 to P5
    EXPECT_EQ(std::count(names.begin(), names.end(), "P1 worse"), 0);
}

TEST_F(ScoreService, ScoresAndLoginsSurviveARestart) {
    ASSERT_TRUE(LoginSucceeded(Login("keeper", "secret")));
    ASSERT_EQ(Submit("keeper", "secret", MakeRecord(777, "Keeper")), "Score Stored");
    const std::string before = Table(0);
    // Stop returns the raw wait status, so exit code 0 is checked through WIFEXITED and
    // WEXITSTATUS.
    const int status = server.Stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string log = server.Log();
    EXPECT_NE(log.find("SIGTERM received, draining"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;

    // The new process opens the same database file. The table must match the old one byte for
    // byte, and the stored password must still refuse another one.
    StartServer();
    EXPECT_EQ(Table(0), before);
    const std::string again = Login("keeper", "secret");
    EXPECT_EQ(again.rfind("Password Correct|", 0), 0u) << again;
    EXPECT_FALSE(LoginSucceeded(Login("keeper", "other")));
}

TEST_F(ScoreService, SigtermAnswersTheRequestAlreadyUnderWayThenStops) {
    const int fd = ConnectLoopback(server.port());
    ASSERT_GE(fd, 0);
    const std::string request = GameRequestBytes(TablePath(0));
    const size_t half = request.size() / 2;
    // Sends only half the request, so it is under way but unfinished when the signal comes.
    ASSERT_EQ(send(fd, request.data(), half, MSG_NOSIGNAL), ssize_t(half));
    // Wait until the server has accepted it, then ask it to stop.
    const auto until = Clock::now() + std::chrono::seconds(20);
    // The pause gives the server time to accept the connection before SIGTERM.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Signal(SIGTERM);
    while (server.Log().find("draining") == std::string::npos && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(server.Log().find("draining"), std::string::npos) << server.Log();
    // No new connection is taken any more.
    EXPECT_EQ(GameGet(server.port(), TablePath(0)), "");
    ASSERT_EQ(send(fd, request.data() + half, request.size() - half, MSG_NOSIGNAL), ssize_t(request.size() - half));
    // The rest of the half-sent request is still answered: table 0 is empty, hence 404.
    const std::string raw = ReadToClose(fd, 20000);
    close(fd);
    EXPECT_EQ(StatusOf(raw), 404) << raw;
    EXPECT_NE(raw.find("<HEAD>"), std::string::npos);
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Log();
}

TEST_F(ScoreService, LogsOneLinePerRequestWithoutThePayload) {
    const std::string payload = LoginPayload("logger", "secret", key);
    ASSERT_TRUE(LoginSucceeded(Login("logger", "secret")));
    int status = 0;
    EXPECT_EQ(GameGet(server.port(), "/healthz", &status), "OK");
    EXPECT_EQ(status, 200);
    // A plain HTTP/1.1 request with CR LF line ends gets the body "OK" plus a newline after the
    // head.
    const std::string raw = Exchange(server.port(), "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_NE(raw.find("\r\n\r\nOK\n"), std::string::npos) << raw;
    server.Stop(SIGTERM);
    const std::string log = server.Log();
    EXPECT_NE(log.find("127.0.0.1 \"GET //enscore/login.php?week=262&input="), std::string::npos) << log;
    EXPECT_NE(log.find("registered logger"), std::string::npos) << log;
    EXPECT_EQ(log.find(payload), std::string::npos) << "payloads are cut short in the log";
    // Three requests (login and two health checks) plus the start, drain and stop lines make six
    // lines.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3 + 3) << log;  // 3 requests + start, drain, stop
}

TEST_F(ScoreService, RefusesAnAddressAfterTooManyFailedLogins) {
    server.Stop();
    // Restarts with a limit of three failed logins. The fixture's first server is stopped so the
    // flag takes effect.
    StartServer({"--failed-login-limit", "3"});
    ASSERT_TRUE(LoginSucceeded(Login("victim", "secret")));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Login("victim", "guess" + std::to_string(i)).rfind("Wrong Password", 0), 0u);
    // Even the right password is refused now, and submissions too.
    const std::string refused = Login("victim", "secret");
    EXPECT_FALSE(LoginSucceeded(refused));
    EXPECT_NE(refused.find("Too many failed logins"), std::string::npos) << refused;
    EXPECT_NE(Submit("victim", "secret", MakeRecord(1, "V")), "Score Stored");
    // Tables are still served.
    EXPECT_NE(Table(0).find("<HEAD>"), std::string::npos);
}

// Behind a proxy on loopback, each player's own address (X-Real-IP) counts its
// failed logins; without --behind-proxy the header is the client's word and
// is ignored, so every request counts against the one loopback address.
TEST_F(ScoreService, FailedLoginsCountPerForwardedAddressOnlyBehindAProxy) {
    // Puts an X-Real-IP header straight after the request line of the game's login bytes.
    auto loginFrom = [&](const std::string& address, const std::string& password) {
        std::string bytes = GameRequestBytes(LoginPath(LoginPayload("victim", password, key)));
        bytes.insert(bytes.find("\n") + 1, "X-Real-IP: " + address + "\n");
        return GameBody(GameAnswerText(Exchange(server.port(), bytes)));
    };
    for (const bool proxied : {true, false}) {
        SCOPED_TRACE(proxied ? "behind a proxy" : "direct");
        // Each pass restarts the server, so counts from the previous pass do not carry over. The
        // database is kept, so in the second pass victim already exists and the first login is a
        // plain success.
        server.Stop();
        std::vector<std::string> args = {"--failed-login-limit", "2"};
        if (proxied) args.push_back("--behind-proxy");
        StartServer(args);
        ASSERT_TRUE(LoginSucceeded(loginFrom("203.0.113.1", "secret")));
        for (int i = 0; i < 2; ++i) loginFrom("203.0.113.1", "guess");
        EXPECT_FALSE(LoginSucceeded(loginFrom("203.0.113.1", "secret")));
        // Another forwarded address may log in only when the server trusts the proxy header.
        // Directly, every request counts against the loopback address, which is already blocked.
        EXPECT_EQ(LoginSucceeded(loginFrom("203.0.113.2", "secret")), proxied);
    }
}

TEST(ScoreServiceIpv6, ListensOnIpv6Loopback) {
    const int probe = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    // Binding a socket to ::1 tests whether the machine has an IPv6 loopback before the server is
    // asked to listen on one.
    const bool ipv6 = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (probe >= 0) close(probe);
    if (!ipv6) GTEST_SKIP() << "this machine has no IPv6 loopback";
    TempDir dir;
    ServerProcess server;
    // Port 0 leaves the choice of port to the system; the harness reads the real port back.
    ASSERT_TRUE(server.Start(dir.path(), {"--listen", "[::1]:0", "--db", "sqlite:" + dir.path() + "/s.db"}))
        << server.Log();
    const std::string raw = Exchange(server.port(), GameRequestBytes("/healthz"), 20000, true);
    EXPECT_EQ(StatusOf(raw), 200) << raw;
    server.Stop();
    EXPECT_NE(server.Log().find("listening on [::1]:"), std::string::npos) << server.Log();
}

TEST(ScoreServiceOptions, RefusesBadOptionsAndAnUnreadableMotd) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{"--listen", "localhost:80"}},
        {{"--listen", "127.0.0.1:99999"}},
        {{"--db", "mysql://x"}},
        {{"--db", "sqlite:" + dir.path() + "/missing/folder/x.db"}},
        {{"--motd", dir.path() + "/no-such-file"}},
        {{"--week", "abc"}},
    };
    for (const Case& c : cases) {
        ServerProcess server;
        std::vector<std::string> args = c.args;
        // A working database is added when the case names none, so each case fails only because of
        // its own option.
        if (std::find(args.begin(), args.end(), "--db") == args.end())
            args.insert(args.end(), {"--db", "sqlite:" + dir.path() + "/ok.db"});
        EXPECT_FALSE(server.Start(dir.path(), args, 10000)) << args[1];
    }
}

}  // namespace

namespace {

std::string RunForOutput(const std::string& args) {
    // Merges stderr into the output and reads at most 4096 bytes with a single fread.
    FILE* out = popen((zs_test::ServerBinary() + " " + args + " 2>&1").c_str(), "r");
    if (!out) return "";
    std::string text(4096, '\0');
    text.resize(fread(text.data(), 1, text.size(), out));
    pclose(out);
    return text;
}

TEST(ScoreServiceOptions, HelpAndVersionAnswerWithoutServing) {
    EXPECT_EQ(RunForOutput("--version"), "zandrop-score-server 1.0\n");
    const std::string help = RunForOutput("--help");
    for (const char* option : {"--listen", "--db", "--motd", "--week", "--port-file", "--read-timeout-ms"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // An unknown option is named in the error output.
    EXPECT_NE(RunForOutput("--bogus").find("unknown or incomplete option: --bogus"), std::string::npos);
}

}  // namespace
