// EndFrame against the headless back end: pacing, timing, notices and the
// slow-system rule for presenting.
#include <gtest/gtest.h>

#include "app/frame.h"
#include "app/globals.h"
#include "render/input_state.h"
#include "render/services.h"

using namespace wf;

namespace {

class EndFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::StartOptions o;
        o.backend = plat::Backend::Headless;
        o.maxMs = 1 << 30;  // no close request during the test
        ASSERT_TRUE(plat::Start(o));
        ResetAppGlobals();
        ResetFrameState();
        ResetInput();
        ResetRenderState();
        ASSERT_TRUE(OpenDisplay(800, 600, 0, 60, 0));
        SetLogicalSize(1280, 960);
        LastFrameTime = int(ClockMs());
    }
    void TearDown() override {
        CloseDisplay();
        plat::Stop();
    }

    // Draw records of the last presented frame with the given operation.
    static std::vector<plat::DrawRecord> Drawn(plat::DrawOp op) {
        std::vector<plat::DrawRecord> out;
        for (const auto& r : plat::LastFrameDraws())
            if (r.op == op) out.push_back(r);
        return out;
    }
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
    EXPECT_EQ(plat::PresentCount(), 300);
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

TEST_F(EndFrameTest, PacingSurvivesTheClockWrapping) {
    FrameDue = 4294967296.0 - 20.0;  // due 4 ms before the 32-bit clock wraps
    for (int i = 0; i < 5; ++i) EndFrame(0);  // must return, not wait 49 days
    EXPECT_LT(FrameDue, 4294967296.0);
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
    EXPECT_EQ(plat::PresentCount(), 5);
    EXPECT_EQ(g_frameStats.frames, 9);  // timing still counts every frame
}

TEST_F(EndFrameTest, NoticesAreHighlightedThenPlainThenGone) {
    ShowNotice("first", 0);
    ShowNotice("second", 1);
    EndFrame(0);
    auto rects = Drawn(plat::DrawOp::Rect);
    auto texts = Drawn(plat::DrawOp::Text);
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
    EXPECT_EQ(Drawn(plat::DrawOp::Rect)[0].state.g, 255);  // 59th frame still highlighted
    EndFrame(0);
    auto plain = Drawn(plat::DrawOp::Rect);
    EXPECT_EQ(plain[0].state.r, 0);  // 60th: black box, white text
    EXPECT_EQ(Drawn(plat::DrawOp::Text)[0].state.r, 255);

    for (int frame = 61; frame <= 179; ++frame) EndFrame(0);
    EXPECT_EQ(NoticeList.size(), 2u);
    EndFrame(0);  // the 180th frame draws them once more and removes them
    EXPECT_EQ(Drawn(plat::DrawOp::Text).size(), 2u);
    EXPECT_TRUE(NoticeList.empty());
}

TEST_F(EndFrameTest, PointerIsSampledOncePerFrameInVirtualCoordinates) {
    plat::StartOptions o;
    o.backend = plat::Backend::Headless;
    o.inputText = "5 mouse 100.7 200.2\n5 mousedown 2\n";
    o.maxMs = 1 << 30;
    ASSERT_TRUE(plat::Start(o));
    ResetInput();
    ASSERT_TRUE(OpenDisplay(800, 600, 0, 60, 0));
    LastFrameTime = int(ClockMs());
    EndFrame(1);
    EXPECT_EQ(MouseX, 100);
    EXPECT_EQ(MouseY, 200);
    EXPECT_EQ(MouseHitRight, 1);
    EndFrame(1);
    EXPECT_EQ(PrevMouseX, 100);
    EXPECT_EQ(MouseHitRight, 0);
}
