// The options panel on the headless back end, frame by frame through
// EndFrame with scripted input: the slide, the graphics column with its
// resolution stepping and quality note, the selectors, the binding buttons,
// the volume snapping, "Apply", and settings files with values out of range.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/screens.h"
#include "core/log.h"
#include "render/keys.h"
#include "render/text.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

class OptionsPanel : public ::testing::Test {
protected:
    std::unique_ptr<test::ScratchGame> game;
    TImage sharp_ = test::FakeStrip(), soft_ = test::FakeStrip();

    void SetUp() override { Start(""); }
    void TearDown() override {
        ResetCommonAssets();
        CloseDisplay();
        plat::Stop();
        game.reset();
    }
    // A fresh machine replaying `script`, a display at 800x600 drawing at
    // 1280x960, the resolution list of the headless machine, and the panel
    // at rest open unless `open` is false.
    void Start(const std::string& script, bool open = true) {
        game.reset();
        game = std::make_unique<test::ScratchGame>("options");
        ASSERT_TRUE(test::StartHeadless(script));
        ASSERT_TRUE(OpenDisplay(800, 600, 0, 60, 0));
        SetLogicalSize(1280, 960);
        IconStripSharp = &sharp_;
        IconStrip = &soft_;
        BuildResolutionList();
        LastFrameTime = int(ClockMs());
        if (open) {
            OptionsVisible = 1;
            OptionsOffset = 20;
        }
    }
    // Frames until the clock reaches `ms`.
    static void RunUntil(uint32_t ms) {
        while (ClockMs() < ms) EndFrame(0);
    }
    static std::vector<DrawRecord> LastTexts() { return test::Recorded(DrawOp::Text, LastFrameDraws()); }
    static std::optional<DrawRecord> FindText(const std::string& text) {
        for (const DrawRecord& r : LastTexts())
            if (r.text == text) return r;
        return std::nullopt;
    }
    static int CountText(const std::string& text) {
        const std::vector<DrawRecord> texts = LastTexts();
        return int(std::count_if(texts.begin(), texts.end(), [&](const DrawRecord& r) { return r.text == text; }));
    }
};

TEST_F(OptionsPanel, SlidesOpenInTenFramesAndTabReversesItFromWhereItIs) {
    // Tab at 100 ms opens the panel; Tab again 60 ms later, while it is still
    // on its way down, sends it back up from there.
    Start("100 press 9\n160 press 9\n", false);
    std::vector<int> offsets;
    for (int frame = 0; frame < 40; ++frame) {
        EndFrame(0);
        offsets.push_back(OptionsOffset);
    }
    const auto top = std::max_element(offsets.begin(), offsets.end());
    ASSERT_GT(*top, -300);
    EXPECT_LT(*top, 20) << "it reversed before coming to rest";
    for (auto it = offsets.begin(); it != offsets.end() && *it > -300; ++it) {
        if (it == offsets.begin() || *(it - 1) == -300) continue;
        EXPECT_EQ(std::abs(*it - *(it - 1)), 32) << "frame " << (it - offsets.begin());
    }
    EXPECT_EQ(offsets.back(), -300);
    // Hidden: the panel draws nothing at all.
    EXPECT_FALSE(FindText("Graphics"));

    // Left alone it opens in ten frames and rests at +20; closes in ten.
    OptionsVisible = 1;
    for (int i = 1; i <= 10; ++i) {
        EndFrame(0);
        EXPECT_EQ(OptionsOffset, -300 + 32 * i);
    }
    EndFrame(0);
    EXPECT_EQ(OptionsOffset, 20);
    ASSERT_TRUE(FindText("Graphics"));
    EXPECT_FLOAT_EQ(FindText("Graphics")->y, 24.0f);
    OptionsVisible = 0;
    for (int i = 0; i < 10; ++i) EndFrame(0);
    EXPECT_EQ(OptionsOffset, -300);
}

TEST_F(OptionsPanel, QualityNoteFollowsTheHeight) {
    struct Case {
        int height;
        const char* note;
        int r, g, b;
    } cases[] = {
        {899, "Small (Bit blurry)", 255, 180, 80},
        {900, "Native (Crisp, Clear)", 255, 255, 80},
        {960, "Native (Crisp, Clear)", 255, 255, 80},
        {961, "Bigger! (High-Definition!)", 180, 255, 80},
    };
    for (const Case& c : cases) {
        Settings[SET_WIDTH] = 1234;
        Settings[SET_HEIGHT] = c.height;
        EndFrame(0);
        const std::optional<DrawRecord> note = FindText(c.note);
        ASSERT_TRUE(note) << c.height;
        EXPECT_EQ(note->state.r, c.r);
        EXPECT_EQ(note->state.g, c.g);
        EXPECT_EQ(note->state.b, c.b);
        EXPECT_FLOAT_EQ(note->x, 80.0f);
        EXPECT_FLOAT_EQ(note->y, 20.0f + 128.0f);
        EXPECT_TRUE(FindText("1234x" + std::to_string(c.height)));
        for (const char* other : {"Small (Bit blurry)", "Native (Crisp, Clear)", "Bigger! (High-Definition!)"})
            if (std::string(other) != c.note) {
                EXPECT_FALSE(FindText(other)) << c.height;
            }
    }
}

// The resolution row, pointed at: Right/Up and a left click step forwards,
// Left/Down and a right click back, wrapping at both ends.
TEST_F(OptionsPanel, ResolutionStepsWrapAtBothEnds) {
    Start(
        "0 mouse 150 120\n"
        "100 press 39\n"   // Right on the last: the first
        "200 press 37\n"   // Left on the first: the last
        "300 press 38\n"   // Up: the first again
        "400 press 40\n"   // Down: the last
        "500 mousedown 1\n520 mouseup 1\n"   // left click: the first
        "600 mousedown 2\n620 mouseup 2\n");  // right click: the last
    const int count = ResolutionCount;
    ASSERT_EQ(count, 9);  // the headless machine's modes, all in listed aspects
    Settings[SET_RES_INDEX] = count;
    struct Step {
        uint32_t until;
        int index;
    } steps[] = {{180, 1}, {280, count}, {380, 1}, {480, count}, {580, 1}, {680, count}};
    for (const Step& s : steps) {
        RunUntil(s.until);
        EXPECT_EQ(Settings[SET_RES_INDEX], s.index) << "at " << s.until;
        EXPECT_EQ(Settings[SET_WIDTH], ResolutionWidths[s.index]);
        EXPECT_EQ(Settings[SET_HEIGHT], ResolutionHeights[s.index]);
    }
    EXPECT_EQ(ResolutionWidths[1], 640);
    EXPECT_EQ(ResolutionWidths[count], 1920);
}

TEST_F(OptionsPanel, KeysAwayFromTheResolutionRowLeaveItAlone) {
    Start("0 mouse 700 600\n100 press 39\n200 press 37\n");
    Settings[SET_RES_INDEX] = 2;
    RunUntil(300);
    EXPECT_EQ(Settings[SET_RES_INDEX], 2);
}

// An index the list does not hold (nothing matched the requested size) steps
// onto the list; with no list at all the size in use stays.
TEST_F(OptionsPanel, ResolutionIndexOutsideTheListStepsOntoIt) {
    struct Case {
        const char* key;
        int index, count, expected;
    } cases[] = {
        {"39", 50, 9, 1}, {"37", 50, 9, 9}, {"39", 0, 9, 1}, {"37", 0, 9, 9}, {"37", -4, 9, 9}, {"39", 3, 0, 3},
    };
    for (const Case& c : cases) {
        Start(std::string("0 mouse 150 120\n100 press ") + c.key + "\n");
        ResolutionCount = c.count;
        Settings[SET_RES_INDEX] = c.index;
        Settings[SET_WIDTH] = 777;
        Settings[SET_HEIGHT] = 555;
        RunUntil(200);
        SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.index));
        EXPECT_EQ(Settings[SET_RES_INDEX], c.expected);
        if (c.count == 0) {
            EXPECT_EQ(Settings[SET_WIDTH], 777);
            EXPECT_EQ(Settings[SET_HEIGHT], 555);
        } else {
            EXPECT_EQ(Settings[SET_WIDTH], ResolutionWidths[c.expected]);
        }
    }
}

TEST_F(OptionsPanel, BackEndSelectorCyclesThroughThreeAndSaysWhatIsUsed) {
    // The back-end row is 32 high from y 184 (+20 open).
    Start("0 mouse 30 220\n100 mousedown 1\n110 mouseup 1\n200 mousedown 1\n210 mouseup 1\n"
          "300 mousedown 1\n310 mouseup 1\n");
    struct Step {
        uint32_t until;
        int value;
        const char* second;
    } steps[] = {{90, 0, "Optimum"},
                 {190, 1, "OpenGL on this system"},
                 {290, 2, "OpenGL on this system"},
                 {390, 0, "Optimum"}};
    const char* first[] = {"OpenGL", "DirectX 9", "DirectX 7"};
    for (const Step& s : steps) {
        RunUntil(s.until);
        EXPECT_EQ(Settings[SET_GFX_ENGINE], s.value) << s.until;
        EXPECT_TRUE(FindText(first[s.value])) << s.until;
        EXPECT_TRUE(FindText(s.second)) << s.until;
    }
    // The other two-option selectors are not touched by those clicks.
    EXPECT_EQ(Settings[SET_FULLSCREEN], 0);
    EXPECT_EQ(Settings[SET_SLOW_SYSTEM], 0);
}

TEST_F(OptionsPanel, BindingButtonsOfFourPlayersOnlyWhenStartedWithControls) {
    EndFrame(0);
    // Player 1's defaults, and 24 unbound buttons of players 2 to 4.
    for (const char* name : {"Up", "Left", "Right", "Down", "Z", "X", "C", "V"})
        EXPECT_EQ(CountText(name), 1) << name;
    EXPECT_EQ(CountText("?!"), 24);
    const std::optional<DrawRecord> up = FindText("Up");
    ASSERT_TRUE(up);
    SelectFixedFont(2);
    // Centred on the 48x48 button at (300, 30).
    EXPECT_FLOAT_EQ(up->x, float(300 + 24 - MeasureText("Up") / 2));

    StartMode = 1;  // a mouse-started game has no controls to bind
    EndFrame(0);
    EXPECT_EQ(CountText("?!"), 0);
    EXPECT_EQ(CountText("Z"), 0);
    EXPECT_TRUE(FindText("Graphics"));
}

TEST_F(OptionsPanel, BindingButtonsListenOnlyOnceTheSlideIsDone) {
    // W held with the pointer on player 1's "up" button both one step before
    // the panel comes to rest (button at y -2 to 46) and once it is open (30
    // to 78).
    Start("0 mouse 324 35\n10 down 87\n", false);
    RunUntil(30);
    OptionsVisible = 1;
    OptionsOffset = -44;
    EndFrame(0);
    ASSERT_EQ(OptionsOffset, -12);
    EXPECT_EQ(Controls[0], 38);
    EXPECT_EQ(CountText("Up"), 1);
    EndFrame(0);
    ASSERT_EQ(OptionsOffset, 20);
    EXPECT_EQ(Controls[0], 87);
    EXPECT_EQ(CountText("W"), 1);
}

TEST_F(OptionsPanel, VolumeSlidersSnapNearTheirEnds) {
    // The master slider's track starts at VirtualWidth - 280; its value is
    // the pointer's distance from there plus 2.
    const int x = 1280 - 280;
    struct Case {
        int pointerX;
        int slot;
        int y;
        int stored;
    } cases[] = {
        {x + 1, SET_MASTER, 95, 0},    {x + 3, SET_MASTER, 95, 0},    {x + 4, SET_MASTER, 95, 6},
        {x + 5, SET_MASTER, 95, 7},    {x + 92, SET_MASTER, 95, 94},  {x + 93, SET_MASTER, 95, 100},
        {x + 95, SET_MASTER, 95, 100}, {x + 48, SET_SOUND, 145, 50},  {x + 1, SET_MUSIC, 195, 0},
    };
    for (const Case& c : cases) {
        Start("0 mouse " + std::to_string(c.pointerX) + " " + std::to_string(c.y) + "\n10 mousedown 1\n");
        RunUntil(100);
        EXPECT_EQ(Settings[c.slot], c.stored) << "pointer at " << c.pointerX << ", slot " << c.slot;
    }
}

TEST_F(OptionsPanel, VolumesOutOfRangeComeBackWithinIt) {
    Settings[SET_MASTER] = 500;
    Settings[SET_SOUND] = -20;
    Settings[SET_MUSIC] = 2147483647;
    EndFrame(0);
    EXPECT_EQ(Settings[SET_MASTER], 100);
    EXPECT_EQ(Settings[SET_SOUND], 0);
    EXPECT_EQ(Settings[SET_MUSIC], 100);
}

TEST_F(OptionsPanel, AudioDriverIndexPastTheListStandsForTheFirst) {
    AudioDriverNames = {"OpenAL Soft", "Null Output"};
    Settings[SET_AUDIO_DRIVER] = 7;
    EndFrame(0);
    EXPECT_EQ(Settings[SET_AUDIO_DRIVER], 0);
    EXPECT_TRUE(FindText("OpenAL Soft"));
    EXPECT_FALSE(FindText("Null Output"));
    EXPECT_TRUE(FindText("Changes require a Restart"));
}

// Codes a hand-edited file can hold that no input has: nothing reads past a
// table, nothing counts as held, and a button still shows what it can.
TEST_F(OptionsPanel, SettingsFileWithCodesOutOfRangeIsDrawnAndNeverHeld) {
    ApplySetupText(
        "Key=0,-87\n"        // the absolute value: W
        "Key=3,260\n"        // between the keys and the joysticks
        "Key=5,299\n"
        "Key=8,501\n"        // past the fourth joystick
        "Key=10,2147483647\n"
        "Key=11,-2147483648\n"
        "Key=150,65\n"       // past the table: ignored
        "Key=-99,66\n"       // slot 99
        "Key=12,255\n");
    EXPECT_EQ(Controls[0], 87);
    EXPECT_EQ(Controls[99], 66);
    EXPECT_EQ(Controls[100], 0);
    for (int frame = 0; frame < 3; ++frame) EndFrame(0);
    EXPECT_EQ(CountText("W"), 1);
    for (int slot : {3, 5, 8, 10, 11, 12}) {
        EXPECT_EQ(ControlHeld(Controls[slot]), 0) << slot;
        EXPECT_EQ(PlayerControlHeld(slot, 1), 0) << slot;
    }
    for (int player = 1; player <= 6; ++player)
        for (int action = -1; action <= 21; ++action) EXPECT_EQ(PlayerControlHeld(action, player), 0);
}

// "Apply" on the panel, in one process: the display opens again at the
// chosen size, the settings are written, the panel closes and the splash
// with its jingle is not shown again.
TEST_F(OptionsPanel, ApplyReopensTheDisplayWithoutTheSplash) {
    game.reset();
    game = std::make_unique<test::ScratchGame>("apply", true);
    plat::StartOptions o;
    o.backend = plat::Backend::Headless;
    // Once loading is over (its engine test takes some 9 s): the resolution
    // row, Right; then a click on "Apply" (at y 258 + 20).
    o.inputText = "30000 mouse 150 120\n30100 press 39\n30300 mouse 30 288\n30400 mousedown 1\n30420 mouseup 1\n";
    o.maxMs = 1 << 30;
    ASSERT_TRUE(plat::Start(o));
    ResetAll();
    OpenLog((game->files() / "Debug.txt").string());
    Settings[SET_WIDTH] = 800;
    Settings[SET_HEIGHT] = 600;
    ASSERT_TRUE(ApplyDisplayMode());
    auto jingles = [] {
        return std::count_if(plat::AudioCalls().begin(), plat::AudioCalls().end(),
                             [](const plat::AudioCall& c) { return c.op == plat::AudioOp::CueSound && c.sound == JingleSound; });
    };
    ASSERT_NE(JingleSound, 0);
    ASSERT_EQ(jingles(), 1);
    ASSERT_LT(ClockMs(), 30000u);
    OptionsVisible = 1;
    OptionsOffset = 20;
    ASSERT_EQ(Settings[SET_RES_INDEX], 2);  // 800x600 on the headless machine
    while (ClockMs() < 30600 && DisplayWidth == 800) EndFrame(0);
    // The engine test after the click runs frames of its own; the panel
    // closes over the frames after it.
    for (int i = 0; i < 12; ++i) EndFrame(0);
    CloseLog();
    EXPECT_EQ(DisplayWidth, 1024);
    EXPECT_EQ(DisplayHeight, 768);
    EXPECT_EQ(OptionsVisible, 0);
    EXPECT_EQ(OptionsOffset, -300);
    EXPECT_EQ(jingles(), 1);
    std::ifstream in(game->files() / "Debug.txt", std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("\tChanged Graphics Mode ingame.\r\n"), std::string::npos);
    EXPECT_NE(log.str().find("\tResolution : 1024x768,0\r\n"), std::string::npos);
    std::ifstream setup(game->files() / "Setup.ini", std::ios::binary);
    std::stringstream text;
    text << setup.rdbuf();
    EXPECT_NE(text.str().find("Width=1024\r\nHeight=768\r\n"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace wf
