// The settings file as text: the reader's key table and edge cases, the
// canonical writer and a hand-edited file.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "app/state.h"
#include "app/setup.h"
#include "render/controls.h"

namespace wf {
namespace {

// SetUp also runs inside the table loops, so each case starts from defaults and nothing from the
// previous row carries over.
class SetupText : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        SetDefaultControls();
        ResetSetupState();
    }
};

// One line applied over the defaults, and the slot it should leave.
struct LineCase {
    const char* line;
    // Selects the Controls array instead of the Settings array when the expected value is read
    // back.
    bool control;  // slot of Controls rather than Settings
    int slot;
    int32_t expected;
};

// Each table row is worked through a value parser. "yes" is not a true switch. A doubled space, or
// a "; comment" after "DX9", leaves the engine at 0, yet "1024 ; wide" still gives 1024. Any ESS
// value, even an empty one, gives 1. A minus sign is dropped, so -640 gives 640, and -2147483648
// saturates at INT32_MAX. "$300" is hex, giving 768, and "%1000000000" is binary, giving 512.
// "Key=7" with no value stores 7.
TEST_F(SetupText, EachKnownLineSetsItsSlot) {
    const LineCase cases[] = {
        {"fullscreen = on", false, SET_FULLSCREEN, 1},
        {"Fullscreen = TRUE", false, SET_FULLSCREEN, 1},
        {"Fullscreen = yes", false, SET_FULLSCREEN, 0},
        {"Fullscreen = False", false, SET_FULLSCREEN, 0},
        {"GFXEngine=dx7", false, SET_GFX_ENGINE, 2},
        {"gfx engine = Dx9", false, SET_GFX_ENGINE, 1},
        {"GFX Engine = OpenGL", false, SET_GFX_ENGINE, 0},
        {"GFX  Engine = DX9", false, SET_GFX_ENGINE, 0},
        {"GFX Engine = DX9 ; comment", false, SET_GFX_ENGINE, 0},
        {"ESS=0", false, SET_SLOW_SYSTEM, 1},
        {"ess=", false, SET_SLOW_SYSTEM, 1},
        {"Width=1024 ; wide", false, SET_WIDTH, 1024},
        {"Width=abc", false, SET_WIDTH, 0},
        {"Width=-640", false, SET_WIDTH, 640},
        {"Width=99999999999", false, SET_WIDTH, INT32_MAX},
        {"Width=-2147483648", false, SET_WIDTH, INT32_MAX},
        {"Height=$300", false, SET_HEIGHT, 768},
        {"HEIGHT = %1000000000", false, SET_HEIGHT, 512},
        {"Master = 75", false, SET_MASTER, 75},
        {"Sound=-30", false, SET_SOUND, 30},
        {"Music = 0", false, SET_MUSIC, 0},
        // Volumes are kept as written (the gain is capped where it is used).
        {"Master = 500", false, SET_MASTER, 500},
        {"Music = 99999999999", false, SET_MUSIC, INT32_MAX},
        {"Key=0,32", true, 0, 32},
        {"Key=-3,32", true, 3, 32},
        {"  key = 5 , 65  ", true, 5, 65},
        {"Key=99,$41", true, 99, 65},
        {"Key=6,-300", true, 6, 300},
        {"Key=7", true, 7, 7},
        {"Key=3,abc", true, 3, 0},
        {"Key=0,32=ignored", true, 0, 32},
    };
    for (const LineCase& c : cases) {
        SetUp();
        ApplySetupText(c.line);
        // The got value comes from whichever array the row names, at its slot.
        const int32_t got = c.control ? Controls[c.slot] : Settings[c.slot];
        EXPECT_EQ(got, c.expected) << "line \"" << c.line << "\"";
    }
}

TEST_F(SetupText, VolumesAboveOneHundredReadBackAsWritten) {
    // Volumes of 150, 250 and INT32_MAX must come out of the writer exactly as they were read.
    AudioDriverNames = {"OpenAL"};
    ApplySetupText("Master = 150\r\nSound = 250\r\nMusic = 2147483647\r\n");
    const std::string text = SetupFileText();
    EXPECT_NE(text.find("\r\nMaster = 150\r\nSound = 250\r\nMusic = 2147483647\r\n"), std::string::npos) << text;
}

TEST_F(SetupText, ByteOrderMarkBeforeTheFirstLineIsSkipped) {
    ApplySetupText("\xEF\xBB\xBFWidth=1024\r\nHeight=768\r\n");
    EXPECT_EQ(Settings[SET_WIDTH], 1024);
    EXPECT_EQ(Settings[SET_HEIGHT], 768);
    // Only before the first line: elsewhere the bytes stay part of the key.
    SetUp();
    // Once a line has been read, the same bytes stay part of the key, so "Width" is not recognised
    // and the default 800 remains.
    ApplySetupText("Height=768\r\n\xEF\xBB\xBFWidth=1024\r\n");
    EXPECT_EQ(Settings[SET_WIDTH], 800);
}

TEST_F(SetupText, IgnoredLinesChangeNothing) {
    // Each line here must change nothing. Key slots outside 0..99 are ignored, including -100,
    // whose slot would be 100 once the sign is dropped. So are section headers, comments, unknown
    // keys, blank lines, a lone "=", and keys with no "=" at all.
    const char* lines[] = {
        "Key=100,32", "Key=2147483647,5", "Key=-100,32", "[Graphics]", "; Width=10",
        "Colour = blue", "", "=", "   ", "Width", "ESS", "Key 0 32", "Fullscreen",
    };
    for (const char* line : lines) {
        SetUp();
        // Both arrays are copied before the line is applied, so any change at all is caught, not
        // only a change to an expected slot.
        int32_t settingsBefore[SettingsSize];
        int32_t controlsBefore[ControlsSize];
        std::copy(std::begin(Settings), std::end(Settings), settingsBefore);
        std::copy(std::begin(Controls), std::end(Controls), controlsBefore);
        ApplySetupText(line);
        EXPECT_TRUE(std::equal(std::begin(Settings), std::end(Settings), settingsBefore)) << '"' << line << '"';
        EXPECT_TRUE(std::equal(std::begin(Controls), std::end(Controls), controlsBefore)) << '"' << line << '"';
        EXPECT_EQ(SetupNamedDriver, 0) << '"' << line << '"';
    }
}

// Each row checks how a driver line is matched. Trailing spaces are trimmed before the name is
// compared. A name with no match leaves slot 0. Every row, matched or not, sets SetupNamedDriver
// to 1.
TEST_F(SetupText, DriverLineMatchesNamesExactlyAndTurnsTheAutomaticChoiceOff) {
    struct Case {
        std::vector<std::string> names;
        const char* line;
        int32_t expected;
    };
    const Case cases[] = {
        {{"OpenAL", "DirectSound", "FreeAudio"}, "AudioDriver = DirectSound", 1},
        {{"OpenAL", "DirectSound", "FreeAudio"}, "audiodriver=FreeAudio  ", 2},
        {{"A", "B", "A"}, "AudioDriver = A", 2},  // the last equal name wins
        {{"OpenAL"}, "AudioDriver = openal", 0},  // names are case-sensitive
        {{"FreeAudio", "DirectSound"}, "AudioDriver = Nothing", 0},
        {{}, "AudioDriver = OpenAL", 0},
    };
    for (const Case& c : cases) {
        SetUp();
        AudioDriverNames = c.names;
        ApplySetupText(c.line);
        EXPECT_EQ(Settings[SET_AUDIO_DRIVER], c.expected) << c.line;
        EXPECT_EQ(SetupNamedDriver, 1) << c.line;
    }
}

TEST_F(SetupText, CanonicalFileForDefaultsAndForEveryOptionalLine) {
    AudioDriverNames = {"FreeAudio", "OpenAL"};
    // With defaults, ESS writes no line, engine 0 is written as OpenGL, and the driver in use is
    // followed by every available driver as a commented line. Controls are listed only for their
    // nonzero slots, in slot order.
    EXPECT_EQ(SetupFileText(),
              "[Graphics]\r\n"
              "Fullscreen = False\r\n"
              "GFX Engine = OpenGL\r\n"
              "Width=800\r\n"
              "Height=600\r\n"
              "\r\n"
              "[Audio]\r\n"
              "Master = 50\r\n"
              "Sound = 50\r\n"
              "Music = 50\r\n"
              "AudioDriver = FreeAudio\r\n"
              "; AudioDriver = FreeAudio\r\n"
              "; AudioDriver = OpenAL\r\n"
              "\r\n"
              "[Controls]\r\n"
              "Key=0,38\r\n"
              "Key=3,37\r\n"
              "Key=5,39\r\n"
              "Key=8,40\r\n"
              "Key=10,90\r\n"
              "Key=11,88\r\n"
              "Key=12,67\r\n"
              "Key=13,86\r\n");

    Settings[SET_FULLSCREEN] = 1;
    Settings[SET_GFX_ENGINE] = 2;
    Settings[SET_WIDTH] = 1920;
    Settings[SET_HEIGHT] = 1080;
    Settings[SET_SLOW_SYSTEM] = 1;
    Settings[SET_MASTER] = 0;
    Settings[SET_AUDIO_DRIVER] = 1;
    SetDefaultControls();
    // With Controls zeroed apart from three slots, only slot 99 reaches the file: slot 100 is out
    // of range and the value -7 is not above 0.
    std::fill(std::begin(Controls), std::end(Controls), 0);
    Controls[99] = 330;
    Controls[100] = 65;  // slot 100 is not part of the file
    Controls[4] = -7;    // neither is anything not above 0
    EXPECT_EQ(SetupFileText(),
              "[Graphics]\r\n"
              "Fullscreen = True\r\n"
              "GFX Engine = DX7\r\n"
              "Width=1920\r\n"
              "Height=1080\r\n"
              "ESS=1 ; This is a slow system, and things must run a wee bit slower for it.  Awww..\r\n"
              "\r\n"
              "[Audio]\r\n"
              "Master = 0\r\n"
              "Sound = 50\r\n"
              "Music = 50\r\n"
              "AudioDriver = OpenAL\r\n"
              "; AudioDriver = FreeAudio\r\n"
              "; AudioDriver = OpenAL\r\n"
              "\r\n"
              "[Controls]\r\n"
              "Key=99,330\r\n");
}

TEST_F(SetupText, OutOfRangeSwitchesWriteNoLineAndNoDriversLeaveAnEmptyName) {
    // A fullscreen value of 2 and an engine value of -1 write no line at all. With no driver
    // names, the driver line is written with an empty value, just before the blank line and
    // "[Controls]".
    Settings[SET_FULLSCREEN] = 2;
    Settings[SET_GFX_ENGINE] = -1;
    const std::string text = SetupFileText();
    EXPECT_EQ(text.find("Fullscreen"), std::string::npos);
    EXPECT_EQ(text.find("GFX Engine"), std::string::npos);
    EXPECT_NE(text.find("\r\nAudioDriver = \r\n\r\n[Controls]"), std::string::npos) << text;
}

TEST_F(SetupText, WrittenFileReadsBackToTheSameSettingsAndControls) {
    AudioDriverNames = {"FreeAudio", "DirectSound", "OpenAL"};
    Settings[SET_FULLSCREEN] = 1;
    Settings[SET_GFX_ENGINE] = 1;
    Settings[SET_WIDTH] = 1440;
    Settings[SET_HEIGHT] = 900;
    Settings[SET_SLOW_SYSTEM] = 1;
    Settings[SET_MASTER] = 7;
    Settings[SET_SOUND] = 100;
    Settings[SET_MUSIC] = 0;
    Settings[SET_AUDIO_DRIVER] = 2;
    // The controls take the form 300 + 7i, or 0 when i is a multiple of 3 (for example, i = 1
    // gives 307 and i = 99 gives 0). Zero slots are not written, which is why Controls is
    // zero-filled before the text is read back.
    for (int i = 0; i <= 99; ++i) Controls[i] = (i % 3 == 0) ? 0 : 300 + i * 7;
    int32_t settings[SettingsSize];
    int32_t controls[ControlsSize];
    std::copy(std::begin(Settings), std::end(Settings), settings);
    std::copy(std::begin(Controls), std::end(Controls), controls);
    const std::string text = SetupFileText();

    ResetAll();
    AudioDriverNames = {"FreeAudio", "DirectSound", "OpenAL"};
    std::fill(std::begin(Controls), std::end(Controls), 0);
    ApplySetupText(text);
    // Only this fixed list of settings slots is compared with the values saved before writing.
    for (int slot : {1, 3, 5, 6, 7, 11, 12, 13, 14}) EXPECT_EQ(Settings[slot], settings[slot]) << "slot " << slot;
    for (int i = 0; i <= 99; ++i) EXPECT_EQ(Controls[i], controls[i]) << "control " << i;
    // This is 1 because the written text always contains an AudioDriver line.
    EXPECT_EQ(SetupNamedDriver, 1);
    EXPECT_EQ(SetupFileText(), text);
}

// The file mixes LF and CRLF, uses a lower-case section name and has no final newline. "$400"
// gives 1024 and "%1100000000" gives 512 + 256 = 768. "+80" gives 80 and "40 percent" gives 40.
// Brightness is ignored, "Key = -20" fills slot 20, and Key=120 is dropped.
TEST_F(SetupText, HandEditedFileIsReadAndRewrittenCanonically) {
    AudioDriverNames = {"FreeAudio", "DirectSound"};
    const std::string edited =
        "; my settings, edited by hand\n"
        "[graphics]\r\n"
        "   FULLSCREEN=On   \r\n"
        "Gfx Engine=   dx9\n"
        "Width = $400 ; 1024\n"
        "height=%1100000000\n"
        "Brightness = 11\n"
        "\n"
        "[Audio]\n"
        "master=  +80\n"
        "Sound = 40 percent\n"
        "AudioDriver =   DirectSound   \n"
        "[Controls]\n"
        "Key = -20 , 65\n"
        "Key=0,0\n"
        "Key=3,-37\n"
        "Key=120,5\n"
        "ESS=no";
    ApplySetupText(edited);
    EXPECT_EQ(Settings[SET_FULLSCREEN], 1);
    EXPECT_EQ(Settings[SET_GFX_ENGINE], 1);
    EXPECT_EQ(Settings[SET_WIDTH], 1024);
    EXPECT_EQ(Settings[SET_HEIGHT], 768);
    EXPECT_EQ(Settings[SET_SLOW_SYSTEM], 1);
    EXPECT_EQ(Settings[SET_MASTER], 80);
    EXPECT_EQ(Settings[SET_SOUND], 40);
    EXPECT_EQ(Settings[SET_MUSIC], 50);
    EXPECT_EQ(Settings[SET_AUDIO_DRIVER], 1);
    EXPECT_EQ(Controls[20], 65);
    EXPECT_EQ(Controls[0], 0);
    EXPECT_EQ(Controls[3], 37);

    // On rewrite, Key=0 is gone because the file set it to 0, slot 20 comes last in slot order,
    // and the user's comment and the unknown Brightness line are not kept.
    EXPECT_EQ(SetupFileText(),
              "[Graphics]\r\n"
              "Fullscreen = True\r\n"
              "GFX Engine = DX9\r\n"
              "Width=1024\r\n"
              "Height=768\r\n"
              "ESS=1 ; This is a slow system, and things must run a wee bit slower for it.  Awww..\r\n"
              "\r\n"
              "[Audio]\r\n"
              "Master = 80\r\n"
              "Sound = 40\r\n"
              "Music = 50\r\n"
              "AudioDriver = DirectSound\r\n"
              "; AudioDriver = FreeAudio\r\n"
              "; AudioDriver = DirectSound\r\n"
              "\r\n"
              "[Controls]\r\n"
              "Key=3,37\r\n"
              "Key=5,39\r\n"
              "Key=8,40\r\n"
              "Key=10,90\r\n"
              "Key=11,88\r\n"
              "Key=12,67\r\n"
              "Key=13,86\r\n"
              "Key=20,65\r\n");
}

// Whatever the file held, the settings stay in their ranges and the next
// write is a canonical file that reads back to itself.
void ExpectSaneAndCanonical(const std::string& what) {
    // Width, height, the three volumes and every control must be non-negative, whatever the input
    // was. The writer's text must then read back to identical Settings and rewrite to identical
    // text, a fixed point.
    EXPECT_GE(Settings[SET_WIDTH], 0) << what;
    EXPECT_GE(Settings[SET_HEIGHT], 0) << what;
    for (int slot : {SET_MASTER, SET_SOUND, SET_MUSIC}) EXPECT_GE(Settings[slot], 0) << what;
    for (int i = 0; i < ControlsSize; ++i) EXPECT_GE(Controls[i], 0) << what;
    const std::string text = SetupFileText();
    EXPECT_EQ(text.rfind("[Graphics]\r\n", 0), 0u) << what;
    int32_t settings[SettingsSize];
    std::copy(std::begin(Settings), std::end(Settings), settings);
    ApplySetupText(text);
    EXPECT_TRUE(std::equal(std::begin(Settings), std::end(Settings), settings)) << what;
    EXPECT_EQ(SetupFileText(), text) << what;
}

TEST_F(SetupText, BadFilesReadIntoSaneSettings) {
    // The fixed seed makes the 64 KiB of random bytes the same on every run, so a failure can be
    // reproduced.
    std::mt19937 rng(262);
    std::string garbage(64 * 1024, '\0');
    for (char& c : garbage) c = static_cast<char>(rng() & 0xFF);
    std::string hugeLine(1 << 20, 'w');
    std::string hugeWidth = "Width=" + std::string(1 << 20, '9');
    struct Case {
        std::string name;
        std::string text;
        // The value -1 can never be an expected width, so it stands for "only check sanity".
        int32_t width;  // expected SET_WIDTH, or -1 for "anything sane"
    };
    // The NUL case passes an explicit length of 11 so the embedded NULs survive; it expects width
    // 10, so parsing of the value stops at the first NUL. Both the 1 MB digit string and
    // 99999999999 saturate at INT32_MAX, while a 1 MB line with no "=" leaves the default 800.
    const std::vector<Case> cases = {
        {"empty", "", 800},
        {"binary garbage", garbage, -1},
        {"NUL bytes", std::string("Width=10\0\0\0", 11) + "\n" + std::string(5, '\0'), 10},
        {"one line of 1 MB", hugeLine, 800},
        {"one value of 1 MB", hugeWidth, INT32_MAX},
        {"no equals signs", "Width\nHeight 1\nESS\nKey\n", 800},
        {"too wide", "Width=99999999999\r\nHeight=-99999999999\r\n", INT32_MAX},
        {"only line ends", "\r\n\r\n\n\r", 800},
    };
    for (const Case& c : cases) {
        SetUp();
        AudioDriverNames = {"OpenAL"};
        ApplySetupText(c.text);
        // Widths are compared only for rows that state one; every row still goes through the
        // sanity and round-trip checks.
        if (c.width >= 0) {
            EXPECT_EQ(Settings[SET_WIDTH], c.width) << c.name;
        }
        ExpectSaneAndCanonical(c.name);
    }
}

}  // namespace
}  // namespace wf
