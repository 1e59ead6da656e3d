// The back buffer as a whole: reading it top row first, capturing it into an
// image, the logical size stretched over the window, many sprites through the
// vertex ring, a display opened again, and a saved picture of a sample scene.
#include <png.h>

#include <cmath>
#include <cstdlib>

#include "tests/render_x11/window_fixture.h"

using namespace wf;
using namespace wf::test;

namespace {

const Colour kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

class Buffer : public Window {};

Colour PixmapAt(const TPixmap* p, int x, int y) {
    const uint32_t v = p->pixels[size_t(y) * size_t(p->width) + size_t(x)];
    return Colour{int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255)};
}

// Red, green and blue quarters of the screen (the bottom-right one black).
void DrawQuarters() {
    const float w = kWidth / 2.0f, h = kHeight / 2.0f;
    SetColor(255, 0, 0);
    DrawRect(0, 0, w, h);
    SetColor(0, 255, 0);
    DrawRect(w, 0, w, h);
    SetColor(0, 0, 255);
    DrawRect(0, h, w, h);
    SetColor(255, 255, 255);
}

}  // namespace

TEST_F(Buffer, GrabbedPixelsStartWithTheTopRow) {
    DrawQuarters();
    TPixmap* whole = GrabPixmap(0, 0, kWidth, kHeight);
    TPixmap* part = GrabPixmap(150, 110, 20, 20);
    TPixmap* over = GrabPixmap(-5, -5, 10, 10);  // partly outside the window
    ASSERT_TRUE(whole && part && over);
    EXPECT_TRUE(Near(PixmapAt(whole, 0, 0), kRed));
    EXPECT_TRUE(Near(PixmapAt(whole, kWidth - 1, 0), kGreen));
    EXPECT_TRUE(Near(PixmapAt(whole, 0, kHeight - 1), kBlue));
    EXPECT_TRUE(Near(PixmapAt(whole, kWidth - 1, kHeight - 1), kBlack));
    EXPECT_TRUE(Near(PixmapAt(part, 0, 0), kRed));
    EXPECT_TRUE(Near(PixmapAt(part, 19, 0), kGreen));
    EXPECT_TRUE(Near(PixmapAt(part, 0, 19), kBlue));
    EXPECT_TRUE(Near(PixmapAt(over, 0, 0), kBlack));
    EXPECT_TRUE(Near(PixmapAt(over, 9, 9), kRed));
    EXPECT_EQ(whole->pixels[0] >> 24, 255u);  // screenshots are opaque
    EXPECT_EQ(GrabPixmap(0, 0, 0, 10), nullptr);
    FreePixmap(whole);
    FreePixmap(part);
    FreePixmap(over);
}

TEST_F(Buffer, CapturedImagesKeepTheScreenTheRightWayUp) {
    SetAutoMidHandle(false);
    TImage* all = CreateBlankImage(kWidth, kHeight, 1, 0);
    TImage* piece = CreateBlankImage(20, 20, 1, 0);
    ASSERT_TRUE(all && piece);
    EXPECT_TRUE(all->flags & IMG_DYNAMIC);
    DrawQuarters();
    CaptureToImage(all, 0, 0);
    CaptureToImage(piece, 150, 110);
    CaptureToImage(nullptr, 0, 0);
    Cls();
    DrawImageFrame(all, 0, 0, 0);
    DrawImageFrame(piece, 0, 200, 0);  // over the blue quarter of the copy
    Shot s;
    EXPECT_TRUE(Near(s.At(10, 10), kRed));
    EXPECT_TRUE(Near(s.At(300, 10), kGreen));
    EXPECT_TRUE(Near(s.At(10, 150), kBlue));
    EXPECT_TRUE(Near(s.At(300, 150), kBlack));
    EXPECT_TRUE(Near(s.At(5, 205), kRed));
    EXPECT_TRUE(Near(s.At(15, 205), kGreen));
    EXPECT_TRUE(Near(s.At(5, 215), kBlue));
    EXPECT_TRUE(Near(s.At(15, 215), kBlack));
    FreeImage(all);
    FreeImage(piece);
}

TEST_F(Buffer, TheLogicalSizeIsStretchedOverTheWindow) {
    SetLogicalSize(kWidth / 2.0f, kHeight / 2.0f);
    SetColor(255, 255, 255);
    DrawRect(10, 10, 10, 10);  // window pixels 20..40
    DrawLine(0, 100, 5, 100);  // one logical pixel: two window pixels high
    Shot s;
    EXPECT_TRUE(s.Lit(20, 20));
    EXPECT_TRUE(s.Lit(39, 39));
    EXPECT_FALSE(s.Lit(19, 19));
    EXPECT_FALSE(s.Lit(40, 40));
    EXPECT_TRUE(s.Lit(0, 200));
    EXPECT_TRUE(s.Lit(11, 201));
    EXPECT_FALSE(s.Lit(12, 200));
    EXPECT_FALSE(s.Lit(0, 202));
}

namespace {

// Colours that differ for every quad of a long run: a quad out of place shows.
Colour RunColour(int i) { return Colour{(i * 37) & 255, (i * 11) & 255, 255 - (i & 127)}; }

void CheckLongRun(const char* what) {
    // 40000 one-pixel quads: the vertex ring goes round more than twice.
    constexpr int kSide = 200;
    for (int i = 0; i < kSide * kSide; ++i) {
        const Colour c = RunColour(i);
        SetColor(c.r, c.g, c.b);
        DrawRect(float(10 + i % kSide), float(20 + i / kSide), 1, 1);
    }
    Shot s;
    int wrong = 0;
    for (int i = 0; i < kSide * kSide; i += 97)
        if (!Near(s.At(10 + i % kSide, 20 + i / kSide), RunColour(i), 1)) ++wrong;
    EXPECT_EQ(wrong, 0) << what;
    EXPECT_TRUE(Near(s.At(10 + kSide - 1, 20 + kSide - 1), RunColour(kSide * kSide - 1), 1)) << what;
}

}  // namespace

TEST_F(Buffer, LongRunsGoThroughTheVertexRingIntact) {
    CheckLongRun("persistently mapped ring");
    Flip(0);
    // The path drivers without persistent mapping take: orphan and refill.
    setenv("WF_GL_NO_PERSISTENT_MAP", "1", 1);
    const bool reopened = Reopen();
    unsetenv("WF_GL_NO_PERSISTENT_MAP");
    ASSERT_TRUE(reopened);
    Cls();
    CheckLongRun("orphaned buffer");
    Flip(0);
    ASSERT_TRUE(Reopen());
    Cls();
}

TEST_F(Buffer, ImagesOfAClosedDisplayCannotTouchNewOnes) {
    TImage* old = LoadImageFile(Path("quad.png"), 0);
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(Reopen());
    SetLogicalSize(kWidth, kHeight);
    TImage* fresh = LoadImageStrip(Path("strip.png"), 4, 4, 1, 1, 0);  // green
    ASSERT_NE(fresh, nullptr);
    FreeImage(old);  // its texture died with the old display; the new one must survive
    Cls();
    SetDrawScale(4, 4);
    DrawImageFrame(fresh, 100, 100, 0);
    SetDrawScale(1, 1);
    DrawString("Again", 10, 10);  // the default font is made anew for this display
    Shot s;
    EXPECT_TRUE(Near(s.At(100, 100), kGreen));
    int lit = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 60; ++x) lit += s.Lit(x, y);
    EXPECT_GT(lit, 30);
    FreeImage(fresh);
}

TEST_F(Buffer, TheDefaultFontDrawsOnEveryNewDisplayAfterAReset) {
    for (int round = 0; round < 2; ++round) {
        ResetRenderServices();
        ASSERT_TRUE(Reopen());
        Cls();
        DrawString("Again", 10, 10);
        Shot s;
        int lit = 0;
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 60; ++x) lit += s.Lit(x, y);
        EXPECT_GT(lit, 30) << "round " << round;
        Flip(0);
    }
}

TEST_F(Buffer, SampleScene) {
    // A scene to look at (WF_SCENE_PNG=/path/to/file.png saves it): turned and
    // scaled sprites, tints, glowing light blends and text.
    TImage* quad = LoadImageFile(Path("quad.png"), IMG_FILTERED);
    TImage* strip = LoadImageStrip(Path("strip.png"), 4, 4, 0, 3, 0);
    ASSERT_TRUE(quad && strip);
    Fill(20, 20, 40);
    for (int i = 0; i < 12; ++i) {
        SetDrawRotation(float(i * 30));
        SetDrawScale(2.0f + float(i) * 0.25f, 2.0f + float(i) * 0.25f);
        SetColor(255, 255 - i * 20, 128 + i * 10);
        DrawImageFrame(quad, 30.0f + float(i) * 24.0f, 40, 0);
    }
    ResetRenderState();
    SetBlend(BLEND_LIGHT);
    for (int i = 0; i < 3; ++i) {
        SetDrawScale(10, 10);
        SetAlpha(0.6f);
        DrawImageFrame(strip, 60.0f + float(i) * 30.0f, 110, i);
    }
    ResetRenderState();
    SetColor(255, 255, 0);
    DrawString("Quick brown fox, 123!", 150, 90);
    SetColor(255, 255, 255);
    SetDrawScale(1.5f, 1.5f);
    DrawString("\xc0\xe9\xef\xf6\xfc \xa3\xa9", 150, 115);  // Latin-1 letters and signs
    SetDrawScale(1, 1);
    SetDrawRotation(-20);
    SetColor(120, 255, 120);
    DrawString("turned text", 170, 200);
    ResetRenderState();
    SetColor(255, 128, 0);
    DrawLine(10, 230, 310, 150);
    Shot s;
    EXPECT_TRUE(Near(s.At(60, 110), {20 + 153, 20, 40}));  // red cell added at alpha 0.6
    EXPECT_TRUE(Near(s.At(90, 110), {20, 20 + 153, 40}));
    int yellow = 0;
    for (int y = 90; y < 110; ++y)
        for (int x = 150; x < 310; ++x) yellow += s.At(x, y).r > 128 && s.At(x, y).b < 60;
    EXPECT_GT(yellow, 100);
    if (const char* out = std::getenv("WF_SCENE_PNG")) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kWidth;
        image.height = kHeight;
        image.format = PNG_FORMAT_RGBA;
        EXPECT_TRUE(png_image_write_to_file(&image, out, 0, s.pixmap()->pixels.data(), 0, nullptr)) << out;
    }
    FreeImage(quad);
    FreeImage(strip);
}
