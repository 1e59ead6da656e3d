// The whole program given a net file and a date: a good pair runs to the
// exit screen, a bad one stops before anything opens, with a line that says where.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/framework.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode = -1;
    std::string stderrText;
};

RunResult RunZandrop(const fs::path& dir, const std::string& args) {
    fs::path err = dir / "stderr.txt";
    std::string cmd = "cd '" + dir.string() + "' && '" + std::string(WF_DIST_DIR) + "/zandrop' " + args + " 2>'" +
                      err.string() + "' >/dev/null";
    int status = std::system(cmd.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::stringstream s;
    s << in.rdbuf();
    r.stderrText = s.str();
    return r;
}

}  // namespace

TEST(ProgramNet, GoodNetFileAndDateRunToTheEnd) {
    wf::test::ScratchGame game("net-good", true);
    std::ofstream(game.root() / "net.txt") << "host scores.example:80\n  answer HTTP/1.0 200 OK\n";
    RunResult r = RunZandrop(game.root(), "--headless --max-ms 4000 --net net.txt --date '2026-12-31 23:59:59'");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
}

TEST(ProgramNet, BadNetFileOrDateStopsWithAClearLine) {
    wf::test::ScratchGame game("net-bad", true);
    std::ofstream(game.root() / "net.txt") << "host scores.example:80\n  reply HTTP/1.0 200 OK\n";
    RunResult r = RunZandrop(game.root(), "--headless --net net.txt");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("line 2"), std::string::npos) << r.stderrText;
    EXPECT_FALSE(fs::exists(game.root() / "Files" / "Debug.txt"));

    r = RunZandrop(game.root(), "--headless --date '2026-02-30 10:00:00'");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("YYYY-MM-DD HH:MM:SS"), std::string::npos) << r.stderrText;
}
