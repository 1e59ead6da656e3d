// The drawing layer and the widgets on the real back end: one screen with the
// striped backdrop, a glowing sprite, aligned texts, a slider, a binding
// button and two selectors, read back from the back buffer and saved as a
// PNG (in $WF_SHOT_DIR, by default the temp folder).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "render/common_assets.h"
#include "app/state.h"
#include "platform/platform.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/services.h"
#include "render/text.h"
#include "render/widgets.h"
#include "tests/render/png_fixtures.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Colour {
    int r, g, b;
};

// 64 hollow 16x16 icons in an 8x8 grid: a black (masked) edge, a white ring
// two pixels wide, and a black middle, so labels drawn over an icon show.
std::string HollowIconSheet() {
    std::vector<uint32_t> px(128 * 128, test::Rgba(0, 0, 0));
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int cx = x % 16, cy = y % 16;
            const bool ring = cx >= 1 && cx <= 14 && cy >= 1 && cy <= 14 && (cx <= 2 || cx >= 13 || cy <= 2 || cy >= 13);
            if (ring) px[size_t(y) * 128 + size_t(x)] = test::Rgba(255, 255, 255);
        }
    }
    return test::EncodePng(128, 128, px);
}

class WidgetScreen : public ::testing::Test {
protected:
    void SetUp() override {
        plat::StartOptions options;
        options.backend = plat::Backend::Real;
        ASSERT_TRUE(plat::Start(options)) << plat::LastError();
        ResetAll();
        ASSERT_TRUE(OpenDisplay(kWidth, kHeight, 0, 60, 0));
        SetLogicalSize(kWidth, kHeight);
        VirtualWidth = kWidth;
        VirtualHeight = kHeight;
        SetAutoMidHandle(true);
        const std::string sheet = HollowIconSheet();
        IconStripSharp = LoadImageStripFromMemory(sheet, 16, 16, 0, 64, IMG_MASKED);
        IconStrip = LoadImageStripFromMemory(sheet, 16, 16, 0, 64, IMG_MASKED | IMG_FILTERED);
        ASSERT_TRUE(IconStripSharp && IconStrip);
    }
    void TearDown() override {
        FreeImage(IconStripSharp);
        FreeImage(IconStrip);
        ResetCommonAssets();
        CloseDisplay();
        plat::Stop();
    }
};

Colour At(const TPixmap* p, int x, int y) {
    const uint32_t v = p->pixels[size_t(y) * size_t(p->width) + size_t(x)];
    return Colour{int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255)};
}

::testing::AssertionResult Near(Colour got, Colour want, int tolerance = 4) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

// Pixels in the box that pass `test`.
template <typename Test>
int CountIn(const TPixmap* p, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(At(p, x, y)) ? 1 : 0;
    return n;
}

TEST_F(WidgetScreen, BackdropGlowTextAndWidgetsReachTheScreen) {
    BeginFrame(1);
    DrawBackdrop();

    // A glowing sprite: 64x64 at (40, 40), its glow 96x96 about the same centre.
    SetZoom(4);
    SetTint(80, 160, 255, 1);
    DrawGlowSprite(IconStripSharp, 40, 40, 0, IconStrip, 1.5f, 0.8f);
    ResetDrawState();

    DrawTextAligned(320, 20, "Centred text", ALIGN_CENTRE, ALIGN_START);
    DrawTextAligned(630, 60, "Right aligned", ALIGN_END, ALIGN_START);
    DrawTextAligned(10, 470, "Bottom left", ALIGN_START, ALIGN_END);

    MouseX = MouseY = 0;
    const int volume = OptionSlider(60, 200, 150, "Master Volume");
    SetTint(80, 255, 80);
    KeyBindButton(0, 400, 120);
    OptionsOffset = 0;
    Settings[SET_FULLSCREEN] = 1;
    SetTint(80, 255, 80);
    OptionSelector(SET_FULLSCREEN, 200, 260, 13, "Windowed", "Fullscreen");
    MouseX = 210;  // hovering the second selector lights it
    MouseY = 330;
    OptionSelector(SET_GFX_ENGINE, 200, 320, 18, "OpenGL|Optimum", "DirectX 9|Alternative");
    EXPECT_EQ(volume, 60);

    TPixmap* shot = GrabPixmap(0, 0, kWidth, kHeight);
    ASSERT_NE(shot, nullptr);
    std::printf("screen saved to %s\n", test::SaveShot(shot, "widgets-test-icons").c_str());

    // Backdrop where nothing else is drawn: red bands with a fifth of blue.
    const Colour band = At(shot, 600, 420);
    EXPECT_GE(band.r, 26);
    EXPECT_LE(band.r, 130);
    EXPECT_LE(band.g, 2);
    EXPECT_NEAR(band.b, band.r / 5, 3);
    // The sprite's ring replaces the backdrop; the glow's wider ring adds
    // 0.8 of the tint to it.
    EXPECT_TRUE(Near(At(shot, 48, 72), {80, 160, 255}));
    const Colour halo = At(shot, 36, 72);
    EXPECT_NEAR(halo.g, 128, 6);  // the backdrop has no green
    EXPECT_GE(halo.r, 64);
    EXPECT_GE(halo.b, 200);
    EXPECT_LE(halo.b, 240);
    // Slider: the green track and, over it, the red knob at x + value - 9.
    EXPECT_TRUE(Near(At(shot, 204, 162), {80, 255, 80}));
    EXPECT_TRUE(Near(At(shot, 252, 162), {255, 80, 80}));
    // Binding button: its ring, and its key name inside it.
    EXPECT_TRUE(Near(At(shot, 406, 144), {80, 255, 80}));
    auto green = [](Colour c) { return c.g > 200 && c.r < 140; };
    EXPECT_GT(CountIn(shot, 412, 132, 436, 156, green), 5);
    // Texts: white pixels inside each aligned text's box.
    auto white = [](Colour c) { return c.r > 180 && c.g > 180 && c.b > 180; };
    SetFont(nullptr);
    const int h = Height();
    const int centred = MeasureText("Centred text");
    struct Area {
        int x0, y0, x1, y1;
        bool (*lit)(Colour);
        bool expectLit;
        const char* what;
    };
    const Area areas[] = {
        {320 - centred / 2, 20, 320 + centred / 2, 20 + h, white, true, "centred text"},
        {320 - centred / 2 - 30, 20, 320 - centred / 2 - 2, 20 + h, white, false, "left of the centred text"},
        {630 - MeasureText("Right aligned"), 60, 630, 60 + h, white, true, "right-aligned text"},
        {10, 470 - h, 10 + MeasureText("Bottom left"), 470, white, true, "bottom-left text"},
        {238, 260, 330, 292, green, true, "first selector's label"},
        {238, 320, 330, 352, green, true, "second selector's label"},
    };
    for (const Area& a : areas) {
        const int count = CountIn(shot, a.x0, a.y0, a.x1, a.y1, a.lit);
        if (a.expectLit) EXPECT_GT(count, 20) << a.what;
        else EXPECT_EQ(count, 0) << a.what;
    }
    FreePixmap(shot);
}

}  // namespace
}  // namespace wf
