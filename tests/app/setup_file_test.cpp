// The settings file on disk: reading and writing in "Files/" by its absolute
// path, the atomic replacement, files that exist but cannot be read, the log
// lines, and the automatic audio driver choice.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/state.h"
#include "core/log.h"
#include "app/paths.h"
#include "app/setup.h"
#include "platform/testing.h"
#include "platform/platform.h"
#include "render/controls.h"

namespace wf {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find("\r\n", begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 2;
    }
    return lines;
}

// A fresh "Files/262/" tree in a temporary folder with the log beside it;
// the working directory is restored afterwards.
class SetupFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        SetDefaultControls();
        ResetSetupState();
        startDir_ = plat::CurrentDir();
        char pattern[] = "/tmp/wf_setup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        files_ = root_ + "/Files";
        ASSERT_EQ(mkdir(files_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((files_ + "/262").c_str(), 0755), 0);
        ASSERT_TRUE(ResolvePaths(root_));
        ASSERT_TRUE(OpenLog(root_ + "/Debug.txt"));
    }
    void TearDown() override {
        CloseLog();
        ResetPaths();
        plat::ChangeDir(startDir_);
        std::string command = "rm -rf '" + root_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::vector<std::string> LogLines() {
        std::string text;
        plat::ReadFile(root_ + "/Debug.txt", text, plat::kTextFileLimit);
        return SplitLines(text);
    }
    std::string FileText(const std::string& path) {
        std::string text;
        EXPECT_TRUE(plat::ReadFile(path, text, plat::kTextFileLimit)) << path;
        return text;
    }

    std::string startDir_, root_, files_;
};

TEST_F(SetupFiles, MissingFileKeepsDefaultsAndLogsNothing) {
    ASSERT_TRUE(plat::ChangeDir(files_));
    ReadSetup();
    EXPECT_EQ(Settings[SET_WIDTH], 800);
    EXPECT_EQ(Settings[SET_HEIGHT], 600);
    EXPECT_EQ(Controls[10], 90);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(SetupFiles, ReaderLogsTheFileAndEachSwitch) {
    ASSERT_TRUE(plat::WriteFileAtomic(files_ + "/Setup.ini",
                                      "[Graphics]\r\nFullscreen = True\r\nGFX Engine = DX9\r\nWidth=1024\r\n"
                                      "GFXEngine=DX7\r\nESS=1\r\n"));
    ASSERT_TRUE(plat::ChangeDir(files_));
    ReadSetup();
    EXPECT_EQ(Settings[SET_WIDTH], 1024);
    EXPECT_EQ(Settings[SET_GFX_ENGINE], 2);
    const std::vector<std::string> expected = {
        "\tReading Setup File", "\tSetting to Fullscreen", "\tDirectX 9 Mode",
        "\tDirectX 7 Mode",     "\tAssuming Emergency Slow System values.",
    };
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(SetupFiles, WriterReplacesTheFileInFilesWithoutMovingTheWorkingDirectory) {
    const std::string path = files_ + "/Setup.ini";
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string(10000, 'x') + "\r\nWidth=1\r\n"));
    ASSERT_TRUE(plat::ChangeDir(files_ + "/262"));
    const std::string gameDir = plat::CurrentDir();
    Settings[SET_WIDTH] = 1280;
    Settings[SET_HEIGHT] = 960;

    EXPECT_TRUE(WriteSetup());
    EXPECT_EQ(plat::CurrentDir(), gameDir);
    EXPECT_EQ(FileText(path), SetupFileText());
    EXPECT_FALSE(plat::Exists(path + ".tmp"));
    EXPECT_FALSE(plat::Exists(files_ + "/262/Setup.ini"));
    EXPECT_TRUE(LogLines().empty());

    // And the next start reads it back.
    ResetAll();
    ASSERT_TRUE(plat::ChangeDir(files_));
    ReadSetup();
    EXPECT_EQ(Settings[SET_WIDTH], 1280);
    EXPECT_EQ(Settings[SET_HEIGHT], 960);
}

TEST_F(SetupFiles, FailedWriteKeepsTheOldFileAndLogsOneLine) {
    const std::string path = files_ + "/Setup.ini";
    const std::string old = "[Graphics]\r\nWidth=1024\r\n";
    ASSERT_TRUE(plat::WriteFileAtomic(path, old));
    // A folder where the temporary copy would go makes the write fail even
    // for root, before anything touches the old file.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);
    ASSERT_TRUE(plat::ChangeDir(files_ + "/262"));
    const std::string gameDir = plat::CurrentDir();

    EXPECT_FALSE(WriteSetup());
    EXPECT_EQ(FileText(path), old);
    EXPECT_EQ(plat::CurrentDir(), gameDir);
    EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(SetupFiles, AutomaticDriverChoiceWhenTheFileNamesNone) {
    struct Case {
        std::vector<std::string> names;
        int32_t expected;
    };
    const Case cases[] = {
        {{"FreeAudio", "DirectSound", "OpenAL"}, 1},
        {{"OpenAL", "FreeAudio"}, 0},
        {{"FreeAudio", "OpenAL"}, 0},
        {{"Null", "openal soft"}, 1},  // prefixes compare upper-cased
        {{"DirectSound", "Null", "DirectSound 2", "OpenAL"}, 2},
        {{"Pulse", "Null"}, 0},
        {{"Pulse", "Null", "Free"}, 2},
        {{}, 0},
    };
    for (const Case& c : cases) {
        ResetAll();
        ResetSetupState();
        AudioDriverNames = c.names;
        ChooseAudioDriver();
        EXPECT_EQ(Settings[SET_AUDIO_DRIVER], c.expected) << "first name: " << (c.names.empty() ? "" : c.names[0]);
    }
}

TEST_F(SetupFiles, NamedDriverIsKeptEvenWhenItMatchedNothing) {
    AudioDriverNames = {"FreeAudio", "DirectSound"};
    ApplySetupText("AudioDriver = Missing");
    ChooseAudioDriver();
    EXPECT_EQ(Settings[SET_AUDIO_DRIVER], 0);

    ResetAll();
    ResetSetupState();
    AudioDriverNames = {"DirectSound", "FreeAudio"};
    ApplySetupText("AudioDriver = FreeAudio");
    ChooseAudioDriver();
    EXPECT_EQ(Settings[SET_AUDIO_DRIVER], 1);
    const std::vector<std::string> tail = {"Setting Audio Driver", "Set Audio Driver", ""};
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), tail);
}

// Without a window the platform plays through its silent driver, which records
// the driver it was asked for.
TEST_F(SetupFiles, ChosenDriverIsSelectedOnlyWhenThePlatformHasIt) {
    struct Case {
        std::vector<std::string> names;
        bool selected;
    };
    const std::vector<std::string> platformDrivers = plat::AudioDrivers();
    ASSERT_EQ(platformDrivers.size(), 1u);
    const Case cases[] = {
        {platformDrivers, true},
        {{"OpenAL Soft", platformDrivers[0]}, false},  // the automatic pick is not there
        {{"Ghost"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        plat::ResetAudio();
        ResetAll();
        ResetSetupState();
        AudioDriverNames = c.names;
        ChooseAudioDriver();
        int selects = 0;
        for (const plat::AudioCall& call : plat::AudioCalls()) {
            if (call.op == plat::AudioOp::SelectDriver) ++selects;
        }
        EXPECT_EQ(selects, c.selected ? 1 : 0) << (c.names.empty() ? "no drivers" : c.names[0]);
    }
    plat::ResetAudio();
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// A "Setup.ini" that is there but cannot be read holds the player's choices
// all the same: the run keeps defaults, says so once in the log, and never
// writes over it.
TEST_F(SetupFiles, FileThatCannotBeReadIsLoggedAndLeftUntouched) {
    const std::string path = files_ + "/Setup.ini";
    struct Case {
        const char* kind;
        std::string command;  // makes `path` into that kind of file
        const char* check;    // a shell test that holds before and after
    };
    const Case cases[] = {
        {"folder", "mkdir '" + path + "'", "-d"},
        {"FIFO", "mkfifo '" + path + "'", "-p"},
        {"endless device", "ln -s /dev/zero '" + path + "'", "-c"},
        {"enormous", "printf 'Width=1024\\r\\n' >'" + path + "' && truncate -s 5M '" + path + "'", "-s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ResetAll();
        ResetSetupState();
        ASSERT_TRUE(OpenLog(root_ + "/Debug.txt"));
        ASSERT_EQ(std::system(("rm -rf '" + path + "' && " + c.command).c_str()), 0);
        ReadSetup();
        EXPECT_EQ(Settings[SET_WIDTH], 800);
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("\tSetup.ini could not be read (", 0), 0u) << lines[0];
        EXPECT_FALSE(WriteSetup());
        EXPECT_FALSE(WriteSetup());
        EXPECT_EQ(LogLines().size(), 1u);
        const std::string check = std::string("test ") + c.check + " '" + path + "'";
        EXPECT_EQ(std::system(check.c_str()), 0) << "the file was replaced";
    }
    // Only the one the program could not read: a plain one is rewritten.
    ASSERT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(path, "Width=1024\r\n"));
    ResetSetupState();
    ReadSetup();
    EXPECT_TRUE(WriteSetup());
}

TEST_F(SetupFiles, FailedWritesAreSaidOnceOnStderrWithTheFileAndTheReason) {
    const std::string path = files_ + "/Setup.ini";
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);
    ::testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 4; ++attempt) EXPECT_FALSE(WriteSetup());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_NE(err.find("Is a directory"), std::string::npos) << err;
    EXPECT_EQ(LogLines().size(), 4u);  // the log keeps one line per attempt
}

TEST_F(SetupFiles, HeadlessRunKeepsTheAudioDriverAsRead) {
    plat::StartOptions o;
    o.backend = plat::Backend::Headless;
    ASSERT_TRUE(plat::Start(o));
    AudioDriverNames = plat::AudioDrivers();
    ApplySetupText("AudioDriver = OpenAL Default\r\n");
    ChooseAudioDriver();
    ASSERT_TRUE(WriteSetup());
    const std::string text = FileText(files_ + "/Setup.ini");
    EXPECT_NE(text.find("\r\nAudioDriver = OpenAL Default\r\n"), std::string::npos) << text;

    // With no driver named, the choice stays automatic for the next real run.
    ResetSetupState();
    ChooseAudioDriver();
    ASSERT_TRUE(WriteSetup());
    const std::string unnamed = FileText(files_ + "/Setup.ini");
    EXPECT_EQ(unnamed.find("\nAudioDriver ="), std::string::npos) << unnamed;
    plat::Stop();
}

}  // namespace
}  // namespace wf
