// Display-mode application, the shared-asset choices that follow the display
// width, and the engine test's verdicts on machines of scripted speed, all
// against the headless back end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/log.h"
#include "render/text.h"
#include "tests/support/framework.h"

namespace fs = std::filesystem;
using namespace wf;

namespace {

// A scratch "Files/262" folder as working directory (with an empty Common/:
// every shared asset is missing), a fresh headless machine with the given
// display modes, and the log captured in a file.
class DisplayTest : public ::testing::Test {
protected:
    std::unique_ptr<test::ScratchGame> game;
    fs::path root;
    void SetUp() override {
        game = std::make_unique<test::ScratchGame>("display");
        root = game->root();
        StartMachine({{640, 480, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60}, {1280, 1024, 32, 60},
                      {1366, 768, 32, 60}, {1680, 1050, 32, 60}, {1920, 1080, 32, 60}, {1920, 1080, 16, 60}});
        OpenLog((root / "Files" / "Debug.txt").string());
    }
    void TearDown() override {
        CloseDisplay();
        CloseLog();
        EngineTestFpsProbe = nullptr;
        plat::Stop();
        game.reset();
    }
    void StartMachine(const std::vector<plat::DisplayMode>& modes) {
        ASSERT_TRUE(test::StartHeadless());
        plat::SetHeadlessDisplayModes(modes);
        LastFrameTime = int(ClockMs());
        EngineTestFpsProbe = [](int) { return 60; };
    }
    std::string Log() {
        std::ifstream in(root / "Files" / "Debug.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Logged(const std::string& line) { return Log().find(line + "\r\n") != std::string::npos; }
};

}  // namespace

TEST_F(DisplayTest, RequestedSizeChoosesTheVirtualResolution) {
    struct Case {
        int w, h;
        int vw, vh, widescreen;
        const char* line;
    } cases[] = {
        {1920, 1080, 1600, 900, 1, "\tWidescreen mode!"},
        {1680, 1050, 1440, 900, 1, "\tWidescreen mode B (10:16)!"},
        {1024, 768, 1280, 960, 0, nullptr},
        {1366, 768, 1600, 900, 1, "\tWidescreen mode!"},  // 1366 x 9 / 16 = 768 in integers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        CloseLog();
        OpenLog((root / "Files" / "Debug.txt").string());
        GraphicsOpen = 0;
        Settings[SET_WIDTH] = c.w;
        Settings[SET_HEIGHT] = c.h;
        ASSERT_TRUE(ApplyDisplayMode());
        EXPECT_EQ(DisplayWidth, c.w);
        EXPECT_EQ(DisplayHeight, c.h);
        EXPECT_EQ(VirtualWidth, c.vw);
        EXPECT_EQ(VirtualHeight, c.vh);
        EXPECT_EQ(Settings[SET_WIDESCREEN], c.widescreen);
        if (c.line) EXPECT_TRUE(Logged(c.line)) << Log();
        else EXPECT_EQ(Log().find("Widescreen"), std::string::npos);
        EXPECT_FALSE(fs::exists("crash.dat"));
    }
}

TEST_F(DisplayTest, ListHoldsSupportedAspectsOnceEach) {
    BuildResolutionList();
    // 1280x1024 (5:4) is never listed; 1920x1080 at two depths is listed once.
    ASSERT_EQ(ResolutionCount, 6);
    const int widths[] = {640, 800, 1024, 1366, 1680, 1920};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ResolutionWidths[i + 1], widths[i]);
    EXPECT_EQ(Settings[SET_RES_INDEX], 2);  // 800x600, the default request
}

TEST_F(DisplayTest, UnusableRequestsKeepTheSizeInUse) {
    const int requests[][2] = {{1280, 1024}, {0, 0}, {-800, -600}, {1234, 777}, {99999, 99999}};
    for (auto& r : requests) {
        SCOPED_TRACE(std::to_string(r[0]) + "x" + std::to_string(r[1]));
        DisplayWidth = 1024;
        DisplayHeight = 768;
        Settings[SET_RES_INDEX] = 3;
        Settings[SET_WIDTH] = r[0];
        Settings[SET_HEIGHT] = r[1];
        BuildResolutionList();
        EXPECT_EQ(DisplayWidth, 1024);
        EXPECT_EQ(Settings[SET_WIDTH], 1024);
        EXPECT_EQ(Settings[SET_HEIGHT], 768);
        EXPECT_EQ(Settings[SET_RES_INDEX], 3);
    }
}

TEST_F(DisplayTest, CrashMarkerMovesOpenGLToDirectX9) {
    plat::CreateEmptyFile("crash.dat");
    Settings[SET_GFX_ENGINE] = 0;
    ASSERT_TRUE(ApplyDisplayMode());
    EXPECT_TRUE(Logged("\tUsing DirectX 9 Driver"));
    EXPECT_FALSE(Logged("\tUsing OpenGL Driver"));
    EXPECT_FALSE(fs::exists("crash.dat"));
    EXPECT_NE(SetupFileText().find("GFX Engine = DX9\r\n"), std::string::npos);
}

TEST_F(DisplayTest, ADisplayThatWillNotOpenLeavesTheMarkerBehind) {
    plat::StartOptions o;
    o.backend = plat::Backend::Headless;
    o.refuseWindows = true;
    ASSERT_TRUE(plat::Start(o));
    EXPECT_FALSE(ApplyDisplayMode());
    EXPECT_TRUE(fs::exists("crash.dat"));
    EXPECT_NE(Log().find("\tCould not open the display: the window could not be created"), std::string::npos) << Log();
    // The next start with OpenGL configured gives it up for DirectX 9.
    StartMachine({{800, 600, 32, 60}});
    ASSERT_TRUE(ApplyDisplayMode());
    EXPECT_TRUE(Logged("\tUsing DirectX 9 Driver"));
    EXPECT_FALSE(fs::exists("crash.dat"));
}

TEST_F(DisplayTest, CrashMarkerLeavesDirectX7Alone) {
    plat::CreateEmptyFile("crash.dat");
    Settings[SET_GFX_ENGINE] = 2;
    ASSERT_TRUE(ApplyDisplayMode());
    EXPECT_TRUE(Logged("\tUsing DirectX 7 Driver"));
}

TEST_F(DisplayTest, FullScreenPicksTheDeepestDepthOrFallsBackToAWindow) {
    Settings[SET_FULLSCREEN] = 1;
    Settings[SET_WIDTH] = 1920;
    Settings[SET_HEIGHT] = 1080;
    ASSERT_TRUE(ApplyDisplayMode());
    EXPECT_TRUE(Logged("\tResolution : 1920x1080,32"));

    StartMachine({{800, 600, 0, 60}});  // listed, but at no usable depth
    EngineTestFpsProbe = [](int) { return 50; };  // a short test, so the notice is still up
    Settings[SET_FULLSCREEN] = 1;
    ASSERT_TRUE(ApplyDisplayMode());
    EXPECT_TRUE(Logged("\tResolution : 800x600,0"));
    ASSERT_FALSE(NoticeList.empty());
    EXPECT_EQ(NoticeList.back().txt, "Can't set to fullscreen in this resolution.");
    EXPECT_EQ(Settings[SET_FULLSCREEN], 1);  // still asked for next time
}

TEST_F(DisplayTest, ReopeningFromTheOptionsPanelReloadsWithoutTheSplash) {
    // This time with the real shared assets.
    CloseLog();
    game.reset();
    game = std::make_unique<test::ScratchGame>("display-reopen", true);
    root = game->root();
    OpenLog((root / "Files" / "Debug.txt").string());
    ASSERT_TRUE(ApplyDisplayMode());
    EXPECT_EQ(GraphicsOpen, 1);
    ASSERT_NE(FixedFonts[1], nullptr);
    SetFont(FixedFonts[1]);
    const int heightAt800 = Height();  // 24 x 1.2 = 28 px
    ASSERT_NE(ChannelTable[JingleSlot], 0);
    const plat::ChannelId jingleChannel = ChannelTable[JingleSlot];
    int64_t presentsAfterFirst = PresentCount();
    EXPECT_FALSE(Logged("\tChanged Graphics Mode ingame."));

    Settings[SET_WIDTH] = 1024;
    Settings[SET_HEIGHT] = 768;
    ASSERT_TRUE(ApplyDisplayMode());
    EXPECT_TRUE(Logged("\tChanged Graphics Mode ingame."));
    EXPECT_EQ(DisplayWidth, 1024);
    // The second opening presents only the engine test's frames: no splash,
    // and the jingle is not cued again.
    int64_t engineFrames = 30 + 8 * 40;
    EXPECT_EQ(PresentCount() - presentsAfterFirst, engineFrames);
    EXPECT_EQ(ChannelTable[JingleSlot], jingleChannel);
    // Every font was rebuilt with the wider display's factor of 1 (24 px).
    ASSERT_NE(FixedFonts[1], nullptr);
    SetFont(FixedFonts[1]);
    EXPECT_LT(Height(), heightAt800);
    EXPECT_NE(IconStrip, nullptr);
}

TEST_F(DisplayTest, CorruptSharedAssetsLeaveTheirSlotsEmpty) {
    const char* files[] = {"SVBasicManual.ttf", "Blue Highway.ttf", "Acknowledge TT BRK.ttf", "icons.png",
                           "logo.png", "Brassline.png", "open.ogg"};
    for (const char* name : files) std::ofstream(root / "Files" / "Common" / name) << "not what it claims to be";
    std::ofstream(root / "Files" / "Common" / "icons.png", std::ios::binary) << "\x89PNG\r\n\x1a\n truncated";
    ASSERT_TRUE(ApplyDisplayMode());
    for (int slot = 1; slot <= 13; ++slot) EXPECT_EQ(FixedFonts[slot], nullptr);
    EXPECT_EQ(IconStrip, nullptr);
    EXPECT_EQ(LogoImage, nullptr);
    EXPECT_EQ(JingleSound, 0);
    // The program goes on: text measures in the default font, the pointer is skipped.
    SelectFont(1, 3);
    EXPECT_GT(MeasureText("Hiscores"), 0);
    EndFrame(1);
}

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

size_t QuadsOfSize(const std::vector<DrawRecord>& draws, float w, float h) {
    size_t n = 0;
    for (const DrawRecord& r : test::Recorded(DrawOp::Rect, draws)) n += r.x2 == w && r.y2 == h;
    return n;
}

int HoldsOnly500(int sprites) { return sprites <= 500 ? 60 : 50; }

}  // namespace

// Common/ is empty: every shared asset is named once in the log, the engine
// test still draws a sprite-sized quad per sprite, and the pointer shows.
TEST_F(DisplayTest, MissingSharedAssetsAreLoggedOnceAndStoodInFor) {
    ASSERT_TRUE(ApplyDisplayMode());
    ASSERT_EQ(DisplayWidth, 800);
    const std::string log = Log();
    for (const char* line : {"\tSVBasicManual.ttf is missing\r\n", "\tBlue Highway.ttf is missing\r\n",
                             "\tAcknowledge TT BRK.ttf is missing\r\n", "\ticons.png is missing\r\n",
                             "\tlogo.png is missing\r\n", "\tBrassline.png is missing\r\n",
                             "\topen.ogg is missing\r\n", "\tbadges.png is missing\r\n"})
        EXPECT_EQ(Count(log, line), 1u) << line;

    EngineTestFpsProbe = HoldsOnly500;
    RunEngineTest(60, 2);
    // The last frame measured 1000 sprites: 1001 drawn, each a 16 x 16 quad at scale 2.
    const std::vector<DrawRecord> last = LastFrameDraws();
    EXPECT_EQ(QuadsOfSize(last, 16, 16), 1001u);
    for (const DrawRecord& r : test::Recorded(DrawOp::Rect, last)) {
        if (r.x2 == 16) {
            ASSERT_EQ(r.state.sx, 2.0f);
        }
    }

    Settings[SET_SLOW_SYSTEM] = 0;  // the weak result above switched it on: every frame shown
    EndFrame(1);
    EXPECT_EQ(QuadsOfSize(LastFrameDraws(), 8, 8), 1u);
    EndFrame(0);
    EXPECT_EQ(QuadsOfSize(LastFrameDraws(), 8, 8), 0u);
}

// Damaged files are named too, once each, the jingle by the sound loader.
TEST_F(DisplayTest, DamagedSharedAssetsAreLoggedOnce) {
    for (const char* name : {"SVBasicManual.ttf", "Blue Highway.ttf", "Acknowledge TT BRK.ttf", "icons.png",
                             "logo.png", "Brassline.png", "open.ogg"})
        std::ofstream(root / "Files" / "Common" / name) << "OggS\x89PNG damaged";
    ASSERT_TRUE(ApplyDisplayMode());
    const std::string log = Log();
    for (const char* file : {"SVBasicManual.ttf", "Blue Highway.ttf", "Acknowledge TT BRK.ttf", "icons.png",
                             "logo.png", "Brassline.png"})
        EXPECT_EQ(Count(log, std::string("\t") + file + " could not be loaded (damaged or too large)\r\n"), 1u)
            << file;
    EXPECT_EQ(Count(log, "open.ogg"), 1u);
    EXPECT_EQ(Count(log, "\tSound not loaded: open.ogg ("), 1u);
}

TEST(FontChoice, FactorsAndMainFaceFollowTheDisplayWidth) {
    struct Case {
        int width;
        const char* face;
        float a, b;
        int slot1, slot2;
    } cases[] = {
        {640, "SVBasicManual", 1.2f, 1.4f, 28, 22},  {800, "SVBasicManual", 1.2f, 1.4f, 28, 22},
        {864, "November", 1.2f, 1.4f, 28, 22},       {1024, "November", 1.0f, 1.0f, 24, 16},
        {599, "SVBasicManual", 1.5f, 2.0f, 36, 32},  {900, "November", 1.0f, 1.0f, 24, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        FontFactors f = FontFactorsFor(c.width);
        EXPECT_EQ(MainFaceFor(c.width), c.face);
        EXPECT_FLOAT_EQ(f.a, c.a);
        EXPECT_FLOAT_EQ(f.b, c.b);
        EXPECT_EQ(ScaledFontSize(24, f.a), c.slot1);
        EXPECT_EQ(ScaledFontSize(16, f.b), c.slot2);
    }
    // Real-valued sizes are truncated, without losing a pixel to rounding error.
    EXPECT_EQ(ScaledFontSize(40, 1.2f), 48);
    EXPECT_EQ(ScaledFontSize(8, 1.2f), 9);
}

namespace {

int g_holdUpTo = 0;
int ScriptedMachine(int sprites) { return sprites <= g_holdUpTo ? 60 : 50; }

}  // namespace

TEST_F(DisplayTest, EngineTestVerdicts) {
    struct Case {
        const char* name;
        int holdUpTo;      // the machine holds 60 fps up to this many sprites
        int slowAtStart;
        int fixedFps;      // when non-zero, every level measures this
        int limits[3];
        int slowAfter;
        const char* aiming;
        bool overwritten;
    } cases[] = {
        {"holds 5000", 5000, 0, 0, {2000, 2000, 1000}, 0, "Aiming for 60,2", false},
        {"never beyond 500", 500, 0, 0, {1000, 500, 250}, 1, "Aiming for 60,2", true},
        {"exactly 58 records and stops", 0, 0, 58, {1000, 500, 250}, 1, "Aiming for 60,2", true},
        {"already slow", 20000, 1, 0, {8000, 8000, 4000}, 1, "Aiming for 30,2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseLog();
        fs::remove(root / "Files" / "Debug.txt");
        OpenLog((root / "Files" / "Debug.txt").string());
        Settings[SET_SLOW_SYSTEM] = c.slowAtStart;
        g_holdUpTo = c.holdUpTo;
        if (c.fixedFps == 58) EngineTestFpsProbe = [](int) { return 58; };
        else EngineTestFpsProbe = ScriptedMachine;
        OverlayVisible = 1;
        RunEngineTest(60, 2);
        EXPECT_EQ(DrawLimits[COUNT_IMAGES], c.limits[0]);
        EXPECT_EQ(DrawLimits[COUNT_GLOW], c.limits[1]);
        EXPECT_EQ(DrawLimits[COUNT_PARTICLES], c.limits[2]);
        EXPECT_EQ(Settings[SET_SLOW_SYSTEM], c.slowAfter);
        EXPECT_EQ(OverlayVisible, 0);
        EXPECT_TRUE(Logged(c.aiming));
        EXPECT_EQ(Logged("Settings Overwritten, Set to Default Lower Limits at 30fps."), c.overwritten);
    }
}

TEST_F(DisplayTest, EngineTestLogsItsResultsInOrder) {
    g_holdUpTo = 5000;
    EngineTestFpsProbe = ScriptedMachine;
    RunEngineTest(60, 2);
    const std::string expected =
        "Starting Engine Test\r\nAiming for 60,2\r\nTest Complete\r\n\r\nEngine Test Results\r\n\r\n"
        "\tMaximum Sprites Allowed for 60 Frames Per Second\r\n\tMain sprites : 2000\r\n"
        "\tGlowy Sprites : 2000\r\n\tParticles : 1000\r\n\r\n\r\n";
    EXPECT_EQ(Log(), expected);
    // 5000 held, 5500 did not: 30 intro frames and 11 levels of 8 frames.
    EXPECT_EQ(BestCount, 5000);
    EXPECT_EQ(PresentCount(), 30 + 11 * 8);
}
