// The whole program given a net file and a date: a good pair runs to the
// exit screen, a bad one stops before anything opens, with a line that says where.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/program_folder.h"

namespace fs = std::filesystem;

namespace {

class ProgramNet : public wf::test::ProgramFolder {
protected:
    ProgramNet() : ProgramFolder("net") {}
};

}  // namespace

TEST_F(ProgramNet, GoodNetFileAndDateRunToTheEnd) {
    std::ofstream(dir / "net.txt") << "host scores.example:80\n  answer HTTP/1.0 200 OK\n";
    wf::test::RunResult r = Run("--headless --max-ms 4000 --net net.txt --date '2026-12-31 23:59:59'");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
}

TEST_F(ProgramNet, BadNetFileOrDateStopsWithAClearLine) {
    std::ofstream(dir / "net.txt") << "host scores.example:80\n  reply HTTP/1.0 200 OK\n";
    wf::test::RunResult r = Run("--headless --net net.txt");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("line 2"), std::string::npos) << r.stderrText;
    EXPECT_FALSE(fs::exists(dir / "Files" / "Debug.txt"));

    r = Run("--headless --date '2026-02-30 10:00:00'");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("YYYY-MM-DD HH:MM:SS"), std::string::npos) << r.stderrText;
}
