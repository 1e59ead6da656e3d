// The drawing layer against the headless draw record: draw modes and state
// shortcuts, sprite budgets, glow copies, frame skipping and the backdrop.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/framework.h"
#include "app/state.h"
#include "platform/platform.h"
#include "render/draw_layer.h"
#include "render/services.h"

namespace wf {
namespace {

using test::FakeStrip;
using test::Recorded;

// Fixture for every test here: each test opens the headless screen, starts from the reset draw
// state and checks only what it draws itself.
class DrawLayer : public test::HeadlessScreen {
protected:
    void SetUp() override {
        // ASSERT_TRUE in SetUp stops the test before its body runs when no screen opens.
        ASSERT_TRUE(OpenScreen());
        ResetDrawState();
        Flip(0);  // starts an empty record
    }
    // Two separate strips, so a record's image pointer tells the body copy from the glow copy.
    TImage strip_ = FakeStrip(16);
    TImage glow_ = FakeStrip(16);
};

TEST_F(DrawLayer, DrawModesMapOntoBlendModes) {
    const int cases[][2] = {{DRAWMODE_SOLID, BLEND_SOLID},
                            {DRAWMODE_ALPHA, BLEND_ALPHA},
                            {DRAWMODE_SHADE, BLEND_SHADE},
                            {DRAWMODE_LIGHT, BLEND_LIGHT}};
    for (const auto& c : cases) {
        SetDrawMode(c[0]);
        EXPECT_EQ(GetBlend(), c[1]) << "mode " << c[0];
    }
    // Setting SHADE first shows that a mode outside the four known ones leaves the current blend
    // alone rather than falling back to a default.
    for (int other : {-1, 4, 5, 100}) {
        SetDrawMode(DRAWMODE_SHADE);
        SetDrawMode(other);
        EXPECT_EQ(GetBlend(), BLEND_SHADE) << "mode " << other;
    }
}

TEST_F(DrawLayer, TintClampsAndLeavesAlphaAloneWhenNotGiven) {
    SetAlpha(0.3f);
    // Each channel is clamped to 0..255 and truncated: 300 gives 255, -5 gives 0, 128.9 gives 128.
    // With no fourth argument the earlier alpha of 0.3 stays.
    SetTint(300, -5, 128.9f);
    int r, g, b;
    GetColor(r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 128);
    EXPECT_FLOAT_EQ(GetDrawAlpha(), 0.3f);

    // Pairs of given and expected alpha: alpha is clamped to 0..1, so 2 gives 1 and -1 gives 0.
    const float alphas[][2] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}};
    for (const auto& a : alphas) {
        SetTint(1, 2, 3, a[0]);
        EXPECT_FLOAT_EQ(GetDrawAlpha(), a[1]) << a[0];
    }
}

TEST_F(DrawLayer, ZoomAngleAndReset) {
    float sx, sy;
    SetZoom(2);
    GetDrawScale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 2.0f);
    // With two arguments the horizontal and vertical scales are set separately.
    SetZoom(2, 1);
    GetDrawScale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 1.0f);
    SetAngle(30);
    EXPECT_EQ(GetDrawRotation(), 30.0f);

    SetTint(1, 2, 3, 0.25f);
    SetDrawMode(DRAWMODE_LIGHT);
    // Reset must undo the tint, alpha, zoom, rotation and mode set above: white (255 * 3), scale
    // 1, no rotation, alpha 1, BLEND_ALPHA.
    ResetDrawState();
    int r, g, b;
    GetColor(r, g, b);
    GetDrawScale(sx, sy);
    EXPECT_EQ(r + g + b, 3 * 255);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    EXPECT_EQ(GetDrawRotation(), 0.0f);
    EXPECT_EQ(GetDrawAlpha(), 1.0f);
    EXPECT_EQ(GetBlend(), BLEND_ALPHA);
}

TEST_F(DrawLayer, SpritePositionIsTheTopLeftOfTheScaledImage) {
    SetZoom(2);
    SetTint(10, 20, 30, 0.5f);
    DrawSprite(&strip_, 0, 0, 7, COUNT_IMAGES);
    // The record holds the centre of the scaled image. At scale 1 x 3 the sprite is 16 x 48, so
    // (100, 50) becomes (100 + 8, 50 + 24) = (108, 74).
    SetZoom(1, 3);
    DrawSprite(&strip_, 100, 50, 0, COUNT_IMAGES);
    const auto images = Recorded(DrawOp::Image);
    ASSERT_EQ(images.size(), 2u);
    // At scale 2 the 16x16 sprite covers (0,0)-(32,32): its centre is (16,16).
    EXPECT_EQ(images[0].image, &strip_);
    EXPECT_EQ(images[0].frame, 7);
    EXPECT_FLOAT_EQ(images[0].x, 16);
    EXPECT_FLOAT_EQ(images[0].y, 16);
    EXPECT_EQ(images[0].state.sx, 2.0f);
    EXPECT_EQ(images[0].state.r, 10);
    EXPECT_FLOAT_EQ(images[0].state.alpha, 0.5f);
    EXPECT_EQ(images[0].state.blend, BLEND_ALPHA);
    EXPECT_FLOAT_EQ(images[1].x, 108);
    EXPECT_FLOAT_EQ(images[1].y, 74);
}

TEST_F(DrawLayer, BudgetDropsSpritesPastTheLimitUntilTheNextFrame) {
    // Counters 0 and 11 are primed to show which counters BeginFrame leaves untouched.
    DrawLimits[COUNT_IMAGES] = 3;
    DrawCounters[0] = 5;
    DrawCounters[11] = 6;
    // The sprites start at x = 0, 20, 40, 60. The third, at 40, is centred at 48; the fourth goes
    // past the limit of 3.
    for (int i = 0; i < 4; ++i) DrawSprite(&strip_, i * 20, 0, 0, COUNT_IMAGES);
    auto images = Recorded(DrawOp::Image);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_FLOAT_EQ(images[2].x, 48);  // the third one; the fourth was dropped
    EXPECT_EQ(DrawCounters[COUNT_IMAGES], 3);

    // BeginFrame(0) restarts the budgets but records no Clear; BeginFrame(1) below records one.
    BeginFrame(0);
    EXPECT_EQ(DrawCounters[COUNT_IMAGES], 0);
    EXPECT_TRUE(Recorded(DrawOp::Clear).empty());
    for (int i = 0; i < 4; ++i) DrawSprite(&strip_, 0, 100, 0, COUNT_IMAGES);
    // Three from the first frame plus three now make 6; the fourth is dropped again.
    EXPECT_EQ(Recorded(DrawOp::Image).size(), 6u);
    EXPECT_EQ(DrawCounters[COUNT_IMAGES], 3);
    // Only counters 1 to 10 restart.
    EXPECT_EQ(DrawCounters[0], 5);
    EXPECT_EQ(DrawCounters[11], 6);

    // Counter 10 is the top of the range that restarts.
    DrawCounters[10] = 9;
    BeginFrame(1);
    EXPECT_EQ(Recorded(DrawOp::Clear).size(), 1u);
    EXPECT_EQ(DrawCounters[10], 0);
}

TEST_F(DrawLayer, CountersOtherThanImagesHaveTheirOwnBudgets) {
    // A limit of 0 drops the very first sprite. After raising it to 1, one sprite is drawn and the
    // next is dropped.
    DrawLimits[COUNT_PARTICLES] = 0;
    DrawSprite(&strip_, 0, 0, 0, COUNT_PARTICLES);
    DrawLimits[COUNT_PARTICLES] = 1;
    DrawSprite(&strip_, 0, 0, 0, COUNT_PARTICLES);
    DrawSprite(&strip_, 0, 0, 0, COUNT_PARTICLES);
    EXPECT_EQ(Recorded(DrawOp::Image).size(), 1u);
    EXPECT_EQ(DrawCounters[COUNT_PARTICLES], 1);
    EXPECT_EQ(DrawCounters[COUNT_IMAGES], 0);
    // A counter outside the table draws and counts nothing.
    DrawSprite(&strip_, 0, 0, 0, 20);
    DrawSprite(&strip_, 0, 0, 0, -1);
    EXPECT_EQ(Recorded(DrawOp::Image).size(), 1u);
    EXPECT_EQ(DrawCounters[COUNT_IMAGES], 0);
}

// An image that failed to load draws nothing but counts as drawn, so the
// budget runs out exactly where it would with the image present.
TEST_F(DrawLayer, MissingImagesStillCountAgainstTheBudget) {
    DrawLimits[COUNT_IMAGES] = 3;
    DrawLimits[COUNT_GLOW] = 1;
    // The null body counts 1 image. The glow call with a null body counts 1 image and 1 glow,
    // which gives 2 images.
    DrawSprite(nullptr, 0, 0, 0, COUNT_IMAGES);
    DrawGlowSprite(nullptr, 0, 0, 0, &glow_, 1, 1);
    EXPECT_TRUE(Recorded(DrawOp::Image).empty());
    EXPECT_EQ(DrawCounters[COUNT_IMAGES], 2);
    EXPECT_EQ(DrawCounters[COUNT_GLOW], 1);
    DrawGlowSprite(&strip_, 0, 0, 0, &glow_, 1, 1);  // the last body; the glow budget is spent
    // This fourth image is over the limit of 3, so it is neither drawn nor counted.
    DrawSprite(&strip_, 0, 0, 0, COUNT_IMAGES);
    EXPECT_EQ(Recorded(DrawOp::Image).size(), 1u);
    EXPECT_EQ(DrawCounters[COUNT_IMAGES], 3);
    EXPECT_EQ(DrawCounters[COUNT_GLOW], 1);
}

TEST_F(DrawLayer, GlowCopyIsAdditiveEnlargedAndCountedApart) {
    SetZoom(2, 1);
    SetTint(200, 100, 50, 0.8f);
    SetDrawMode(DRAWMODE_SOLID);
    // At scale 2 x 1 the 16 x 16 body spans 32 x 16, so (10, 20) is centred at (26, 28).
    DrawGlowSprite(&strip_, 10, 20, 5, &glow_, 1.5f, 0.5f);

    const auto images = Recorded(DrawOp::Image);
    ASSERT_EQ(images.size(), 2u);
    const DrawRecord& body = images[0];
    const DrawRecord& glow = images[1];
    EXPECT_EQ(body.image, &strip_);
    EXPECT_FLOAT_EQ(body.x, 26);
    EXPECT_FLOAT_EQ(body.y, 28);
    EXPECT_EQ(body.state.blend, BLEND_SOLID);
    EXPECT_FLOAT_EQ(body.state.alpha, 0.8f);
    EXPECT_EQ(body.state.sx, 2.0f);
    EXPECT_EQ(glow.image, &glow_);
    EXPECT_EQ(glow.frame, 5);
    EXPECT_FLOAT_EQ(glow.x, 26);  // centred on the body
    EXPECT_FLOAT_EQ(glow.y, 28);
    EXPECT_EQ(glow.state.blend, BLEND_LIGHT);
    // The glow copy uses the body alpha times the glow's alpha factor (0.8 x 0.5 = 0.4) and the
    // body scale times its size factor (2 x 1.5 = 3, 1 x 1.5 = 1.5). It keeps the tint and draws
    // with BLEND_LIGHT.
    EXPECT_FLOAT_EQ(glow.state.alpha, 0.4f);
    EXPECT_FLOAT_EQ(glow.state.sx, 3.0f);
    EXPECT_FLOAT_EQ(glow.state.sy, 1.5f);
    EXPECT_EQ(glow.state.r, 200);
    EXPECT_EQ(DrawCounters[COUNT_IMAGES], 1);
    EXPECT_EQ(DrawCounters[COUNT_GLOW], 1);

    // The state is as it was before.
    float sx, sy;
    GetDrawScale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 1.0f);
    EXPECT_FLOAT_EQ(GetDrawAlpha(), 0.8f);
    EXPECT_EQ(GetBlend(), BLEND_SOLID);
}

TEST_F(DrawLayer, GlowWithoutGlowImageUsesTheBodyAndZeroAlphaStillCounts) {
    DrawLimits[COUNT_GLOW] = 2;
    // With no glow image the glow copy reuses the body strip. A glow alpha of 0 still records a
    // copy and counts against the glow budget.
    DrawGlowSprite(&strip_, 0, 0, 3, nullptr, 1.1f, 0.0f);
    DrawGlowSprite(&strip_, 0, 0, 3, &glow_, 1.1f, 1.0f);
    DrawGlowSprite(&strip_, 0, 0, 3, &glow_, 1.1f, 1.0f);  // glow budget spent: body only
    const auto images = Recorded(DrawOp::Image);
    // Records: body and glow, body and glow, then a lone body (2 + 2 + 1 = 5).
    ASSERT_EQ(images.size(), 5u);
    EXPECT_EQ(images[1].image, &strip_);
    EXPECT_EQ(images[1].state.alpha, 0.0f);
    EXPECT_EQ(images[3].image, &glow_);
    EXPECT_EQ(images[4].image, &strip_);
    EXPECT_EQ(images[4].state.blend, BLEND_ALPHA);
    EXPECT_EQ(DrawCounters[COUNT_IMAGES], 3);
    EXPECT_EQ(DrawCounters[COUNT_GLOW], 2);
}

TEST_F(DrawLayer, SkipThisFrameByFrameskipSettingAndParity) {
    // Rows are {frameskip setting, parity, skips}. A setting of 0 never skips here, 1 skips only
    // on parity 1, and 2 and -1 skip even on parity 0.
    const int cases[][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {2, 0, 1}, {-1, 0, 1}};
    for (const auto& c : cases) {
        Settings[SET_SLOW_SYSTEM] = c[0];
        FrameParity = c[1];
        EXPECT_EQ(SkipThisFrame(), c[2] == 1) << "frameskip " << c[0] << " parity " << c[1];
    }
}

// A skipped frame must not change draw state or counters; only the drawing is dropped.
TEST_F(DrawLayer, SkippedFrameDrawsAndCountsNothingAndTheNextFrameDraws) {
    Settings[SET_SLOW_SYSTEM] = 1;
    FrameParity = 1;
    SetZoom(3);
    SetAlpha(0.6f);
    DrawSprite(&strip_, 0, 0, 0, COUNT_IMAGES);
    DrawGlowSprite(&strip_, 0, 0, 0, &glow_, 2, 1);
    EXPECT_TRUE(Recorded(DrawOp::Image).empty());
    EXPECT_EQ(DrawCounters[COUNT_IMAGES], 0);
    EXPECT_EQ(DrawCounters[COUNT_GLOW], 0);
    float sx, sy;
    GetDrawScale(sx, sy);
    EXPECT_EQ(sx, 3.0f);
    EXPECT_FLOAT_EQ(GetDrawAlpha(), 0.6f);

    FrameParity = 0;
    DrawSprite(&strip_, 0, 0, 0, COUNT_IMAGES);
    DrawGlowSprite(&strip_, 0, 0, 0, &glow_, 2, 1);
    // One plain sprite plus a body and glow give 3 records: 2 images and 1 glow counted.
    EXPECT_EQ(Recorded(DrawOp::Image).size(), 3u);
    EXPECT_EQ(DrawCounters[COUNT_IMAGES], 2);
    EXPECT_EQ(DrawCounters[COUNT_GLOW], 1);
}

TEST_F(DrawLayer, BackdropDrawsRotatedBandsGettingBrighterAndGlidesToItsTarget) {
    SetZoom(4);
    // The bands are recorded at scale 1 and rotation -45 even though zoom 4 is set, and rotation
    // is back to 0 afterwards. Red rises from 26 on the first band to 122 on the last, and blue
    // from 5 to 24.
    DrawBackdrop();
    const auto bands = Recorded(DrawOp::Rect);
    ASSERT_EQ(bands.size(), 97u);  // y = 0, 10, ... 960
    EXPECT_FLOAT_EQ(bands[0].x, -100);
    EXPECT_FLOAT_EQ(bands[0].y, 0);
    EXPECT_FLOAT_EQ(bands[0].x2, 1280 + 1800);
    EXPECT_FLOAT_EQ(bands[0].y2, 30);
    EXPECT_FLOAT_EQ(bands[0].state.rotation, -45);
    EXPECT_EQ(bands[0].state.sx, 1.0f);
    EXPECT_EQ(bands[0].state.r, 26);
    EXPECT_EQ(bands[0].state.g, 0);
    EXPECT_EQ(bands[0].state.b, 5);
    EXPECT_FLOAT_EQ(bands[96].y, 2880);
    EXPECT_EQ(bands[96].state.r, 122);
    EXPECT_EQ(bands[96].state.b, 24);
    EXPECT_EQ(GetDrawRotation(), 0.0f);

    SetBackdropTarget(0.0f, 1.0f, 0.2f);
    // Each backdrop draw moves the colour a sixteenth of the way to the target. Red falls from 1
    // to 1 - 1/16 and green rises from 0 to 1/16, while blue is already at 0.2.
    DrawBackdrop();
    EXPECT_FLOAT_EQ(BackdropColor[0], 1.0f - 1.0f / 16);
    EXPECT_FLOAT_EQ(BackdropColor[1], 1.0f / 16);
    EXPECT_FLOAT_EQ(BackdropColor[2], 0.2f);
    // After 200 more draws the exact equality checks show the colour snaps to the target instead
    // of only nearing it.
    for (int frame = 0; frame < 200; ++frame) DrawBackdrop();
    // Close enough snaps to the target exactly.
    EXPECT_EQ(BackdropColor[0], 0.0f);
    EXPECT_EQ(BackdropColor[1], 1.0f);
}

}  // namespace
}  // namespace wf
