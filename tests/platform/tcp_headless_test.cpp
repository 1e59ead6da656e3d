// The headless twin of TCP: canned exchanges answered byte for byte, what
// the program sent kept for the test, and time-outs paid in virtual time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "platform/testing.h"

using namespace wf;
namespace fs = std::filesystem;

namespace {

// Escapes such as \n and \xF6 reach the file as text and are decoded by the net-file reader. The
// two request lines join with no separator into "GET /262/top HTTP/1.0\nHost:
// scores.test\n\n\r\n". Each "answer" line adds \r\n, so "answer" with nothing after it gives a
// bare \r\n, while "answer-raw" adds nothing. The second block for the same host and port is the
// next exchange in turn.
const char kNet[] =
    "# two answers from the score server, then silence elsewhere\n"
    "host scores.test:80\n"
    "  request GET /262/top HTTP/1.0\\nHost: scores.test\\n\n"
    "  request \\n\\r\\n\n"
    "  answer HTTP/1.0 200 OK\n"
    "  answer\n"
    "  answer-raw 1;Ann;500\\n2;B\\xF6;40\n"
    "host scores.test:80\n"
    "  answer-raw second\n"
    "refuse down.test:80\n"
    "silent slow.test:80\n";

class HeadlessTcp : public ::testing::Test {
protected:
    // The process id keeps the net files of test processes running at once apart.
    fs::path file = fs::temp_directory_path() / ("wf-net-" + std::to_string(::getpid()) + ".txt");
    // Stops the back end and deletes the file, so every test starts from a new Start and an empty
    // record.
    void TearDown() override {
        plat::Stop();
        fs::remove(file);
    }
    ::testing::AssertionResult StartWith(const std::string& net) {
        // Binary mode writes the bytes unchanged, so line endings in the text reach the reader
        // just as given.
        std::ofstream(file, std::ios::binary) << net;
        plat::StartOptions o;
        o.backend = plat::Backend::Headless;
        o.netFile = file.string();
        // On failure the back end's own message becomes the assertion message.
        if (!plat::Start(o)) return ::testing::AssertionFailure() << plat::LastError();
        return ::testing::AssertionSuccess();
    }
    // Resolves through the net file, expects exactly one address and connects to port 80; returns
    // 0 without connecting if nothing resolved.
    plat::TcpId Open(const std::string& host) {
        std::vector<std::string> found = plat::ResolveHost(host, 1000);
        EXPECT_EQ(found.size(), 1u) << plat::LastError();
        return found.empty() ? 0 : plat::TcpConnect(found[0], 80, 1000);
    }
};

}  // namespace

TEST_F(HeadlessTcp, CannedAnswerComesBackByteForByte) {
    ASSERT_TRUE(StartWith(kNet));
    plat::TcpId id = Open("Scores.Test");  // names compare without case, as in DNS
    ASSERT_NE(id, 0) << plat::LastError();
    const std::string request = "GET /262/top HTTP/1.0\nHost: scores.test\n\n\r\n";
    // The request is split after 10 bytes, so the matching has to work on everything sent so far,
    // not on a single write.
    ASSERT_TRUE(plat::TcpWrite(id, request.substr(0, 10), 100));
    ASSERT_TRUE(plat::TcpWrite(id, request.substr(10), 100));
    std::string all, part;
    // Reads of at most 7 bytes; 20 reads allow 140 bytes, well over the answer, and the loop stops
    // at the first read that fails.
    for (int i = 0; i < 20 && plat::TcpRead(id, part, 7, 100); ++i) all += part;
    EXPECT_EQ(all, "HTTP/1.0 200 OK\r\n\r\n1;Ann;500\n2;B\xF6;40");
    EXPECT_TRUE(plat::TcpAtEnd(id));
    plat::TcpClose(id);
    // One record entry for each connection; the host is stored as "scores.test" even though it was
    // opened as "Scores.Test", and "sent" holds both writes joined.
    ASSERT_EQ(plat::HeadlessNetRecord().size(), 1u);
    EXPECT_EQ(plat::HeadlessNetRecord()[0].host, "scores.test");
    EXPECT_EQ(plat::HeadlessNetRecord()[0].port, 80);
    EXPECT_EQ(plat::HeadlessNetRecord()[0].sent, request);
}

TEST_F(HeadlessTcp, LinesSplitAsOnTheRealBackEndAndConnectionsTakeExchangesInTurn) {
    ASSERT_TRUE(StartWith(kNet));
    plat::TcpId first = Open("scores.test");
    ASSERT_TRUE(plat::TcpWrite(first, "GET /262/top HTTP/1.0\nHost: scores.test\n\n\r\n", 100));
    std::vector<std::string> lines;
    std::string line;
    // Both \r\n and \n end a line, the empty answer gives an empty line, and the last piece, which
    // has no line ending, still comes back as a line once the answer is used up.
    for (int i = 0; i < 20 && !plat::TcpAtEnd(first); ++i)
        if (plat::TcpReadLine(first, line, 64, 100)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"HTTP/1.0 200 OK", "", "1;Ann;500", "2;B\xF6;40"}));
    // Once the answer is used up, reading another line fails.
    EXPECT_FALSE(plat::TcpReadLine(first, line, 64, 100));
    // The second exchange expects no request; the last one listed repeats.
    for (int n = 0; n < 2; ++n) {
        plat::TcpId next = Open("scores.test");
        ASSERT_TRUE(plat::TcpReadLine(next, line, 64, 100)) << plat::LastError();
        EXPECT_EQ(line, "second");
        EXPECT_TRUE(plat::TcpAtEnd(next));
    }
    // Three connections give three record entries, even the two that sent nothing.
    EXPECT_EQ(plat::HeadlessNetRecord().size(), 3u);
}

TEST_F(HeadlessTcp, UnknownHostsRefusalsAndOverlongLines) {
    ASSERT_TRUE(StartWith(kNet));
    EXPECT_TRUE(plat::ResolveHost("elsewhere.test", 1000).empty());
    EXPECT_NE(plat::LastError().find("not in the net file"), std::string::npos) << plat::LastError();
    EXPECT_EQ(plat::TcpConnect("down.test", 80, 1000), 0);
    EXPECT_NE(plat::LastError().find("refused"), std::string::npos) << plat::LastError();
    // The host is listed, but only for port 80, so port 8080 is refused.
    EXPECT_EQ(plat::TcpConnect("scores.test", 8080, 1000), 0);  // listed host, other port
    plat::TcpId id = Open("scores.test");
    ASSERT_TRUE(plat::TcpWrite(id, "GET /262/top HTTP/1.0\nHost: scores.test\n\n\r\n", 100));
    std::string line;
    // The first answer line, "HTTP/1.0 200 OK", is 15 bytes, more than the limit of 10, so the
    // read fails and the connection is ended.
    EXPECT_FALSE(plat::TcpReadLine(id, line, 10, 100));
    EXPECT_NE(plat::LastError().find("longer than 10"), std::string::npos) << plat::LastError();
    EXPECT_TRUE(plat::TcpAtEnd(id));
    EXPECT_EQ(plat::HeadlessNetRecord().size(), 1u);  // refused connections sent nothing
}

TEST_F(HeadlessTcp, SilenceCostsTheTimeOutInVirtualTime) {
    ASSERT_TRUE(StartWith(kNet));
    plat::TcpId id = Open("slow.test");
    ASSERT_NE(id, 0) << plat::LastError();
    EXPECT_TRUE(plat::TcpWrite(id, "anything", 100));
    uint32_t before = plat::ClockMs();
    std::string line;
    EXPECT_FALSE(plat::TcpReadLine(id, line, 64, 5000));
    EXPECT_NE(plat::LastError().find("within 5000 ms"), std::string::npos) << plat::LastError();
    // The clock moves only by virtual time: the 5000 ms time-out plus 1 ms for the read itself.
    EXPECT_EQ(plat::ClockMs() - before, 5001u);  // the time-out, and one for the read
    EXPECT_FALSE(plat::TcpAtEnd(id));
    EXPECT_EQ(plat::HeadlessNetRecord().at(0).sent, "anything");
}

TEST_F(HeadlessTcp, AnUnfinishedRequestWaitsAndAWrongOneIsHungUpOn) {
    ASSERT_TRUE(StartWith(kNet));
    plat::TcpId id = Open("scores.test");
    // Sends only the start of the expected request.
    ASSERT_TRUE(plat::TcpWrite(id, "GET /262/top", 100));
    std::string line;
    uint32_t before = plat::ClockMs();
    // An unfinished prefix is no mismatch, so the read just waits out its 250 ms (251 with the
    // read) and the connection stays open.
    EXPECT_FALSE(plat::TcpReadLine(id, line, 64, 250));
    EXPECT_EQ(plat::ClockMs() - before, 251u);
    // The bytes now read "GET /262/top HTTP/1.1\n", which differs from the expected
    // "HTTP/1.0\nHost..." and so cannot match any more.
    ASSERT_TRUE(plat::TcpWrite(id, " HTTP/1.1\n", 100));
    EXPECT_FALSE(plat::TcpReadLine(id, line, 64, 250));
    EXPECT_NE(plat::LastError().find("did not match"), std::string::npos) << plat::LastError();
    EXPECT_TRUE(plat::TcpAtEnd(id));
}

TEST_F(HeadlessTcp, WithoutANetFileNoHostResolves) {
    plat::StartOptions o;
    o.backend = plat::Backend::Headless;
    ASSERT_TRUE(plat::Start(o));
    // With no net file, not even localhost or a numeric loopback address resolves.
    for (const char* name : {"localhost", "127.0.0.1", "scores.test"})
        EXPECT_TRUE(plat::ResolveHost(name, 1000).empty()) << name;
    EXPECT_EQ(plat::TcpConnect("127.0.0.1", 80, 1000), 0);
}

TEST_F(HeadlessTcp, AMalformedNetFileIsRefusedWithItsLineNumber) {
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"# fine\nhost a:80\nreply x\n", "line 3"},            // unknown word
        {"request GET\n", "line 1"},                           // outside a host block
        {"host a:80\n\n  answer bad \\q escape\n", "line 3"},  // unknown escape
        {"host a:80\nanswer-raw \\x4\n", "line 2"},            // short hex escape
        {"host a\n", "line 1"},                                // no port
        {"host a:0\n", "line 1"},
        {"host a:65536\n", "line 1"},
        {"host :80\n", "line 1"},
        {"silent a:80\nhost a:80\n", "line 2"},                // one server, two natures
        {"refuse a:80\nrefuse a:80\n", "line 2"},
        {"host a:80\nrefuse b:80\nanswer late\n", "line 3"},   // a refusal ends the block
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(StartWith(c.text)) << c.text;
        EXPECT_NE(plat::LastError().find(c.where), std::string::npos) << c.text << " -> " << plat::LastError();
        // A refused net file must leave no back end running.
        EXPECT_EQ(plat::Active(), plat::Backend::None) << c.text;
    }
    plat::StartOptions o;
    o.backend = plat::Backend::Headless;
    o.netFile = (fs::temp_directory_path() / "wf-no-such-net-file.txt").string();
    // A file that does not exist fails Start with its own message.
    EXPECT_FALSE(plat::Start(o));
    EXPECT_NE(plat::LastError().find("cannot read net file"), std::string::npos) << plat::LastError();
}

TEST_F(HeadlessTcp, AnOversizedNetFileIsRefused) {
    // 2 << 20 is 2 MiB of 'x' behind "# "; even a single comment line of that size is refused.
    EXPECT_FALSE(StartWith("# " + std::string(2 << 20, 'x') + "\n"));
    EXPECT_NE(plat::LastError().find("larger than"), std::string::npos) << plat::LastError();
}
