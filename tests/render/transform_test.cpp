// The sprite quads the render services build on the CPU: corners under
// handle, scale and clockwise rotation, packed colour, when a batch is sent,
// and what the headless record receives.
#include <gtest/gtest.h>

#include "tests/support/framework.h"
#include "render/render_state.h"

using namespace wf;

namespace {

struct Corner {
    float x, y;
};

class Quads : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderServices(); }
    void TearDown() override { ResetRenderServices(); }

    // A fake image: the quads only need its size, handle, frames and texture id.
    static TImage Image(int w, int h, float hx, float hy, plat::TextureId texture = 7) {
        TImage image;
        image.width = w;
        image.height = h;
        image.handle_x = hx;
        image.handle_y = hy;
        image.frames = {FrameRect{0.25f, 0.5f, 0.75f, 1.0f}};
        image.texture = texture;
        return image;
    }
    static void ExpectCorners(int quad, const Corner (&want)[4], const char* what) {
        for (int i = 0; i < 4; ++i) {
            const plat::Vertex& v = g_batch.vertices[quad * 4 + i];
            EXPECT_NEAR(v.x, want[i].x, 1e-4f) << what << " corner " << i;
            EXPECT_NEAR(v.y, want[i].y, 1e-4f) << what << " corner " << i;
        }
    }
};

}  // namespace

TEST_F(Quads, CornersFollowHandleScaleAndClockwiseRotation) {
    // A 16x8 image with its handle at the centre, drawn at (100, 50).
    const struct {
        const char* what;
        float sx, sy, degrees;
        Corner want[4];  // top-left, top-right, bottom-right, bottom-left of the image
    } cases[] = {
        {"plain", 1, 1, 0, {{92, 46}, {108, 46}, {108, 54}, {92, 54}}},
        {"scaled", 2, 0.5f, 0, {{84, 48}, {116, 48}, {116, 52}, {84, 52}}},
        // A quarter turn clockwise: the image's top edge ends up on the right.
        {"turned 90", 1, 1, 90, {{104, 42}, {104, 58}, {96, 58}, {96, 42}}},
        {"scaled and turned 90", 2, 1, 90, {{104, 34}, {104, 66}, {96, 66}, {96, 34}}},
        {"upside down", 1, 1, 180, {{108, 54}, {92, 54}, {92, 46}, {108, 46}}},
        {"mirrored", -1, 1, 0, {{108, 46}, {92, 46}, {92, 54}, {108, 54}}},
    };
    const TImage image = Image(16, 8, 8, 4);
    for (const auto& c : cases) {
        SetDrawScale(c.sx, c.sy);
        SetDrawRotation(c.degrees);
        DrawImageFrame(&image, 100, 50, 0);
        ExpectCorners(g_batch.quads - 1, c.want, c.what);
    }
    // Texture coordinates come from the frame, whatever the transform.
    const plat::Vertex* v = g_batch.vertices;
    EXPECT_EQ(v[0].u, 0.25f);
    EXPECT_EQ(v[0].v, 0.5f);
    EXPECT_EQ(v[2].u, 0.75f);
    EXPECT_EQ(v[2].v, 1.0f);
}

TEST_F(Quads, RectanglesTurnAboutTheirTopLeftCorner) {
    SetDrawRotation(90);
    SetDrawScale(2, 1);
    DrawRect(10, 20, 5, 3);
    // 10x3 after scaling, then a quarter turn clockwise about (10, 20).
    ExpectCorners(0, {{10, 20}, {10, 30}, {7, 30}, {7, 20}}, "rect");
    EXPECT_EQ(g_batch.texture, 0u);
}

TEST_F(Quads, LinesCoverBothEndPixelsAndIgnoreTheTransform) {
    SetDrawScale(3, 3);
    SetDrawRotation(45);
    DrawLine(10, 100, 20, 100);
    // Pixels 10..20 of row 100: the band runs from x 10 to 21, y 100 to 101.
    ExpectCorners(0, {{10, 101}, {21, 101}, {21, 100}, {10, 100}}, "line");
    DrawLine(5, 5, 5, 5);  // a single pixel
    ExpectCorners(1, {{5, 6}, {6, 6}, {6, 5}, {5, 5}}, "dot");
}

TEST_F(Quads, ColourAndAlphaArePackedRedLowest) {
    const struct {
        int r, g, b;
        float alpha;
        uint32_t want;
    } cases[] = {
        {255, 255, 255, 1.0f, 0xffffffffu}, {255, 128, 0, 0.5f, 0x800080ffu},  {300, -5, 16, 2.0f, 0xff1000ffu},
        {1, 2, 3, 0.0f, 0x00030201u},       {1, 2, 3, -1.0f, 0x00030201u},
    };
    const TImage image = Image(4, 4, 0, 0);
    for (const auto& c : cases) {
        SetColor(c.r, c.g, c.b);
        SetAlpha(c.alpha);
        DrawImageFrame(&image, 0, 0, 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(g_batch.vertices[(g_batch.quads - 1) * 4 + i].rgba, c.want);
    }
    // Getters read back what was set (colour clamped to 0-255).
    int r, g, b;
    SetColor(300, -5, 16);
    GetColor(r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 16);
    SetAlpha(0.25f);
    EXPECT_EQ(GetDrawAlpha(), 0.25f);
}

TEST_F(Quads, ABatchEndsWhenTheTextureOrBlendChangesOrItIsFull) {
    const TImage a = Image(4, 4, 0, 0, 11), b = Image(4, 4, 0, 0, 12);
    DrawImageFrame(&a, 0, 0, 0);
    DrawImageFrame(&a, 1, 0, 0);
    EXPECT_EQ(g_batch.quads, 2);
    DrawImageFrame(&b, 2, 0, 0);
    EXPECT_EQ(g_batch.texture, 12u);
    EXPECT_EQ(g_batch.quads, 1);
    SetBlend(BLEND_ALPHA);  // no change: the batch goes on
    EXPECT_EQ(g_batch.quads, 1);
    SetBlend(BLEND_LIGHT);
    EXPECT_EQ(g_batch.quads, 0);
    EXPECT_EQ(GetBlend(), BLEND_LIGHT);
    SetBlend(9);  // not a mode: ignored
    EXPECT_EQ(GetBlend(), BLEND_LIGHT);
    SetColor(1, 2, 3);  // colour, alpha, scale and rotation travel in the vertices
    SetAlpha(0.5f);
    SetDrawScale(2, 2);
    SetDrawRotation(10);
    for (int i = 0; i < kBatchQuads; ++i) DrawImageFrame(&b, 0, 0, 0);
    EXPECT_EQ(g_batch.quads, kBatchQuads);
    DrawImageFrame(&b, 0, 0, 0);
    EXPECT_EQ(g_batch.quads, 1);
    FlushDrawing();
    EXPECT_EQ(g_batch.quads, 0);
}

TEST_F(Quads, ResetRenderStateRestoresTheDefaults) {
    SetColor(1, 2, 3);
    SetAlpha(0.1f);
    SetBlend(BLEND_SHADE);
    SetDrawScale(3, 4);
    SetDrawRotation(33);
    ResetRenderState();
    int r, g, b;
    GetColor(r, g, b);
    float sx, sy;
    GetDrawScale(sx, sy);
    EXPECT_EQ(r + g + b, 3 * 255);
    EXPECT_EQ(GetDrawAlpha(), 1.0f);
    EXPECT_EQ(GetBlend(), BLEND_ALPHA);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    EXPECT_EQ(GetDrawRotation(), 0.0f);
    const TImage image = Image(2, 2, 0, 0);
    DrawImageFrame(&image, 5, 5, 0);
    ExpectCorners(0, {{5, 5}, {7, 5}, {7, 7}, {5, 7}}, "after reset");
}

TEST(HeadlessRecord, EveryDrawingCallIsRecordedWithTheStateItHad) {
    ASSERT_TRUE(test::StartHeadless());
    ASSERT_TRUE(OpenDisplay(640, 480, 0, 60, 0));
    TImage image;
    image.width = image.height = 4;
    image.frames = {FrameRect{0, 0, 1, 1}};
    image.texture = 3;

    Cls();
    SetColor(10, 20, 30);
    SetAlpha(0.5f);
    SetBlend(BLEND_LIGHT);
    SetDrawScale(2, 3);
    SetDrawRotation(45);
    DrawImageFrame(&image, 1, 2, 0);
    DrawImageFrame(nullptr, 3, 4, 2);  // recorded as received, though nothing is drawn
    ResetRenderState();
    DrawRect(5, 6, 7, 8);
    DrawLine(1, 1, 9, 9);
    DrawString("Hi", 11, 12);
    Flip(0);

    const std::vector<DrawRecord>& d = LastFrameDraws();
    ASSERT_EQ(d.size(), 7u);
    EXPECT_EQ(d[0].op, DrawOp::Clear);
    EXPECT_EQ(d[1].op, DrawOp::Image);
    EXPECT_EQ(d[1].image, &image);
    EXPECT_EQ(d[1].x, 1.0f);
    EXPECT_EQ(d[1].y, 2.0f);
    EXPECT_EQ(d[1].state.g, 20);
    EXPECT_EQ(d[1].state.alpha, 0.5f);
    EXPECT_EQ(d[1].state.blend, BLEND_LIGHT);
    EXPECT_EQ(d[1].state.sy, 3.0f);
    EXPECT_EQ(d[1].state.rotation, 45.0f);
    EXPECT_EQ(d[2].image, nullptr);
    EXPECT_EQ(d[2].frame, 2);
    EXPECT_EQ(d[3].op, DrawOp::Rect);
    EXPECT_EQ(d[3].x2, 7.0f);
    EXPECT_EQ(d[3].y2, 8.0f);
    EXPECT_EQ(d[3].state.blend, BLEND_ALPHA);
    EXPECT_EQ(d[4].op, DrawOp::Line);
    EXPECT_EQ(d[4].y2, 9.0f);
    EXPECT_EQ(d[5].op, DrawOp::Text);
    EXPECT_EQ(d[5].text, "Hi");
    EXPECT_EQ(d[5].font, nullptr);
    EXPECT_EQ(d[6].op, DrawOp::Present);
    EXPECT_TRUE(CurrentDraws().empty());
    CloseDisplay();
    ResetRenderServices();
    plat::Stop();
}
