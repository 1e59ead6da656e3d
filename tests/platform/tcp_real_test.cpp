// Real sockets against servers the test starts itself on loopback: what
// arrives, what is refused, and that every wait ends.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

#include "platform/platform.h"
#include "tests/support/loopback_listener.h"

using namespace wf;

namespace {

// Waits (bounded) until the peer closes, so a server never outlives its test.
void WaitForPeerClose(int fd) {
    // Up to 500 polls of 10 ms each, about five seconds; any data that arrives is read and thrown
    // away, and the wait ends when recv reports close or an error.
    char buf[4096];
    for (int i = 0; i < 500; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
}

// Reads (bounded) until the blank line that ends a request's head.
std::string ReadRequest(int fd) {
    std::string got;
    char buf[4096];
    // Stops at the first "\r\n\r\n", at close or error, or after 500 polls of 10 ms; whatever
    // arrived so far is returned.
    for (int i = 0; i < 500 && got.find("\r\n\r\n") == std::string::npos; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, size_t(n));
    }
    return got;
}

void SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE; on
        // error the rest is dropped without a word.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += size_t(n);
    }
}

// A one-connection server on a loopback address: accepts once (giving up
// after a few seconds) and hands the connection to `serve` on its thread.
class LoopbackServer {
public:
    LoopbackServer(bool ipv6, std::function<void(int)> serve) {
        // ListenOnLoopback fills port_; if it fails, no thread starts and ok() stays false.
        listener_ = test::ListenOnLoopback(ipv6, 4, port_);
        if (listener_ < 0) return;
        thread_ = std::thread([this, serve] {
            pollfd p{listener_, POLLIN, 0};
            // The thread gives up after 5000 ms with no connection, so a test that never connects
            // still ends.
            if (::poll(&p, 1, 5000) <= 0) return;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            serve(fd);
            ::close(fd);
        });
    }
    // Joins before closing the listener, because the thread may still be polling it and uses this
    // object.
    ~LoopbackServer() {
        if (thread_.joinable()) thread_.join();
        Shut();
    }
    // A port is set only when listening worked.
    bool ok() const { return port_ > 0; }
    int port() const { return port_; }

private:
    void Shut() {
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
    }
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Counts calls of the wait hook; reset by the test that installs it.
int g_hookCalls = 0;
void CountHook() { ++g_hookCalls; }

class RealTcp : public ::testing::TestWithParam<const char*> {
protected:
    // Stops any back end left from an earlier test; a started headless back end answers resolves
    // itself and refuses real hosts unless told otherwise.
    void SetUp() override { plat::Stop(); }
    // The parameter is a numeric address, and only the IPv6 one contains ':'.
    bool ipv6() const { return std::strchr(GetParam(), ':') != nullptr; }
    std::string address() const { return GetParam(); }
    // A connection to `server`, or the test is skipped when the machine has no such loopback.
    plat::TcpId Connect(const LoopbackServer& server) {
        if (!server.ok()) return 0;
        // A numeric address must resolve to exactly itself.
        std::vector<std::string> found = plat::ResolveHost(address(), 1000);
        EXPECT_EQ(found, std::vector<std::string>{address()}) << plat::LastError();
        plat::TcpId id = plat::TcpConnect(address(), server.port(), 2000);
        EXPECT_NE(id, 0) << plat::LastError();
        return id;
    }
};

}  // namespace

TEST_P(RealTcp, RequestAndAnswerRoundTrip) {
    std::string seen;
    LoopbackServer server(ipv6(), [&](int fd) {
        seen = ReadRequest(fd);
        // The answer mixes \r\n and \n line endings and leaves out the blank line, to check that
        // both endings split lines the same way.
        SendAll(fd, "HTTP/1.0 200 OK\r\nServer: test\r\n\r\n1;Ann;500\r\n2;Bo;40\n");
    });
    if (!server.ok()) GTEST_SKIP() << "no loopback for " << address();
    plat::TcpId id = Connect(server);
    ASSERT_NE(id, 0);
    // The request ends in "\r\n\r\n", so ReadRequest stops exactly at its end and "seen" must
    // equal it byte for byte.
    const std::string request = "GET /262/top HTTP/1.0\nHost: x\n\n\r\n\r\n";
    ASSERT_TRUE(plat::TcpWrite(id, request, 2000)) << plat::LastError();
    std::vector<std::string> lines;
    std::string line;
    for (int i = 0; i < 20 && !plat::TcpAtEnd(id); ++i)
        if (plat::TcpReadLine(id, line, 256, 2000)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"HTTP/1.0 200 OK", "Server: test", "", "1;Ann;500", "2;Bo;40"}));
    EXPECT_TRUE(plat::TcpAtEnd(id));
    // After the end, a further line read fails and says it met the end of stream.
    EXPECT_FALSE(plat::TcpReadLine(id, line, 256, 100));
    EXPECT_NE(plat::LastError().find("end of stream"), std::string::npos) << plat::LastError();
    plat::TcpClose(id);
    EXPECT_EQ(seen, request);
}

TEST_P(RealTcp, AnOverlongLineIsAnErrorAndBreaksTheConnection) {
    LoopbackServer server(ipv6(), [](int fd) {
        // A 5-byte line, then 100000 bytes with no line ending.
        SendAll(fd, "12345\r\n" + std::string(100000, 'a'));
        WaitForPeerClose(fd);
    });
    if (!server.ok()) GTEST_SKIP() << "no loopback for " << address();
    plat::TcpId id = Connect(server);
    ASSERT_NE(id, 0);
    std::string line;
    ASSERT_TRUE(plat::TcpReadLine(id, line, 5, 2000)) << plat::LastError();  // exactly the limit
    EXPECT_EQ(line, "12345");
    // The run of 'a' passes 100 bytes with no line ending, so the read fails and the connection is
    // ended.
    EXPECT_FALSE(plat::TcpReadLine(id, line, 100, 2000));
    EXPECT_NE(plat::LastError().find("longer than 100"), std::string::npos) << plat::LastError();
    EXPECT_TRUE(plat::TcpAtEnd(id));
    // Even a limit of a million no longer reads, because the connection is already ended.
    EXPECT_FALSE(plat::TcpReadLine(id, line, 1000000, 100));
    plat::TcpClose(id);
}

TEST_P(RealTcp, AServerThatNeverAnswersTimesOut) {
    // The server reads and waits for the client to close, so it never answers.
    LoopbackServer server(ipv6(), WaitForPeerClose);
    if (!server.ok()) GTEST_SKIP() << "no loopback for " << address();
    plat::TcpId id = Connect(server);
    ASSERT_NE(id, 0);
    g_hookCalls = 0;
    plat::SetTcpWaitHook(CountHook);
    std::string got;
    // 60 ms with no data: the line read fails and names the time-out it gave.
    EXPECT_FALSE(plat::TcpReadLine(id, got, 100, 60));
    EXPECT_NE(plat::LastError().find("within 60 ms"), std::string::npos) << plat::LastError();
    EXPECT_FALSE(plat::TcpRead(id, got, 100, 30));
    EXPECT_TRUE(got.empty());
    // Removes the hook before the counter is checked, so later tests don't call it.
    plat::SetTcpWaitHook(nullptr);
    EXPECT_GT(g_hookCalls, 0);  // the waits came back between slices
    EXPECT_FALSE(plat::TcpAtEnd(id));  // quiet, not closed
    plat::TcpClose(id);
}

TEST_P(RealTcp, WhatArrivedBeforeATimeOutIsKeptForTheNextRead) {
    LoopbackServer server(ipv6(), [](int fd) {
        // Three bytes with no line ending, sent before the client's first read.
        SendAll(fd, "par");
        // The rest only once the client has timed out and says so.
        char go;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) > 0 && ::recv(fd, &go, 1, 0) == 1) SendAll(fd, "tial\r\nnext\n");
    });
    if (!server.ok()) GTEST_SKIP() << "no loopback for " << address();
    plat::TcpId id = Connect(server);
    ASSERT_NE(id, 0);
    std::string line;
    // Times out after 50 ms with "par" already received; those bytes must stay buffered.
    EXPECT_FALSE(plat::TcpReadLine(id, line, 64, 50));
    // This byte is the signal that makes the server send the rest.
    ASSERT_TRUE(plat::TcpWrite(id, "g", 1000));
    ASSERT_TRUE(plat::TcpReadLine(id, line, 64, 2000)) << plat::LastError();
    EXPECT_EQ(line, "partial");
    ASSERT_TRUE(plat::TcpReadLine(id, line, 64, 2000)) << plat::LastError();
    EXPECT_EQ(line, "next");
    plat::TcpClose(id);
}

TEST_P(RealTcp, EndOfStreamMidLineGivesTheLastPieceThenTheEnd) {
    // The stream ends after "partial\r", with no \n.
    LoopbackServer server(ipv6(), [](int fd) { SendAll(fd, "whole\npartial\r"); });
    if (!server.ok()) GTEST_SKIP() << "no loopback for " << address();
    plat::TcpId id = Connect(server);
    ASSERT_NE(id, 0);
    std::string line;
    ASSERT_TRUE(plat::TcpReadLine(id, line, 64, 2000)) << plat::LastError();
    EXPECT_EQ(line, "whole");
    ASSERT_TRUE(plat::TcpReadLine(id, line, 64, 2000)) << plat::LastError();
    // The last piece comes back as a line without its trailing \r.
    EXPECT_EQ(line, "partial");
    EXPECT_TRUE(plat::TcpAtEnd(id));
    EXPECT_FALSE(plat::TcpReadLine(id, line, 64, 2000));
    plat::TcpClose(id);
}

TEST_P(RealTcp, ReadTakesWhatHasArrivedUpToItsCap) {
    LoopbackServer server(ipv6(), [](int fd) { SendAll(fd, "0123456789"); });
    if (!server.ok()) GTEST_SKIP() << "no loopback for " << address();
    plat::TcpId id = Connect(server);
    ASSERT_NE(id, 0);
    std::string all, part;
    // Each read returns whatever has arrived, up to 4 bytes; the loop gathers the 10 bytes however
    // they are split.
    for (int i = 0; i < 20 && all.size() < 10; ++i) {
        if (!plat::TcpRead(id, part, 4, 2000)) break;
        EXPECT_LE(part.size(), 4u);
        all += part;
    }
    EXPECT_EQ(all, "0123456789");
    // With everything read and the peer gone, a further read fails and the connection is at its
    // end.
    EXPECT_FALSE(plat::TcpRead(id, part, 4, 2000));
    EXPECT_TRUE(plat::TcpAtEnd(id));
    plat::TcpClose(id);
}

TEST_P(RealTcp, WritingToAPeerThatHasGoneFailsWithoutASignal) {
    // The server closes the connection as soon as it accepts it.
    LoopbackServer server(ipv6(), [](int) {});
    if (!server.ok()) GTEST_SKIP() << "no loopback for " << address();
    plat::TcpId id = Connect(server);
    ASSERT_NE(id, 0);
    const std::string chunk(65536, 'x');
    bool failed = false;
    // Writes 64 KiB chunks, up to 200 times with 1 ms between, until one fails against the closed
    // peer.
    for (int i = 0; i < 200 && !failed; ++i) {
        failed = !plat::TcpWrite(id, chunk, 200);
        if (!failed) usleep(1000);
    }
    EXPECT_TRUE(failed);  // and the process is still here: no SIGPIPE
    plat::TcpClose(id);
}

TEST_P(RealTcp, AClosedPortRefuses) {
    int port;
    {
        LoopbackServer server(ipv6(), [](int) {});
        if (!server.ok()) GTEST_SKIP() << "no loopback for " << address();
        port = server.port();
        // The connection lets the server's thread accept and finish, so leaving the block does not
        // wait five seconds for the join.
        plat::TcpId id = plat::TcpConnect(address(), port, 2000);  // lets the server's thread end
        plat::TcpClose(id);
    }
    // The listener closed when the server left scope, so the same port now refuses.
    EXPECT_EQ(plat::TcpConnect(address(), port, 2000), 0);
    EXPECT_NE(plat::LastError().find("refused"), std::string::npos) << plat::LastError();
}

// The names make each case read IPv4 or IPv6 instead of an index.
INSTANTIATE_TEST_SUITE_P(Loopback, RealTcp, ::testing::Values("127.0.0.1", "::1"),
                         [](const auto& info) { return std::string(info.index ? "IPv6" : "IPv4"); });

TEST(RealTcpNames, LocalhostResolvesToALoopbackAddress) {
    plat::Stop();
    std::vector<std::string> found = plat::ResolveHost("localhost", 2000);
    ASSERT_FALSE(found.empty()) << plat::LastError();
    // Every address found must be one of the two loopback addresses.
    for (const std::string& a : found) EXPECT_TRUE(a == "127.0.0.1" || a == "::1") << a;
}

TEST(RealTcpNames, BadAndInvalidNamesFailAtOnce) {
    plat::Stop();
    // Under .invalid nothing resolves; the answer must not wait for a resolver
    // (the time-out given is long, so a hang would show as a stuck test).
    for (const char* name : {"scores.invalid", "SCORES.Invalid.", "invalid", "", "two words", "tab\there"}) {
        // A ten-minute time-out: any wait on a resolver would show as a stuck test.
        EXPECT_TRUE(plat::ResolveHost(name, 600000).empty()) << name;
        EXPECT_FALSE(plat::LastError().empty()) << name;
    }
    // Only the message for the last name, "tab\there", is checked for "host name".
    EXPECT_NE(plat::LastError().find("host name"), std::string::npos) << plat::LastError();
}

TEST(RealTcpNames, ConnectWantsANumericAddressAndAPort) {
    plat::Stop();
    // A name is refused here; only numeric addresses are accepted.
    EXPECT_EQ(plat::TcpConnect("localhost", 80, 100), 0);
    EXPECT_NE(plat::LastError().find("resolve it first"), std::string::npos) << plat::LastError();
    // Ports 0, -1 and 65536 are outside 1 to 65535 and are refused.
    for (int port : {0, -1, 65536}) EXPECT_EQ(plat::TcpConnect("127.0.0.1", port, 100), 0) << port;
    std::string line;
    // An id that was never opened fails to read and write and counts as at its end.
    EXPECT_FALSE(plat::TcpReadLine(12345, line, 10, 10));
    EXPECT_FALSE(plat::TcpWrite(12345, "x", 10));
    EXPECT_TRUE(plat::TcpAtEnd(12345));
}

// A headless run may be pointed at real servers, but only on this machine:
// the loopback server answers, other addresses neither resolve nor connect.
TEST(HeadlessLoopbackTcp, ReachesLoopbackServersAndNothingElse) {
    plat::StartOptions o;
    o.backend = plat::Backend::Headless;
    // Real sockets are allowed, but only to loopback addresses.
    o.loopbackNet = true;
    ASSERT_TRUE(plat::Start(o)) << plat::LastError();
    LoopbackServer server(false, [](int fd) {
        ReadRequest(fd);
        SendAll(fd, "HTTP/1.0 200 OK\r\n\r\nhello\r\n");
    });
    ASSERT_TRUE(server.ok());
    EXPECT_EQ(plat::ResolveHost("127.0.0.1", 1000), std::vector<std::string>{"127.0.0.1"});
    // Neither address is a loopback address, so both fail to resolve and to connect, whatever port
    // is given.
    for (const char* away : {"192.0.2.7", "2001:db8::7"}) {
        EXPECT_TRUE(plat::ResolveHost(away, 1000).empty()) << away;
        EXPECT_EQ(plat::TcpConnect(away, server.port(), 1000), 0) << away;
        EXPECT_NE(plat::LastError().find("loopback addresses only"), std::string::npos) << plat::LastError();
    }
    plat::TcpId id = plat::TcpConnect("127.0.0.1", server.port(), 2000);
    ASSERT_NE(id, 0) << plat::LastError();
    ASSERT_TRUE(plat::TcpWrite(id, "GET / HTTP/1.0\r\n\r\n", 2000));
    std::string line, all;
    for (int i = 0; i < 10 && !plat::TcpAtEnd(id); ++i)
        if (plat::TcpReadLine(id, line, 256, 2000)) all += line + "|";
    // The blank line after the status line gives an empty entry between the two bars.
    EXPECT_EQ(all, "HTTP/1.0 200 OK||hello|");
    plat::TcpClose(id);
    plat::Stop();
    // Without the option a headless run reaches no real server at all.
    o.loopbackNet = false;
    ASSERT_TRUE(plat::Start(o)) << plat::LastError();
    EXPECT_TRUE(plat::ResolveHost("127.0.0.1", 1000).empty());
    plat::Stop();
}
