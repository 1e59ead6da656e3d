// Whole-program runs: the real `zandrop` of build/dist started in a scratch
// copy of its folder (shared assets linked in), with what it printed and
// wrote there read back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/framework.h"

namespace wf::test {

inline const std::string kZandrop = std::string(WF_DIST_DIR) + "/zandrop";

// The whole file, or "" when it cannot be read.
inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RunResult {
    int exitCode = -1;
    std::string stderrText;
};

class ProgramFolder : public ::testing::Test {
protected:
    explicit ProgramFolder(std::string name) : name_(std::move(name)) {}
    std::unique_ptr<ScratchGame> game;
    std::filesystem::path dir;
    void SetUp() override {
        game = std::make_unique<ScratchGame>(name_, true);
        dir = game->root();
    }
    void TearDown() override { game.reset(); }

    // Runs `zandrop ARGS` in the folder (with `env` before it); a run that
    // does not end within five minutes is stopped and counts as failed.
    RunResult Run(const std::string& args, const std::string& env = "") {
        const std::string errFile = (dir / "stderr.txt").string();
        const std::string cmd = "cd '" + dir.string() + "' && " + env + " timeout 300 '" + kZandrop + "' " + args +
                                " 2>'" + errFile + "' >/dev/null";
        const int status = std::system(cmd.c_str());
        RunResult r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.stderrText = Slurp(errFile);
        return r;
    }
    void WriteScript(const std::string& text) { std::ofstream(dir / "input.txt") << text; }
    std::string Setup() const { return Slurp(dir / "Files" / "Setup.ini"); }
    std::string Log() const { return Slurp(dir / "Files" / "Debug.txt"); }

private:
    std::string name_;
};

}  // namespace wf::test
