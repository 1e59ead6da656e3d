// The developer tool in build/dist: "check" prints the finds of the embedded
// bank and says on stderr when the list was cut, and "build" remakes the embedded
// stream from the committed list.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/words/word_test_support.h"
#include "words/word_bank.h"
#include "words/word_lookup.h"

namespace wf {
namespace {

using test::ReadBytes;
using test::ScratchDir;
using test::WordTest;

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs the tool in the working folder; arguments are single-quoted.
ToolRun RunTool(const std::vector<std::string>& args) {
    std::string command = "'" + std::string(WF_DIST_DIR) + "/zandrop-words'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " 2>tool-stderr.txt";
    ToolRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadBytes("tool-stderr.txt");
    return run;
}

class WordTool : public WordTest {
protected:
    ScratchDir dir;
};

TEST_F(WordTool, CheckPrintsTheFindsInOrder) {
    ToolRun run = RunTool({"check", "c*t"});
    ASSERT_EQ(run.status, 0) << run.err;
    LoadWordBank();
    CheckWord("c*t", 1);
    std::string expected;
    for (const WordType& find : WordMatches) expected += find.word + "\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_NE(run.err.find("Check took "), std::string::npos) << run.err;
}

TEST_F(WordTool, ACutListIsPrintedAndSaidOnStderr) {
    ToolRun run = RunTool({"check", "****"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(size_t(std::count(run.out.begin(), run.out.end(), '\n')), kWordMaxFinds);
    EXPECT_NE(run.err.find("list cut"), std::string::npos) << run.err;
    // Five "*" with few finds: all of them, and no such line.
    run = RunTool({"check", "u*n*d*e*r*s"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("UNDERDOES\n"), std::string::npos);
    EXPECT_EQ(run.err.find("list cut"), std::string::npos) << run.err;
    EXPECT_NE(RunTool({}).status, 0);
    EXPECT_NE(RunTool({"chekc", "cat"}).status, 0);
}

TEST_F(WordTool, BuildRemakesTheEmbeddedStream) {
    ToolRun run = RunTool({"build", test::CommittedListPath()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadBytes("sowpods_bank_zip.dat") == EmbeddedResource(kWordBankResource));
    PackWordList(ReadBytes(test::CommittedListPath()));
    std::string plain = ReadBytes("sowpods_bank.dat");
    ASSERT_EQ(plain.size(), kWordBankBytes);
    EXPECT_EQ(std::memcmp(plain.data(), WordBank, kWordBankBytes), 0);

    EXPECT_NE(RunTool({"build", "missing-list.txt"}).status, 0);
}

}  // namespace
}  // namespace wf
