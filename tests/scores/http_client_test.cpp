// Thttp against servers the test starts on loopback: the exact request
// bytes, the answer's lines, URL coding, and that a dead or hostile server
// costs a bounded time and memory and gives the empty answer.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "platform/platform.h"
#include "scores/http_client.h"
#include "tests/scores/scripted_server.h"
#include "tests/support/memory_probe.h"

namespace wf {
namespace {

using test::ScriptedServer;

class HttpClient : public ::testing::Test {
protected:
    void SetUp() override { plat::Stop(); }  // real sockets
    void Open(Thttp& http, const ScriptedServer& server) {
        ASSERT_TRUE(server.ok());
        http.port = server.port();
        ASSERT_EQ(http.Open("127.0.0.1", 0), 1) << plat::LastError();
    }
};

TEST(UrlCoding, EncodeKeepsOnlyTheSafeCharacters) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"a b+c", "a%20b+c"}, {"?", "%3F"}, {"&", "%26"}, {"AZaz09+-._", "AZaz09+-._"},
        {"\x01", "%01"},      {"\xE9", "%E9"}, {std::string("\0", 1), "%00"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Thttp::UrlEncode(c.in), c.out) << c.in;
}

TEST(UrlCoding, DecodeReadsOnlyUpperCaseDigits) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"%41%42", "AB"},
        {"%4a", "?"},            // 16 x 4 + (-1) = 63
        {"a+b", "a+b"},          // a plus stays a plus
        {"%20x", " x"},
        {"%E9", "\xE9"},
        {"%", "\xEF"},           // both digits missing: 16 x (-1) + (-1), low 8 bits
        {"x%4", "x?"},           // one missing digit counts as -1 too
    };
    for (const auto& c : cases) EXPECT_EQ(Thttp::UrlDecode(c.in), c.out) << c.in;
}

TEST(UrlCoding, DecodeUndoesEncodeForEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += char(c);
    EXPECT_EQ(Thttp::UrlDecode(Thttp::UrlEncode(all)), all);
}

TEST(HttpRequestBytes, GetAndPostAreWrittenExactly) {
    EXPECT_EQ(HttpGetRequest("/a/b.txt", "h.example", "KestrelThttp/1.0"),
              "GET //a/b.txt HTTP/1.0\nHost: h.example\nUser-Agent: KestrelThttp/1.0\n\n\r\n");
    EXPECT_EQ(HttpPostRequest("p", "h", "ag", "k=v"),
              "POST /p HTTP/1.0\nHost: h\nUser-Agent: ag\nContent-Length: 3\n"
              "Content-Type: application/x-www-form-urlencoded\n\nk=v\r\n");
}

TEST_F(HttpClient, NewObjectHasTheDefaults) {
    Thttp http;
    EXPECT_EQ(http.sock, 0);
    EXPECT_EQ(http.stream, 0);
    EXPECT_EQ(http.host, "");
    EXPECT_EQ(http.agent, "KestrelThttp/1.0");
    EXPECT_EQ(http.autoClose, 0);
}

TEST_F(HttpClient, PostSendsTheEncodedFormAndItsLength) {
    ScriptedServer server(ScriptedServer::Answer("HTTP/1.0 200 OK\r\n\r\nok"));
    Thttp http;
    Open(http, server);
    EXPECT_EQ(http.Post("form.php", {"name", "score"}, {"x y", "5"}), "HTTP/1.0 200 OK\n\nok");
    http.Close();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "POST /form.php HTTP/1.0\nHost: 127.0.0.1\nUser-Agent: KestrelThttp/1.0\nContent-Length: 18\n"
              "Content-Type: application/x-www-form-urlencoded\n\nname=x%20y&score=5\r\n");
}

TEST_F(HttpClient, GetJoinsCrLfLinesWithLfAndDropsTheLastOne) {
    const struct {
        std::string raw, answer;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\nA: b\r\n\r\nline1\r\nline2\r\n", "HTTP/1.0 200 OK\nA: b\n\nline1\nline2"},
        {"one\ntwo", "one\ntwo"},                   // a last line cut short is still a line
        {"", ""},                                   // closed at once
        {std::string("a\0b\r\n\xFF", 6), std::string("a\0b\n\xFF", 5)},  // bytes pass as they are
    };
    for (const auto& c : cases) {
        ScriptedServer server(ScriptedServer::Answer(c.raw));
        Thttp http;
        Open(http, server);
        EXPECT_EQ(http.Get("x"), c.answer);
        http.Close();
    }
}

TEST_F(HttpClient, AutoCloseClosesAfterTheAnswer) {
    for (int autoClose : {0, 1}) {
        ScriptedServer server(ScriptedServer::Answer("x"));
        ASSERT_TRUE(server.ok());
        Thttp http;
        http.port = server.port();
        ASSERT_EQ(http.Open("127.0.0.1", autoClose), 1);
        EXPECT_EQ(http.autoClose, autoClose);
        EXPECT_EQ(http.Get("p"), "x");
        EXPECT_EQ(http.stream != 0, autoClose == 0) << autoClose;
        http.Close();
        EXPECT_EQ(http.stream, 0);
        EXPECT_EQ(http.sock, 0);
    }
}

TEST_F(HttpClient, FailedOpenLeavesTheObjectAsItWas) {
    int freePort = 0;
    {
        ScriptedServer gone(ScriptedServer::Answer(""));
        freePort = gone.port();
    }  // its listener is closed: the port refuses
    Thttp http;
    http.host = "before";
    http.port = freePort;
    EXPECT_EQ(http.Open("127.0.0.1", 1), 0);
    EXPECT_EQ(http.host, "before");
    EXPECT_EQ(http.autoClose, 0);
    EXPECT_EQ(http.stream, 0);
    EXPECT_EQ(http.Get("p"), "");  // no connection, no request, no answer
    EXPECT_EQ(Thttp().Open("name.invalid", 0), 0);
}

// Hostile servers: each exchange ends within its bounds (the limit asserted
// is a hang check, far above them) with the empty answer, or with what came
// before the server hung up.
struct Hostile {
    const char* name;
    ScriptedServer::Behaviour behaviour;
    std::string answer;
};
// Test listings name the server's behaviour rather than dumping its bytes.
void PrintTo(const Hostile& h, std::ostream* out) { *out << h.name; }

class HostileServer : public HttpClient, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileServer, ExchangeEndsInBoundedTime) {
    ScriptedServer server(GetParam().behaviour);
    Thttp http;
    Open(http, server);
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = http.Get("t");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    http.Close();
    EXPECT_LT(seconds, 15.0);
    // Compared by size first: a failure must not print megabytes.
    EXPECT_EQ(answer.size(), GetParam().answer.size());
    EXPECT_EQ(answer.substr(0, 200), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, HostileServer,
    ::testing::Values(Hostile{"silent", ScriptedServer::Silent(), ""},
                      Hostile{"trickle", ScriptedServer::Trickle(), ""},
                      Hostile{"flood", ScriptedServer::Flood(10), ""},
                      Hostile{"cut_in_headers", ScriptedServer::Answer("HTTP/1.0 200 OK\r\nContent-Ty"),
                              "HTTP/1.0 200 OK\nContent-Ty"}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST_F(HttpClient, RefusedPortEndsAtOnce) {
    int freePort = 0;
    {
        ScriptedServer gone(ScriptedServer::Answer(""));
        freePort = gone.port();
    }
    Thttp http;
    http.port = freePort;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http.Open("127.0.0.1", 0), 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 15.0);
}

TEST_F(HttpClient, TenMegabytesOfAnswerNeverGrowMemoryPastTheCap) {
    ScriptedServer server(ScriptedServer::Flood(10));
    ASSERT_TRUE(server.ok());
    const int port = server.port();
    // In a child: a client that kept the 10 MB would pass 8 MB of growth.
    const test::ChildRun run = test::RunInChild(
        [port] {
            Thttp http;
            http.port = port;
            return http.Open("127.0.0.1", 0) == 1 && http.Get("big").empty();
        },
        64);
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.result);
    EXPECT_LT(run.peakGrowthKb, 8 * 1024);
}

TEST_F(HttpClient, AStopRequestEndsTheWaitEarly) {
    ScriptedServer server(ScriptedServer::Silent());
    Thttp http;
    http.exchangeMs = 60 * 1000;  // only the stop can end this one in time
    http.stopWaiting = [] { return true; };
    Open(http, server);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http.Get("t"), "");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 15.0);
}

}  // namespace
}  // namespace wf
