// EndFrame against the headless back end: pacing, timing, notices, the
// slow-system rule for presenting, the options and overlay keys and the pointer.
#include <gtest/gtest.h>

#include <filesystem>

#include "render/keys.h"
#include "render/text.h"
#include "tests/render/png_fixtures.h"
#include "tests/support/framework.h"

using namespace wf;

namespace {

class EndFrameTest : public test::HeadlessScreen {
protected:
    void SetUp() override { Start(""); }
    void Start(const std::string& script) { ASSERT_TRUE(OpenScreen(script, 800, 600)); }

    // Draw records of the last presented frame with the given operation.
    static std::vector<DrawRecord> Drawn(DrawOp op) { return test::Recorded(op, LastFrameDraws()); }
};

}  // namespace

TEST_F(EndFrameTest, PacesToSixtyFramesASecond) {
    for (int i = 0; i < 300; ++i) EndFrame(0);
    ASSERT_EQ(g_frameStats.frames, 299);
    double fps = 1000.0 * double(g_frameStats.frames) / double(g_frameStats.totalMs);
    EXPECT_GE(fps, 58.0);
    EXPECT_LE(fps, 62.0);
    // The integer smoothing reads a little under the true rate.
    EXPECT_GE(SmoothedFps, 55);
    EXPECT_LE(SmoothedFps, 62);
    EXPECT_EQ(PresentCount(), 300);
}

TEST_F(EndFrameTest, ALateFrameDoesNotMakeTheNextOnesRush) {
    EndFrame(0);
    SleepMs(200);  // a long stall, as when a screen loads something
    EndFrame(0);
    EXPECT_GE(FrameTime, 200);
    for (int i = 0; i < 10; ++i) {
        EndFrame(0);
        EXPECT_GE(FrameTime, 15) << "frame " << i << " after the stall";
    }
}

TEST_F(EndFrameTest, PacingKeepsItsCadenceAcrossTheClockWrapping) {
    // Due 20 ms before the 32-bit clock wraps, with the clock just past the
    // wrap: the frame is a little late, returns at once (rather than wait
    // 49 days for the clock to come round), and the cadence goes on past 0.
    const double start = 4294967296.0 - 20.0;
    FrameDue = start;
    EndFrame(0);
    EndFrame(0);
    EXPECT_NEAR(FrameDue, start + 2 * 1000.0 / 60 - 4294967296.0, 0.001);
}

TEST(SmoothFps, NeverDividesByZero) {
    struct Case {
        int previous, frameTime, expected;
    } cases[] = {
        {60, 16, (62 + 120) / 3},
        {0, 0, 1000 / 3},      // 0 ms counts as 1 ms
        {30, -5, (1000 + 60) / 3},
        {60, 1000, (1 + 120) / 3},
    };
    for (const Case& c : cases) EXPECT_EQ(SmoothFps(c.previous, c.frameTime), c.expected) << c.frameTime;
}

TEST_F(EndFrameTest, SlowSystemPresentsEverySecondFrame) {
    Settings[SET_SLOW_SYSTEM] = 1;
    for (int i = 0; i < 10; ++i) EndFrame(0);
    EXPECT_EQ(PresentCount(), 5);
    EXPECT_EQ(g_frameStats.frames, 9);  // timing still counts every frame
}

TEST_F(EndFrameTest, NoticesAreHighlightedThenPlainThenGone) {
    OverlayVisible = 0;  // only the notices draw text
    ShowNotice("first", 0);
    ShowNotice("second", 1);
    EndFrame(0);
    auto rects = Drawn(DrawOp::Rect);
    auto texts = Drawn(DrawOp::Text);
    ASSERT_EQ(rects.size(), 2u);
    ASSERT_EQ(texts.size(), 2u);
    // The oldest sits at the bottom, the next 14 pixels above it.
    EXPECT_FLOAT_EQ(texts[0].y, float(VirtualHeight - 16));
    EXPECT_FLOAT_EQ(texts[1].y, float(VirtualHeight - 30));
    EXPECT_EQ(texts[0].text, "first");
    // Fresh notices: yellow box at alpha 0.7, black text.
    EXPECT_EQ(rects[0].state.r, 255);
    EXPECT_EQ(rects[0].state.g, 255);
    EXPECT_EQ(rects[0].state.b, 0);
    EXPECT_FLOAT_EQ(rects[0].state.alpha, 0.7f);
    EXPECT_EQ(texts[0].state.r, 0);
    EXPECT_FLOAT_EQ(texts[0].state.alpha, 1.0f);

    for (int frame = 2; frame <= 59; ++frame) EndFrame(0);
    EXPECT_EQ(Drawn(DrawOp::Rect)[0].state.g, 255);  // 59th frame still highlighted
    EndFrame(0);
    auto plain = Drawn(DrawOp::Rect);
    EXPECT_EQ(plain[0].state.r, 0);  // 60th: black box, white text
    EXPECT_EQ(Drawn(DrawOp::Text)[0].state.r, 255);

    for (int frame = 61; frame <= 179; ++frame) EndFrame(0);
    EXPECT_EQ(NoticeList.size(), 2u);
    EndFrame(0);  // the 180th frame draws them once more and removes them
    EXPECT_EQ(Drawn(DrawOp::Text).size(), 2u);
    EXPECT_TRUE(NoticeList.empty());
}

TEST_F(EndFrameTest, PointerIsSampledOncePerFrameInVirtualCoordinates) {
    Start("5 mouse 100.7 200.2\n5 mousedown 2\n");
    EndFrame(1);
    EXPECT_EQ(MouseX, 100);
    EXPECT_EQ(MouseY, 200);
    EXPECT_EQ(MouseHitRight, 1);
    EndFrame(1);
    EXPECT_EQ(PrevMouseX, 100);
    EXPECT_EQ(MouseHitRight, 0);
}

TEST_F(EndFrameTest, PointerIsDrawnAtTheLivePositionWhenAskedOrWithOptionsOpen) {
    Start("5 mouse 300 400\n");
    std::vector<uint32_t> sheet(128 * 128, test::Rgba(255, 255, 255));
    IconStrip = LoadImageStripFromMemory(test::EncodePng(128, 128, sheet), 16, 16, 0, 64, IMG_MASKED);
    ASSERT_NE(IconStrip, nullptr);
    auto pointers = [] {
        std::vector<DrawRecord> out;
        for (const auto& r : LastFrameDraws())
            if (r.op == DrawOp::Image && r.frame == 63) out.push_back(r);
        return out;
    };
    EndFrame(0);
    EXPECT_TRUE(pointers().empty());
    MovePointer(310, 420);  // moves after this frame's sample
    EndFrame(1);            // drawn where the pointer is now, not at MouseX/MouseY
    ASSERT_EQ(pointers().size(), 1u);
    EXPECT_FLOAT_EQ(pointers()[0].x, 322);
    EXPECT_FLOAT_EQ(pointers()[0].y, 432);
    EXPECT_FLOAT_EQ(pointers()[0].state.sx, 1.5f);
    OptionsVisible = 1;
    EndFrame(0);
    EXPECT_EQ(pointers().size(), 1u);
    FreeImage(IconStrip);
    IconStrip = nullptr;
}

TEST_F(EndFrameTest, TabTogglesTheOptionsAndWritesTheSettingsF12TheOverlay) {
    test::ScratchGame game("endframe-tab");
    Start("5 press 9\n200 press 123\n");
    EndFrame(0);
    EndFrame(0);
    EXPECT_EQ(OptionsVisible, 1);
    EXPECT_TRUE(std::filesystem::exists(game.files() / "Setup.ini"));
    EXPECT_EQ(std::filesystem::current_path(), game.files() / "262");  // back in the game folder
    EXPECT_EQ(OverlayVisible, 1);
    for (int i = 0; i < 15; ++i) EndFrame(0);
    EXPECT_EQ(OverlayVisible, 0);
    EXPECT_EQ(OptionsVisible, 1);  // one press, one toggle
}

TEST_F(EndFrameTest, EscapeTappedBetweenFramesPausesAGame) {
    // Down and up 2 ms apart: both arrive while the frame waits for its time,
    // so Escape is never held when a query looks.
    // A second tap, once the menu is up, continues the game.
    Start("30 down 27\n32 up 27\n500 down 27\n502 up 27\n");
    GameState = 1;
    int result = 0;
    for (int frame = 0; frame < 5 && result == 0; ++frame) result = EndFrame(0);
    EXPECT_EQ(result, 1);  // the pause menu's answer: carry on
    EXPECT_EQ(GameState, 1);
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(EndFrame(0), 0) << "one tap, one pause";
}

TEST_F(EndFrameTest, EscapeOutsideAGameIsLeftForTheScreen) {
    Start("30 down 27\n32 up 27\n");
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(EndFrame(0), 0);
    EXPECT_EQ(KeyPresses(VK_ESCAPE), 1);
}
