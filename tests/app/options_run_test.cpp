// The options panel in whole headless runs of the program, driven by input
// scripts as a player drives it: binding a key, dragging a volume slider to
// its ends, and applying another resolution.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/program_folder.h"

namespace fs = std::filesystem;

namespace {

using wf::test::Slurp;

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Loading and the engine test take about 9 s of virtual time: the scripts
// start at 12 s, on the front end. Tab opens the panel in ten frames.
class OptionsRun : public wf::test::ProgramFolder {
protected:
    OptionsRun() : ProgramFolder("options-run") {}
    // Runs the program on `script`; the exit code.
    int Run(const std::string& script, const std::string& extra = "") {
        WriteScript(script);
        return ProgramFolder::Run("--headless --input input.txt " + extra).exitCode;
    }
};

}  // namespace

TEST_F(OptionsRun, TabPointHoldWReleaseTabBindsPlayerOneUpToW) {
    // Player 1's "up" button is 48x48 at (300, 30) on the open panel.
    ASSERT_EQ(Run("12000 press 9\n"
                  "12400 mouse 324 54\n"
                  "12500 down 87\n"
                  "12600 up 87\n"
                  "12700 mouse 700 700\n"
                  "12800 press 9\n"),
              0)
        << Slurp(dir / "stderr.txt");
    const std::string setup = Setup();
    EXPECT_NE(setup.find("[Controls]\r\nKey=0,87\r\nKey=3,37\r\n"), std::string::npos) << setup;
    EXPECT_EQ(setup.find("Key=0,38"), std::string::npos);
}

TEST_F(OptionsRun, MasterSliderDraggedNearItsEndsStoresSilenceOrFull) {
    // The master slider's track starts at x 1000 (1280 - 280), y 90 on the
    // open panel; the value is the pointer's distance from 1000, plus 2.
    struct Case {
        int pointerX;
        const char* stored;
    } cases[] = {{1001, "Master = 0\r\n"}, {1095, "Master = 100\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(Run("12000 press 9\n"
                      "12400 mouse 1050 95\n"
                      "12450 mousedown 1\n"
                      "12600 mouse " + std::to_string(c.pointerX) + " 95\n"
                      "12800 mouseup 1\n"
                      "12900 press 9\n"),
                  0)
            << Slurp(dir / "stderr.txt");
        EXPECT_NE(Setup().find(c.stored), std::string::npos) << Setup();
    }
}

TEST_F(OptionsRun, ApplyAnotherResolutionReopensTheDisplayAndTestsTheEngineAgain) {
    // 800x600 is entry 2 of the headless machine's modes; Right on the
    // resolution row moves to 1024x768, then "Apply" (its text at y 278).
    ASSERT_EQ(Run("12000 press 9\n"
                  "12400 mouse 150 120\n"
                  "12500 press 39\n"
                  "12600 mouse 30 288\n"
                  "12700 mousedown 1\n"
                  "12720 mouseup 1\n",
                  "--max-ms 40000"),
              0)
        << Slurp(dir / "stderr.txt");
    const std::string log = Log();
    const size_t changed = log.find("Applying Graphical Settings\r\n\tChanged Graphics Mode ingame.\r\n");
    ASSERT_NE(changed, std::string::npos) << log;
    const size_t reopened = log.find("\tResolution : 1024x768,0\r\n", changed);
    EXPECT_NE(reopened, std::string::npos) << log;
    // The engine test ran again at the new size; loading finished only once.
    EXPECT_EQ(Occurrences(log, "Starting Engine Test"), 2u) << log;
    EXPECT_NE(log.find("Starting Engine Test", reopened), std::string::npos);
    EXPECT_EQ(Occurrences(log, "Finished Loading"), 1u);
    EXPECT_NE(Setup().find("Width=1024\r\nHeight=768\r\n"), std::string::npos) << Setup();
}
