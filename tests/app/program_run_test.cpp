// The whole program, started as players and scripts start it: headless runs
// from start-up to the exit screen, and the ways a start can go wrong.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <vector>

#include "app/screens.h"
#include "tests/support/program_folder.h"

namespace fs = std::filesystem;

namespace {

using wf::test::kZandrop;
using wf::test::RunResult;
using wf::test::Slurp;

// A scratch folder laid out like build/dist (shared assets linked in).
class ProgramRun : public wf::test::ProgramFolder {
protected:
    ProgramRun() : ProgramFolder("run") {}
};

const char kBanner[] =
    "Orlund's Weekforge Engine\r\n"
    "----------------------------\r\n"
    "Week #262\r\n"
    "----------------------------\r\n"
    "#262 : Quillan's Zandrop\r\n"
    "----------------------------\r\n"
    "\r\n"
    "Loading\r\n";

}  // namespace

TEST_F(ProgramRun, HeadlessRunGoesFromStartUpToTheExitScreen) {
    WriteScript("12000 press 65\n");  // loading and the engine test take about 9 s of virtual time
    RunResult r = Run("--headless --input input.txt");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    std::string log = Slurp(dir / "Files" / "Debug.txt");
    ASSERT_EQ(log.substr(0, sizeof kBanner - 1), kBanner);
    // Start-up lines in their order, then the goodbye.
    const char* inOrder[] = {"Setting Audio Driver\r\n",
                             "Set Audio Driver\r\n\r\n",
                             "\tRequested Resolution : 800x600\r\n\tSetup Loaded\r\n\r\n",
                             "Grabbing Previous Scores\r\n\r\n",
                             "Applying Graphical Settings\r\n",
                             "\tUsing OpenGL Driver\r\n",
                             "\tResolution : 800x600,0\r\n",
                             "Finished Loading\r\n",
                             "Closing Up\r\n\r\nBye!\r\n\r\nPlay again, soon!!\r\n"};
    size_t at = 0;
    for (const char* line : inOrder) {
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.substr(log.size() - 20), "Play again, soon!!\r\n");
    // The settings were written at the exit screen, beside the log.
    EXPECT_TRUE(fs::exists(dir / "Files" / "Setup.ini"));
    EXPECT_FALSE(fs::exists(dir / "Files" / "262" / "crash.dat"));
}

TEST_F(ProgramRun, EscapeOnTheFrontEndLeavesThroughTheExitScreen) {
    WriteScript("12000 down 27\n");
    RunResult r = Run("--headless --input input.txt --max-ms 600000 --frame-log frames.txt");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    std::string frames = Slurp(dir / "frames.txt");
    long long count = 0, ms = 0;
    ASSERT_EQ(std::sscanf(frames.c_str(), "frames %lld\nms %lld", &count, &ms), 2) << frames;
    // The front end ran from the end of loading until Escape, far short of max-ms.
    EXPECT_GT(count, 10);
    EXPECT_LT(ms, 10000);
}

TEST_F(ProgramRun, AltF4LeavesThroughTheExitScreen) {
    for (const char* alt : {"164", "165"}) {
        SCOPED_TRACE(alt);
        WriteScript(std::string("12000 down ") + alt + "\n12010 down 115\n");
        RunResult r = Run("--headless --input input.txt --max-ms 600000 --frame-log frames.txt");
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        std::string log = Slurp(dir / "Files" / "Debug.txt");
        EXPECT_NE(log.find("Finished Loading\r\n"), std::string::npos);
        EXPECT_EQ(log.substr(log.size() - 20), "Play again, soon!!\r\n");
        long long count = 0, ms = 0;
        ASSERT_EQ(std::sscanf(Slurp(dir / "frames.txt").c_str(), "frames %lld\nms %lld", &count, &ms), 2);
        EXPECT_LT(ms, 10000);  // it left soon after the keys, not at max-ms
    }
}

// Keys that act on a press act on a tap: down and up within one frame's
// time (the front end is up by 12 s of virtual time). Alt is 164 or 165, F4 115.
TEST_F(ProgramRun, QuickTapsReachTheExitScreen) {
    struct Case {
        const char* what;
        const char* script;
        bool leaves;
    } cases[] = {
        {"Escape tapped", "12000 down 27\n12002 up 27\n", true},
        {"F4 tapped under a tapped Alt", "12000 down 164\n12001 down 115\n12003 up 115\n12004 up 164\n", true},
        {"F4 tapped with right Alt held", "12000 down 165\n12100 down 115\n12102 up 115\n", true},
        {"Alt tapped with F4 held", "12000 down 115\n12100 down 164\n12102 up 164\n", true},
        {"Alt tapped, then F4", "12000 down 164\n12002 up 164\n12100 down 115\n12102 up 115\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteScript(c.script);
        RunResult r = Run("--headless --input input.txt --max-ms 40000 --frame-log frames.txt");
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        long long count = 0, ms = 0;
        ASSERT_EQ(std::sscanf(Slurp(dir / "frames.txt").c_str(), "frames %lld\nms %lld", &count, &ms), 2);
        // Leaving on the keys ends the frames within a few seconds; otherwise
        // they run on until the close request at 40 s.
        if (c.leaves) EXPECT_LT(ms, 10000);
        else EXPECT_GT(ms, 25000);
    }
}

TEST_F(ProgramRun, TenThousandFramesRunInAFewSecondsOfWallTime) {
    // 10,000 frames at 60 a second is about 167 s of virtual time, after
    // about 9 s of loading.
    WriteScript("# nothing but time passing\n");
    auto t0 = std::chrono::steady_clock::now();
    RunResult r = Run("--headless --input input.txt --max-ms 180000 --frame-log frames.txt");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    long long count = 0, ms = 0;
    ASSERT_EQ(std::sscanf(Slurp(dir / "frames.txt").c_str(), "frames %lld\nms %lld", &count, &ms), 2);
    EXPECT_GE(count, 10000);
    // Not a speed test: a loop that waits on the real clock would take minutes.
    EXPECT_LT(seconds, 60.0);
    std::printf("[ run ] %lld headless frames in %.2f s of wall time\n", count, seconds);
}

// "Files/262/" ships empty and archive tools drop empty folders; "Files/"
// itself can go too. Missing folders are made and every write lands in them,
// never above the install, however often the settings are saved.
TEST_F(ProgramRun, MissingFoldersAreMadeAndNothingIsWrittenOutsideThem) {
    struct Case {
        const char* name;
        fs::path install;  // where the program runs
        const char* remove;
    };
    const Case cases[] = {
        {"no game folder", dir, "Files/262"},
        {"no Files folder", dir / "a" / "b", "Files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(c.install);
        fs::remove_all(c.install / c.remove);
        std::ofstream(dir / "input.txt") << "12000 press 9\n12100 press 9\n";
        RunResult r = Run("--headless --input '" + (dir / "input.txt").string() + "'", "cd '" + c.install.string() + "' &&");
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_TRUE(fs::is_directory(c.install / "Files" / "262"));
        const std::string log = Slurp(c.install / "Files" / "Debug.txt");
        EXPECT_EQ(log.substr(0, sizeof kBanner - 1), kBanner);
        EXPECT_NE(log.find("Play again, soon!!"), std::string::npos);
        EXPECT_TRUE(fs::exists(c.install / "Files" / "Setup.ini"));
        for (fs::path up = c.install; up != dir.parent_path(); up = up.parent_path())
            EXPECT_FALSE(fs::exists(up / "Setup.ini")) << up;
        EXPECT_FALSE(fs::exists(c.install / "Files" / "crash.dat"));
        EXPECT_FALSE(fs::exists(c.install / "Files" / "262" / "crash.dat"));
    }
}

// The machine's millisecond clock counts from boot and is cut to 32 bits: past
// 2^31 (25 days up) and just before the wrap, loading and the front end run as
// they do from 0.
TEST_F(ProgramRun, StartsTheSameWithTheClockPastHalfAWrapOrJustBeforeIt) {
    struct Outcome {
        long long frames = -1, ms = -1;
    };
    auto runAt = [&](const std::string& clock) {
        RunResult r = Run("--headless --max-ms 15000 --frame-log frames.txt --clock-start " + clock, "timeout 120");
        EXPECT_EQ(r.exitCode, 0) << clock << ": " << r.stderrText;
        EXPECT_NE(Slurp(dir / "Files" / "Debug.txt").find("Finished Loading\r\n"), std::string::npos) << clock;
        Outcome o;
        EXPECT_EQ(std::sscanf(Slurp(dir / "frames.txt").c_str(), "frames %lld\nms %lld", &o.frames, &o.ms), 2);
        return o;
    };
    const Outcome from0 = runAt("0");
    EXPECT_GT(from0.frames, 60);
    for (const char* clock : {"2147484648", "4294962296"}) {
        const Outcome o = runAt(clock);
        EXPECT_NEAR(o.frames, from0.frames, 1) << clock;
        EXPECT_NEAR(o.ms, from0.ms, 20) << clock;
    }
}

// The system asking the program to end (a "term" in the script stands for
// SIGTERM): the settings are saved through the exit screen, which ends
// without waiting for a key.
TEST_F(ProgramRun, TerminationSavesAndEndsWithoutWaitingForAKey) {
    WriteScript("12000 term\n");
    RunResult r = Run("--headless --input input.txt --max-ms 100000000 --frame-log frames.txt", "timeout 120");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string log = Slurp(dir / "Files" / "Debug.txt");
    EXPECT_EQ(log.substr(log.size() - 20), "Play again, soon!!\r\n");
    EXPECT_TRUE(fs::exists(dir / "Files" / "Setup.ini"));
    EXPECT_FALSE(fs::exists(dir / "Files" / "262" / "crash.dat"));
    long long count = 0, ms = 0;
    ASSERT_EQ(std::sscanf(Slurp(dir / "frames.txt").c_str(), "frames %lld\nms %lld", &count, &ms), 2);
    EXPECT_LT(ms, 10000);
}

// Every kind of bad "Setup.ini": the program starts and ends normally; one it
// cannot read is named in the log and left exactly as it was.
TEST_F(ProgramRun, BadSettingsFilesNeverStopTheProgramNorGetLost) {
    const fs::path setup = dir / "Files" / "Setup.ini";
    const std::string p = "'" + setup.string() + "'";
    struct Case {
        const char* kind;
        std::string make;
        bool readable;
    };
    const Case cases[] = {
        {"empty", ": >" + p, true},
        {"truncated", "printf '[Graphics]\\r\\nWid' >" + p, true},
        {"random bytes", "head -c 65536 /dev/urandom >" + p, true},
        {"enormous", "truncate -s 64M " + p, false},
        {"folder", "mkdir " + p, false},
        {"FIFO", "mkfifo " + p, false},
        {"endless device", "ln -s /dev/zero " + p, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(std::system(("rm -rf " + p + " && " + c.make).c_str()), 0);
        const auto before = fs::symlink_status(setup).type();
        RunResult r = Run("--headless --max-ms 15000", "timeout 120");
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        const std::string log = Slurp(dir / "Files" / "Debug.txt");
        EXPECT_NE(log.find("\tRequested Resolution : 800x600\r\n"), std::string::npos);
        EXPECT_NE(log.find("Play again, soon!!"), std::string::npos);
        const size_t named = log.find("Setup.ini could not be read");
        EXPECT_EQ(named != std::string::npos, !c.readable) << log.substr(0, 600);
        EXPECT_EQ(log.find("Setup.ini", named + 1), std::string::npos) << "named more than once";
        EXPECT_EQ(fs::symlink_status(setup).type(), before);
        if (c.kind == std::string("enormous")) {
            EXPECT_EQ(fs::file_size(setup), 64u << 20);
        }
        if (c.readable) {
            EXPECT_EQ(Slurp(setup).rfind("[Graphics]\r\n", 0), 0u);
        }
    }
}

// The input script is named on the command line: one the program cannot use
// stops it at once with one line naming the file, whatever kind it is.
TEST_F(ProgramRun, BadInputScriptsStopWithOneLineNamingThem) {
    const std::string p = "'" + (dir / "input.txt").string() + "'";
    struct Case {
        const char* kind;
        std::string make;
        int exitCode;
        const char* said;
    };
    const Case cases[] = {
        {"empty", ": >" + p, 0, ""},
        {"random bytes", "head -c 4096 /dev/urandom >" + p, 2, "line 1"},
        {"enormous", "truncate -s 64M " + p, 2, "larger than"},
        {"folder", "mkdir " + p, 2, "folder"},
        {"FIFO", "mkfifo " + p, 2, "not a plain file"},
        {"endless device", "ln -s /dev/zero " + p, 2, "not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(std::system(("rm -rf " + p + " && " + c.make).c_str()), 0);
        RunResult r = Run("--headless --input input.txt --max-ms 15000", "timeout 120");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.stderrText;
        if (c.exitCode == 0) continue;
        EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
        EXPECT_NE(r.stderrText.find("input"), std::string::npos) << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.said), std::string::npos) << r.stderrText;
    }
}

// A "Files/" the program cannot write to is said on stderr: once for the log
// and once for the settings, not once per attempt.
TEST_F(ProgramRun, UnwritableLogAndSettingsAreSaidOnceEach) {
    fs::create_directory(dir / "Files" / "Debug.txt");
    fs::create_directory(dir / "Files" / "Setup.ini.tmp");
    WriteScript("12000 press 9\n12100 press 9\n12200 press 9\n");
    RunResult r = Run("--headless --input input.txt");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 2) << r.stderrText;
    EXPECT_NE(r.stderrText.find((dir / "Files" / "Debug.txt").string() + "\": Is a directory"), std::string::npos)
        << r.stderrText;
    EXPECT_NE(r.stderrText.find((dir / "Files" / "Setup.ini").string() + "\": Is a directory"), std::string::npos)
        << r.stderrText;
}

TEST_F(ProgramRun, MalformedScriptStopsWithItsLineNumber) {
    WriteScript("10 down 65\n20 down 65\n30 jump 3\n");
    RunResult r = Run("--headless --input input.txt");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.stderrText.find("line 3"), std::string::npos) << r.stderrText;
    EXPECT_FALSE(fs::exists(dir / "Files" / "Debug.txt"));
}

TEST_F(ProgramRun, BadCommandLinesAreRefused) {
    for (const char* args : {"--max-ms", "--headless --max-ms soon", "--bogus", "--input x.txt"}) {
        RunResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.stderrText.find("zandrop:"), std::string::npos) << args;
    }
}

TEST_F(ProgramRun, NoDisplayGivesOneClearLineAndAFailure) {
    RunResult r = Run("", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.stderrText.find("--headless"), std::string::npos) << r.stderrText;
    // One line, no crash report.
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
}

TEST_F(ProgramRun, HelpListsEveryOptionAndLeavesBeforeStartUp) {
    const std::string out = (dir / "help.txt").string();
    const int status = std::system(("cd '" + dir.string() + "' && '" + kZandrop + "' --help >'" + out + "' 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = Slurp(out);
    for (const char* option :
         {"--help", "--version", "--headless", "--input", "--net", "--date", "--record", "--frame-log",
          "--clock-start", "--max-ms"})
        EXPECT_NE(text.find(option), std::string::npos) << option << " missing from:\n" << text;
    EXPECT_FALSE(fs::exists(dir / "Files" / "Debug.txt"));
}

TEST_F(ProgramRun, VersionPrintsOneLineAndLeavesBeforeStartUp) {
    const std::string out = (dir / "version.txt").string();
    // No display and no home: asking for the version needs neither.
    const int status = std::system(("cd '" + dir.string() + "' && env -u DISPLAY -u HOME '" + kZandrop +
                                    "' --version >'" + out + "' 2>&1")
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Slurp(out), wf::LaunchVersion);
    EXPECT_TRUE(std::regex_match(Slurp(out), std::regex("zandrop [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << Slurp(out);
    EXPECT_FALSE(fs::exists(dir / "Files" / "Debug.txt"));
    EXPECT_FALSE(fs::exists(dir / "Files" / "Setup.ini"));
}

// Headless runs are replays: the same script and options give the same log,
// byte for byte, whatever the machine's speed.
TEST_F(ProgramRun, TheSameScriptTwiceGivesTheSameLogAndDrawing) {
    // Each run: its log and the digest of every call it drew.
    auto runScript = [&](const std::string& script) {
        WriteScript(script);
        RunResult r = Run("--headless --input input.txt --max-ms 600000 --frame-log frames.txt");
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        const std::string frames = Slurp(dir / "frames.txt");
        const size_t at = frames.find("draw-calls ");
        // The second run starts as the first did: no settings written since.
        fs::remove(dir / "Files" / "Setup.ini");
        return std::make_pair(Slurp(dir / "Files" / "Debug.txt"),
                              at == std::string::npos ? std::string() : frames.substr(at));
    };
    const auto first = runScript("12000 press 65\n13000 down 27\n");
    const auto second = runScript("12000 press 65\n13000 down 27\n");
    EXPECT_NE(first.first.find("Finished Loading\r\n"), std::string::npos) << first.first;
    EXPECT_EQ(first.first, second.first);
    ASSERT_NE(first.second.find("draw-digest "), std::string::npos) << first.second;
    EXPECT_EQ(first.second.find("draw-calls 0\n"), std::string::npos) << first.second;
    EXPECT_EQ(first.second, second.second);
    // The digest does tell runs apart: leaving a second later draws more frames.
    const auto later = runScript("12000 press 65\n14000 down 27\n");
    EXPECT_NE(first.second, later.second);
}

// A whole session through the game's seam: start with Z, pause, pick Quit,
// back on the front end leave with Escape. The exit screen saves the scores
// the game recorded and the settings, and says goodbye in the log.
TEST_F(ProgramRun, AGameQuitFromThePauseMenuIsRecordedAndSavedAtTheExit) {
    WriteScript(
        "12000 down 90\n12100 up 90\n"   // start
        "13000 down 27\n13100 up 27\n"   // pause
        "13500 down 40\n13600 up 40\n"   // Quit
        "14000 down 32\n14100 up 32\n"   // choose it
        "16500 press 13\n"               // the name as offered
        "17500 down 27\n17600 up 27\n"   // leave the front end
        "18500 press 65\n");             // leave the exit screen
    RunResult r = Run("--headless --input input.txt --max-ms 600000 --frame-log frames.txt");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string log = Slurp(dir / "Files" / "Debug.txt");
    EXPECT_EQ(log.substr(log.size() - 42), "Closing Up\r\n\r\nBye!\r\n\r\nPlay again, soon!!\r\n");
    EXPECT_TRUE(fs::exists(dir / "Files" / "Setup.ini"));
    ASSERT_TRUE(fs::exists(dir / "Files" / "262" / "nuscores.dat"));
    // The login line and one record.
    const std::string scores = Slurp(dir / "Files" / "262" / "nuscores.dat");
    EXPECT_EQ(std::count(scores.begin(), scores.end(), '\n'), 2) << scores;
    long long count = 0, ms = 0;
    ASSERT_EQ(std::sscanf(Slurp(dir / "frames.txt").c_str(), "frames %lld\nms %lld", &count, &ms), 2);
    // Quit ended the game: the Escape at 17.5 s found the front end and
    // left, rather than pausing a game still running.
    EXPECT_LT(ms, 14000);
}

// A minute of every key and mouse button mashed on the front end, in games
// and in the pause menu, then Escape joins in and reaches the exit screen:
// the program ends normally and leaves a "Setup.ini" the next start reads.
TEST_F(ProgramRun, MashingEveryKeyAndButtonNeverBreaksItNorItsSettings) {
    std::mt19937 random(26212);
    std::ostringstream script;
    std::vector<int> held;
    for (int ms = 6000; ms < 90000; ms += 7 + int(random() % 40)) {
        // Escape only in the last part; F4 never (Alt+F4 would end it early).
        const bool escapeToo = ms > 70000;
        const int kind = int(random() % 10);
        if (kind < 5) {
            int key = 8 + int(random() % 247);
            if (key == 115 || (key == 27 && !escapeToo)) key = 90;  // Z starts games
            script << ms << " down " << key << "\n";
            held.push_back(key);
        } else if (kind < 8 && !held.empty()) {
            const size_t i = random() % held.size();
            script << ms << " up " << held[i] << "\n";
            held.erase(held.begin() + long(i));
        } else if (kind == 8) {
            script << ms << " mouse " << random() % 800 << " " << random() % 600 << "\n";
        } else {
            script << ms << (random() % 2 ? " mousedown " : " mouseup ") << 1 + random() % 3 << "\n";
        }
    }
    for (int key : held) script << 90000 << " up " << key << "\n";
    script << "90500 down 27\n90600 up 27\n92000 press 65\n";
    WriteScript(script.str());
    RunResult r = Run("--headless --input input.txt --max-ms 200000", "timeout 300");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string log = Slurp(dir / "Files" / "Debug.txt");
    EXPECT_EQ(log.substr(log.size() - 20), "Play again, soon!!\r\n");
    // The mashing did reach the screens: games were played and pictures taken.
    EXPECT_TRUE(fs::exists(dir / "Files" / "262" / "nuscores.dat"));
    EXPECT_NE(log.find("\tSaved Screenshot 1\r\n"), std::string::npos);
    const std::string setup = Slurp(dir / "Files" / "Setup.ini");
    EXPECT_EQ(setup.rfind("[Graphics]\r\n", 0), 0u) << setup;
    // The next start reads it as it was written.
    RunResult again = Run("--headless --max-ms 15000", "timeout 120");
    EXPECT_EQ(again.exitCode, 0) << again.stderrText;
    const std::string log2 = Slurp(dir / "Files" / "Debug.txt");
    EXPECT_EQ(log2.find("could not be read"), std::string::npos) << log2;
    EXPECT_EQ(Slurp(dir / "Files" / "Setup.ini"), setup);
}
