// A frame that draws exactly what is on screen is not drawn again, yet
// anything that changes what it would show (its vertices, a texture, the
// window losing its contents) reaches the window. The window is read back
// from the X server, so these tests see what a player sees, not the back
// buffer.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "tests/render_x11/window_fixture.h"

using namespace wf;
using namespace wf::test;

namespace {

const Colour kRed{255, 0, 0}, kBlack{0, 0, 0};

// The X server takes the swapped picture a moment after Flip returns: wait
// (a bounded while) for the colour wanted, and report the last one seen.
::testing::AssertionResult ShowsSoon(int x, int y, Colour want) {
    Colour got = OnScreen(x, y);
    for (int i = 0; i < 100 && !Near(got, want); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got = OnScreen(x, y);
    }
    return Near(got, want);
}

class RepeatedFrames : public Window {
public:
    // A red screen with the picture drawn 8 times its size at (x, y), in
    // vertices that do not depend on the logical size.
    static void Scene(const TImage* picture, float x, float y, int blend = BLEND_ALPHA) {
        Cls();
        SetBlend(BLEND_SOLID);
        SetColor(255, 0, 0);
        DrawRect(0, 0, kWidth, kHeight);
        SetColor(255, 255, 255);
        SetBlend(blend);
        SetDrawScale(8, 8);
        DrawImageFrame(picture, x, y, 0);
        ResetRenderState();
    }

protected:
    void SetUp() override {
        Window::SetUp();
        Flip(0);  // the fixture's clear goes out on its own frame
        SetAutoMidHandle(false);
        quad_ = LoadImageFile(Path("quad.png"), 0);  // 8x8: red, green / blue, white
        ASSERT_NE(quad_, nullptr);
    }
    void TearDown() override {
        FreeImage(quad_);
        Window::TearDown();
    }

    // Flips and says whether the frame was dropped as a repeat.
    static bool FlipDropped() {
        const uint64_t before = plat::RepeatedFrames();
        Flip(0);
        return plat::RepeatedFrames() == before + 1;
    }

    TImage* quad_ = nullptr;
};

}  // namespace

TEST_F(RepeatedFrames, TheSameFrameIsDroppedAndTheWindowKeepsShowingIt) {
    Scene(quad_, 100, 100);
    EXPECT_FALSE(FlipDropped());
    for (int i = 0; i < 3; ++i) {
        Scene(quad_, 100, 100);
        EXPECT_TRUE(FlipDropped()) << "repeat " << i;
    }
    EXPECT_TRUE(ShowsSoon(5, 5, kRed));
    EXPECT_TRUE(ShowsSoon(100 + 4 * 8 + 2, 100 + 2, Colour{0, 255, 0}));  // the green quarter
}

TEST_F(RepeatedFrames, AnyChangeToTheFrameIsDrawn) {
    struct Case {
        const char* name;
        std::function<void(const TImage*)> draw;
        int x, y;  // a pixel the change shows at
        Colour want;
    };
    const Case cases[] = {
        {"moved one pixel", [](const TImage* q) { RepeatedFrames::Scene(q, 101, 100); }, 100, 110, kRed},
        {"another tint",
         [](const TImage* q) {
             RepeatedFrames::Scene(q, 100, 100);
             SetColor(0, 0, 0);
             DrawRect(0, 0, 10, 10);
             SetColor(255, 255, 255);
         },
         5, 5, kBlack},
        // The green quarter multiplied into red: black, where blending shows green.
        {"another blend", [](const TImage* q) { RepeatedFrames::Scene(q, 100, 100, BLEND_SHADE); }, 150, 110,
         kBlack},
        {"nothing drawn but the clear", [](const TImage*) { Cls(); }, 5, 5, kBlack},
        // The same vertices over half the logical size: all twice as large,
        // the green quarter where the red backdrop was.
        {"another logical size",
         [](const TImage* q) {
             SetLogicalSize(kWidth / 2.0f, kHeight / 2.0f);
             RepeatedFrames::Scene(q, 100, 100);
         },
         300, 210, Colour{0, 255, 0}},
    };
    for (const Case& c : cases) {
        SetLogicalSize(kWidth, kHeight);
        Scene(quad_, 100, 100);
        Flip(0);
        Scene(quad_, 100, 100);
        ASSERT_TRUE(FlipDropped()) << c.name;
        c.draw(quad_);
        EXPECT_FALSE(FlipDropped()) << c.name;
        EXPECT_TRUE(ShowsSoon(c.x, c.y, c.want)) << c.name;
    }
}

// A picture changed between frames, before anything of the next is drawn:
// the same steps then show other pixels.
TEST_F(RepeatedFrames, APictureChangedBetweenFramesIsDrawnAgain) {
    TImage* blank = CreateBlankImage(8, 8, 1, 0);  // clear black, drawn solid
    ASSERT_NE(blank, nullptr);
    Scene(blank, 100, 100, BLEND_SOLID);
    Flip(0);
    Scene(blank, 100, 100, BLEND_SOLID);
    ASSERT_TRUE(FlipDropped());
    ASSERT_TRUE(ShowsSoon(102, 102, kBlack));
    // Mesa keeps the back buffer over a swap: the top-left corner is still red.
    CaptureToImage(blank, 0, 0);
    Scene(blank, 100, 100, BLEND_SOLID);
    EXPECT_FALSE(FlipDropped());
    EXPECT_TRUE(ShowsSoon(102, 102, kRed));
    FreeImage(blank);
}

// Without a window manager nothing keeps the pixels of an unmapped window.
TEST_F(RepeatedFrames, AWindowShownAgainIsDrawnAgain) {
    const std::string id = WindowId();
    ASSERT_FALSE(id.empty());
    Scene(quad_, 100, 100);
    Flip(0);
    ASSERT_TRUE(ShowsSoon(5, 5, kRed));
    ASSERT_TRUE(Shell("xdotool windowunmap --sync " + id + " && xdotool windowmap --sync " + id));
    for (int i = 0; i < 20; ++i) {
        PumpInput();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Scene(quad_, 100, 100);
    EXPECT_FALSE(FlipDropped());
    EXPECT_TRUE(ShowsSoon(5, 5, kRed));
}
