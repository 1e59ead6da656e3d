// The whole game, headless, against the real score server on loopback: a new
// player registers, finds the table empty, sends the best of its score file
// and then sees itself listed; a second player is refused with a wrong
// password and let in with the right one; the tables outlive a restart of
// the server. What passed between them is read from both sides: the game's
// debug lines and the server's access log.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "scores/score_state.h"
#include "scores/stored_scores.h"
#include "tests/server/harness.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/program_folder.h"

namespace wf {
namespace {

using zs_test::ServerProcess;

// The panel's places at the default 800x600 (virtual 1280x960, panel 415
// wide resting at x 860): the two login boxes, the Login button and
// "Refresh Scores".
const char* const kUserBox = "1067 329";
const char* const kPasswordBox = "1067 393";
const char* const kLoginButton = "1067 448";
const char* const kRefreshButton = "1195 114";

std::string Click(int ms, const char* where) {
    return std::to_string(ms) + " mouse " + where + "\n" + std::to_string(ms + 50) + " mousedown 1\n" +
           std::to_string(ms + 80) + " mouseup 1\n";
}

// The debug lines of a run (stderr with --debug-channel), in order.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out = "\n";
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The lines of `all` that begin with one of the prefixes, in order: the
// conversation with the server without the rest of the run's chatter.
std::vector<std::string> Starting(const std::vector<std::string>& all, std::vector<std::string> prefixes) {
    std::vector<std::string> out;
    for (const std::string& line : all)
        for (const std::string& p : prefixes)
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

// The access log's answers to the game, as "STATUS why" per request.
std::vector<std::string> Answers(const std::string& log) {
    static const std::regex kLine(R"re(^127\.0\.0\.1 "GET (\S+)" (\d{3}) \d+ [0-9.]+ms(?: \((.*)\))?$)re");
    std::vector<std::string> out;
    for (const std::string& line : Lines(log)) {
        std::smatch m;
        if (!std::regex_match(line, m, kLine)) continue;
        const std::string target = m[1];
        // The game's paths begin with "/" behind the request line's own.
        EXPECT_EQ(target.rfind("//enscore/", 0), 0u) << line;
        std::string what = target.find("login.php") != std::string::npos    ? "login"
                           : target.find("scores.php") != std::string::npos ? "score"
                                                                             : target.substr(10);
        out.push_back(what + " " + std::string(m[2]) + (m[3].matched ? " " + std::string(m[3]) : ""));
    }
    return out;
}

// Stands between the game and the server on loopback and keeps every byte
// each way, one connection at a time (the game makes one request at a
// time). Every wait is bounded; the destructor stops the thread.
class Relay {
public:
    struct Exchange {
        std::string request, answer;
    };
    explicit Relay(int serverPort) : serverPort_(serverPort) {
        listener_ = test::ListenOnLoopback(false, 8, port_);
        if (listener_ < 0) return;
        thread_ = std::thread([this] { Loop(); });
    }
    ~Relay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    int port() const { return port_; }
    std::vector<Exchange> Taken() {
        std::lock_guard lock(mutex_);
        return std::exchange(exchanges_, {});
    }

private:
    void Loop() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int game = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (game < 0) continue;
            const int server = zs_test::ConnectLoopback(serverPort_);
            Exchange e;
            if (server >= 0) Shuttle(game, server, e);
            if (server >= 0) close(server);
            close(game);
            std::lock_guard lock(mutex_);
            exchanges_.push_back(std::move(e));
        }
    }
    // Both ways until both sides have closed, for at most ten seconds.
    void Shuttle(int game, int server, Exchange& e) {
        bool gameOpen = true, serverOpen = true;
        const auto until = zs_test::Clock::now() + std::chrono::seconds(10);
        char buf[4096];
        while ((gameOpen || serverOpen) && zs_test::Clock::now() < until && !stop_) {
            pollfd p[2] = {{gameOpen ? game : -1, POLLIN, 0}, {serverOpen ? server : -1, POLLIN, 0}};
            if (poll(p, 2, 50) <= 0) continue;
            if (p[0].revents) {
                const ssize_t n = recv(game, buf, sizeof buf, 0);
                if (n <= 0) {
                    gameOpen = false;
                    shutdown(server, SHUT_WR);
                } else {
                    e.request.append(buf, size_t(n));
                    send(server, buf, size_t(n), MSG_NOSIGNAL);
                }
            }
            if (p[1].revents) {
                const ssize_t n = recv(server, buf, sizeof buf, 0);
                if (n <= 0) {
                    serverOpen = false;
                    shutdown(game, SHUT_WR);
                } else {
                    e.answer.append(buf, size_t(n));
                    send(game, buf, size_t(n), MSG_NOSIGNAL);
                }
            }
        }
    }
    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Exchange> exchanges_;
};

class GameAgainstServer : public test::ProgramFolder {
protected:
    GameAgainstServer() : ProgramFolder("e2e") {}
    void SetUp() override {
        ProgramFolder::SetUp();
        ASSERT_FALSE(temp.path().empty());
        // A blank line would end the game's answer body early and a "|" the
        // message; the server drops both, so every line reaches a slot.
        std::ofstream(temp.path() + "/motd.txt") << "Factory floor news\n\n  Week 262 tables open  \nTNT|week\n";
        StartServer();
    }
    void TearDown() override {
        server.Stop();
        ProgramFolder::TearDown();
    }
    void StartServer() {
        ASSERT_TRUE(server.Start(temp.path(), {"--db", "sqlite:" + temp.path() + "/scores.db", "--motd",
                                               temp.path() + "/motd.txt", "--workers", "2"}))
            << server.Log();
    }
    // The score file the game finds at start: a login (possibly empty) and
    // one Medium game, the front end's starting difficulty.
    void PrepareScores(const std::string& user, const std::string& password, const std::string& name,
                       int64_t score) {
        ResetScoreState();
        DefaultKey = zs_test::GameKey();
        OnlineUser = user;
        OnlinePassword = password;
        Scores r = zs_test::MakeRecord(score, name, 1);
        r.Badges = 5;
        ScoreList.push_back(r);
        std::ofstream(dir / "Files" / "262" / ScoreFileName, std::ios::binary) << ScoreFileText();
        ResetScoreState();
    }
    // One headless run with this input script; its debug lines.
    std::vector<std::string> Play(const std::string& script, int maxMs, int port = 0) {
        WriteScript(script);
        test::RunResult r = Run("--headless --debug-channel --net-loopback --max-ms " + std::to_string(maxMs) +
                                " --input input.txt --score-server 127.0.0.1:" +
                                std::to_string(port ? port : server.port()));
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return Lines(r.stderrText);
    }
    static std::vector<std::string> Conversation(const std::vector<std::string>& lines) {
        return Starting(lines, {"Welcome!", "Password Correct", "Wrong Password", "Login Refused", "MOTD", "-->",
                                "<-table"});
    }

    zs_test::TempDir temp;
    ServerProcess server;
};

TEST_F(GameAgainstServer, RegistersSubmitsListsRefusesAndKeepsTablesOverARestart) {
    const std::string motd = "Factory floor news\nWeek 262 tables open\nTNTweek";

    // A new player types a name and password into the form and logs in. The
    // form takes one typed character a frame, so each key waits for the text
    // before it. The refresh after the first submission sends the score
    // again: the table's top score is no higher than the player's best.
    PrepareScores("", "", "Quill", 4321);
    std::vector<std::string> first = Play("11000 press 50\n" + Click(11500, kUserBox) +
                                              "11700 type quillan\n12000 press 9\n12100 type hammer22\n"
                                              "12400 press 13\n" +
                                              Click(12600, kLoginButton) + Click(13400, kRefreshButton),
                                          15500);
    EXPECT_EQ(Conversation(first), (std::vector<std::string>{"Welcome!|Factory floor news", "MOTDFactory floor news",
                                                             "<-table 1: none yet", "-->Score Stored",
                                                             "<-table 1: Quill 4321", "-->Score Stored"}));
    // The whole message of the day, one line per slot, as the server cleaned it.
    EXPECT_NE(Joined(first).find("\nWelcome!|" + motd + "\nMOTD" + motd + "\n"), std::string::npos) << Joined(first);
    // The login typed is kept in the score file the game wrote at exit.
    ResetScoreState();
    DefaultKey = zs_test::GameKey();
    LoadScores((dir / "Files" / "262" / ScoreFileName).string());
    EXPECT_EQ(OnlineUser, "quillan");
    EXPECT_EQ(OnlinePassword, "hammer22");
    ASSERT_EQ(ScoreList.size(), 1u);  // the online record stays out of it
    EXPECT_EQ(ScoreList.front().Score, 4321);
    ResetScoreState();

    // A second player, named in Latin-1 as the game types, with the login
    // already in its score file: registered, its lower score goes in below
    // the first.
    PrepareScores("p\xE9lican", "feather9", "Peli", 900);
    std::vector<std::string> second =
        Play("11000 press 50\n" + Click(11500, kLoginButton) + Click(12500, kRefreshButton), 14000);
    EXPECT_EQ(Starting(second, {"Welcome!", "-->", "<-table"}),
              (std::vector<std::string>{"Welcome!|Factory floor news", "<-table 1: Quill 4321", "-->Score Stored",
                                        "<-table 1: Quill 4321; Peli 900", "-->Score Stored"}));

    EXPECT_EQ(server.Stop(), 0) << server.Log();
    const std::vector<std::string> beforeRestart = Answers(server.Log());
    EXPECT_EQ(beforeRestart, (std::vector<std::string>{
                                 "login 200 registered quillan",
                                 "tables/262/1.txt 404 empty table",
                                 "score 200 stored 4321 for quillan in 1",
                                 "tables/262/1.txt 200",
                                 "score 200 stored 4321 for quillan in 1",
                                 "login 200 registered p\xE9lican",
                                 "tables/262/1.txt 200",
                                 "score 200 stored 900 for p\xE9lican in 1",
                                 "tables/262/1.txt 200",
                                 "score 200 stored 900 for p\xE9lican in 1",
                             }));

    // After the restart: the wrong password is refused and nothing else is
    // asked; the right one, typed over it, lets the player in to the kept table.
    StartServer();
    PrepareScores("p\xE9lican", "feather8", "Peli", 900);
    std::vector<std::string> third = Play("11000 press 50\n" + Click(11500, kLoginButton) +
                                              Click(12000, kPasswordBox) +
                                              "12200 press 8\n12300 press 8\n12400 press 8\n12500 press 8\n"
                                              "12600 press 8\n12700 press 8\n12800 press 8\n12900 press 8\n"
                                              "13000 type feather9\n13400 press 13\n" +
                                              Click(13600, kLoginButton),
                                          15500);
    EXPECT_EQ(Starting(third, {"Welcome!", "Password Correct", "Wrong Password", "-->", "<-table"}),
              (std::vector<std::string>{"Wrong Password|", "Password Correct|Factory floor news",
                                        "<-table 1: Quill 4321; Peli 900", "-->Score Stored"}));
    EXPECT_EQ(server.Stop(), 0) << server.Log();
    EXPECT_EQ(Answers(server.Log()), (std::vector<std::string>{
                                         "login 403 wrong password for p\xE9lican",
                                         "login 200 login p\xE9lican",
                                         "tables/262/1.txt 200",
                                         "score 200 stored 900 for p\xE9lican in 1",
                                     }));
}

// The exact bytes each way, through a relay: the game's requests are the
// protocol's (bare LF line ends, "//" paths, the stray CR LF, the scrambled
// login and score), the server's answers are ones the game reads.
TEST_F(GameAgainstServer, TheBytesEachWayAreTheProtocols) {
    Relay relay(server.port());
    ASSERT_GT(relay.port(), 0);
    PrepareScores("quillan", "hammer22", "Quill", 4321);
    const Scores sent = zs_test::MakeRecord(4321, "Quill", 1);
    Play("11000 press 50\n" + Click(11500, kLoginButton) + Click(12500, kRefreshButton), 14000, relay.port());
    const std::vector<Relay::Exchange> seen = relay.Taken();
    ASSERT_EQ(seen.size(), 5u);

    auto request = [](const std::string& path) {
        return "GET /" + path + " HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: KestrelThttp/1.0\n\n\r\n";
    };
    auto answer = [](const std::string& status, const std::string& body) {
        return "HTTP/1.0 " + status + "\r\nContent-Type: text/plain; charset=ISO-8859-1\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    };
    const std::string key = zs_test::GameKey();
    const std::string login = "/enscore/login.php?week=262&input=" + zs_test::LoginPayload("quillan", "hammer22", key);
    const std::string submit =
        "/enscore/scores.php?Week=262&Input=" + zs_test::ScorePayload("quillan", "hammer22", sent, key);
    const std::string table = "/enscore/tables/262/1.txt";
    const std::string motd = "Factory floor news\nWeek 262 tables open\nTNTweek";
    std::string stats;
    for (int i = 1; i <= 30; ++i) stats += (i > 1 ? "|" : "") + std::to_string(i * 3);
    const std::string listed = "4321|Quill|5|" + std::to_string(sent.Timestamp) + "|0|1|0|0\n" + stats + "\n";

    EXPECT_EQ(seen[0].request, request(login));
    EXPECT_EQ(seen[0].answer, answer("200 OK", "Welcome!|" + motd + "\n"));
    EXPECT_EQ(seen[1].request, request(table));
    EXPECT_EQ(seen[1].answer.rfind("HTTP/1.0 404 Not Found\r\n", 0), 0u) << seen[1].answer;
    EXPECT_NE(seen[1].answer.find("\r\n\r\n<HTML><HEAD>"), std::string::npos) << seen[1].answer;
    EXPECT_EQ(seen[2].request, request(submit));
    EXPECT_EQ(seen[2].answer, answer("200 OK", "Score Stored\n"));
    EXPECT_EQ(seen[3].request, request(table));
    EXPECT_EQ(seen[3].answer, answer("200 OK", listed));
    // Listed at the top with the same score, the best is sent once more.
    EXPECT_EQ(seen[4].request, request(submit));
    EXPECT_EQ(seen[4].answer, answer("200 OK", "Score Stored\n"));
}

}  // namespace
}  // namespace wf
