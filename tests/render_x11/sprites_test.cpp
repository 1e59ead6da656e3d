// Sprites, rectangles, lines and text drawn by OpenGL into a real back
// buffer, checked pixel by pixel: rotation, scale, colour, alpha, every blend
// mode, masked and filtered images, strips, text and call order.
#include <algorithm>

#include "tests/render_x11/window_fixture.h"

using namespace wf;
using namespace wf::test;

namespace {

const Colour kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

class Sprites : public Window {};

}  // namespace

// Scale 4 makes each 8x8 picture 32 pixels square, and it is centre-handled, so one drawn at x 40
// spans 40-16 to 40+16. Each case below reads one pixel from a single capture.
TEST_F(Sprites, RotationScaleColourAndAlpha) {
    TImage* quad = LoadImageFile(Path("quad.png"), 0);  // centre-handled 8x8 quarters
    ASSERT_NE(quad, nullptr);
    SetDrawScale(4, 4);
    DrawImageFrame(quad, 40, 40, 0);  // covers 24..56
    SetDrawRotation(90);
    DrawImageFrame(quad, 120, 40, 0);  // covers 104..136, quarters turned clockwise
    SetDrawRotation(0);
    SetDrawScale(4, 2);
    DrawImageFrame(quad, 200, 40, 0);  // covers 184..216 by 32..48
    SetDrawScale(4, 4);
    // The tint multiplies each texel. Green (0,255,0) times (255,128,0) gives (0,128,0), and white
    // becomes the tint itself, which is what the "tinted" cases expect.
    SetColor(255, 128, 0);
    DrawImageFrame(quad, 280, 40, 0);
    SetColor(255, 255, 255);
    // Half alpha over the black clear puts white at about 128 grey and red at about 128 red.
    SetAlpha(0.5f);
    DrawImageFrame(quad, 40, 120, 0);
    SetAlpha(1);
    SetDrawRotation(45);
    DrawImageFrame(quad, 120, 120, 0);  // a diamond with the red corner on top
    // A null image must draw nothing; the "no image" case checks that (200,120) stays black.
    DrawImageFrame(nullptr, 200, 120, 0);
    Shot s;

    const struct {
        const char* what;
        int x, y;
        Colour want;
    } cases[] = {
        {"plain top-left", 30, 30, kRed},         {"plain top-right", 50, 30, kGreen},
        {"plain bottom-left", 30, 50, kBlue},     {"plain bottom-right", 50, 50, kWhite},
        {"plain outside", 22, 40, kBlack},        {"turned: red goes right", 130, 30, kRed},
        {"turned: green goes down", 130, 50, kGreen}, {"turned: white goes left", 110, 50, kWhite},
        {"turned: blue goes up", 110, 30, kBlue}, {"squashed top", 190, 34, kRed},
        {"squashed bottom", 190, 46, kBlue},      {"squashed outside", 190, 30, kBlack},
        {"tinted red", 270, 30, kRed},            {"tinted green", 290, 30, {0, 128, 0}},
        {"tinted white", 290, 50, {255, 128, 0}}, {"half alpha white", 50, 130, {128, 128, 128}},
        {"half alpha red", 30, 110, {128, 0, 0}}, {"diamond top", 120, 100, kRed},
        {"diamond bottom", 120, 140, kWhite},     {"beside the diamond", 106, 106, kBlack},
        {"no image draws nothing", 200, 120, kBlack},
    };
    // Near is used rather than exact equality, so rounding in blending and rasterising does not
    // fail a case.
    for (const auto& c : cases) EXPECT_TRUE(Near(s.At(c.x, c.y), c.want)) << c.what;
    FreeImage(quad);
}

// Quads are written straight into a ring of vertex memory shared with the
// GPU. Far more quads than the ring holds, sent in runs of odd lengths (a
// blend change sends each run), must still land in order: every cell shows
// the colour of its last rectangle, not one from an earlier lap of the ring.
TEST_F(Sprites, ManyMoreQuadsThanTheVertexRingHoldsKeepTheirOrder) {
    // kQuads is a multiple of kCells, so each cell gets exactly 700 rectangles and the last one in
    // cell c has index 69900 + c.
    constexpr int kCells = 100, kQuads = 70000;
    // Neighbouring quads in the same cell are 100 apart, and 700 is not a multiple of 256, so
    // their red channels differ. A quad from an earlier lap would show up as a wrong colour.
    auto colourOf = [](int i) { return Colour{(i * 7) % 256, (i * 13) % 256, (i * 29) % 256}; };
    for (int i = 0; i < kQuads; ++i) {
        // 733 is odd and does not divide 100, so each run of one blend starts at a different cell.
        // At the default full alpha, solid and alpha blending give the same pixel, which lets the
        // expected colour ignore the mode.
        if (i % 733 == 0) SetBlend(i % 1466 == 0 ? BLEND_SOLID : BLEND_ALPHA);  // opaque: both draw alike
        const Colour c = colourOf(i);
        SetColor(c.r, c.g, c.b);
        const int cell = i % kCells;
        // A 10x10 grid with a 12-pixel pitch and 8-pixel squares leaves 4-pixel black gaps, so one
        // cell never overwrites another.
        DrawRect(float(10 + (cell % 10) * 12), float(10 + (cell / 10) * 12), 8, 8);
    }
    Shot s;
    for (int cell = 0; cell < kCells; ++cell) {
        const int last = kQuads - kCells + cell;
        // This samples the centre of each cell, 4 pixels in from its corner.
        EXPECT_TRUE(Near(s.At(14 + (cell % 10) * 12, 14 + (cell / 10) * 12), colourOf(last))) << "cell " << cell;
    }
    // (9,9) is one pixel before the first cell and must stay at the clear colour.
    EXPECT_TRUE(Near(s.At(9, 9), kBlack));
}

// Worked examples of the expected values. Alpha gives bg*(1-a)+src*a, so 100*.5+200*.5=150. Light
// gives bg+src*a, so 100+50*.5=125. Shade gives bg*src/255 and ignores alpha, so 200*128/255≈100.
// Solid ignores alpha. Mask drops a source with alpha under one half and otherwise writes it
// unblended.
TEST_F(Sprites, BlendModesCombineAsTheirFormulas) {
    const struct {
        const char* what;
        int mode;
        Colour background, source;
        float alpha;
        Colour want;
    } cases[] = {
        {"alpha", BLEND_ALPHA, {100, 100, 100}, {200, 50, 0}, 0.5f, {150, 75, 50}},
        {"alpha opaque", BLEND_ALPHA, {100, 100, 100}, {200, 50, 0}, 1.0f, {200, 50, 0}},
        {"light adds source times alpha", BLEND_LIGHT, {100, 100, 100}, {200, 50, 0}, 0.5f, {200, 125, 100}},
        {"light saturates", BLEND_LIGHT, {200, 200, 200}, {255, 255, 255}, 1.0f, {255, 255, 255}},
        {"shade multiplies", BLEND_SHADE, {200, 100, 50}, {128, 255, 0}, 0.3f, {100, 100, 0}},
        {"solid replaces", BLEND_SOLID, {100, 100, 100}, {10, 20, 30}, 0.3f, {10, 20, 30}},
        {"mask drops alpha below half", BLEND_MASK, {100, 100, 100}, {10, 20, 30}, 0.3f, {100, 100, 100}},
        {"mask keeps the rest unblended", BLEND_MASK, {100, 100, 100}, {10, 20, 30}, 0.7f, {10, 20, 30}},
    };
    for (const auto& c : cases) {
        // Fill paints the whole background first, so the pixel outside the rectangle must still
        // hold exactly that colour afterwards.
        Fill(c.background.r, c.background.g, c.background.b);
        SetBlend(c.mode);
        SetColor(c.source.r, c.source.g, c.source.b);
        SetAlpha(c.alpha);
        DrawRect(10, 10, 20, 20);
        Shot s;
        EXPECT_TRUE(Near(s.At(20, 20), c.want)) << c.what;
        EXPECT_TRUE(Near(s.At(40, 40), c.background)) << c.what << ": outside";
        // This restores blend, colour and alpha so that the next case starts from the defaults.
        ResetRenderState();
    }
}

TEST_F(Sprites, MaskBlendTestsEachTexelsAlpha) {
    // The picture is two texels wide. At scale 8 the left texel covers 92..100 and the right one
    // covers 100..108, so x 95 and x 105 each land inside a single texel.
    TImage* halves = LoadImageFile(Path("halves.png"), 0);  // red, alpha 64 then 192
    ASSERT_NE(halves, nullptr);
    Fill(0, 0, 255);
    SetBlend(BLEND_MASK);
    SetDrawScale(8, 8);
    DrawImageFrame(halves, 100, 100, 0);  // covers 92..108
    Shot s;
    EXPECT_TRUE(Near(s.At(95, 100), kBlue));
    EXPECT_TRUE(Near(s.At(105, 100), kRed));  // drawn whole, not blended
    FreeImage(halves);
}

TEST_F(Sprites, MaskedImagesLetTheBackgroundThroughTheirBlack) {
    // The same file is loaded twice: once with black made see-through, once drawn as stored.
    TImage* masked = LoadImageFile(Path("bordered.png"), IMG_MASKED);
    TImage* plain = LoadImageFile(Path("bordered.png"), 0);
    ASSERT_TRUE(masked && plain);
    Fill(0, 0, 255);
    SetDrawScale(8, 8);
    // At scale 8 the one-texel black border is 8 pixels wide, so (47,47) is on the border and
    // (60,60) is in the yellow middle.
    DrawImageFrame(masked, 60, 60, 0);  // covers 44..76; the yellow middle 52..68
    DrawImageFrame(plain, 160, 60, 0);
    Shot s;
    EXPECT_TRUE(Near(s.At(47, 47), kBlue));
    EXPECT_TRUE(Near(s.At(60, 60), {255, 255, 0}));
    EXPECT_TRUE(Near(s.At(147, 47), kBlack));
    EXPECT_TRUE(Near(s.At(160, 60), {255, 255, 0}));
    FreeImage(masked);
    FreeImage(plain);
}

TEST_F(Sprites, FilteredImagesBlendNeighboursAndPlainOnesDoNot) {
    TImage* nearest = LoadImageFile(Path("edge.png"), 0);  // black | white
    TImage* linear = LoadImageFile(Path("edge.png"), IMG_FILTERED);
    ASSERT_TRUE(nearest && linear);
    // edge.png is two texels wide. At scale 32 each texel is 32 pixels, so the texel centres sit
    // at x 84 and x 116, and linear filtering ramps between them.
    SetDrawScale(32, 8);
    DrawImageFrame(nearest, 100, 50, 0);  // 64 pixels wide: 68..132
    DrawImageFrame(linear, 100, 150, 0);
    Shot s;
    int nearestGreys = 0, linearGreys = 0;
    for (int x = 68; x < 132; ++x) {
        // A pixel counts as grey when its red channel is strictly between 20 and 235. Nearest
        // sampling must give none, since it jumps straight from black to white at x 100.
        nearestGreys += s.At(x, 50).r > 20 && s.At(x, 50).r < 235;
        linearGreys += s.At(x, 150).r > 20 && s.At(x, 150).r < 235;
    }
    EXPECT_EQ(nearestGreys, 0);
    EXPECT_GT(linearGreys, 16);  // a ramp across the middle half
    EXPECT_TRUE(Near(s.At(70, 150), kBlack));
    EXPECT_TRUE(Near(s.At(130, 150), kWhite));
    FreeImage(nearest);
    FreeImage(linear);
}

TEST_F(Sprites, StripFramesShareOneTextureAndNeverBleed) {
    // Cells red, green, blue; keep green and blue as frames 0 and 1.
    TImage* strip = LoadImageStrip(Path("strip.png"), 4, 4, 1, 2, IMG_FILTERED);
    ASSERT_NE(strip, nullptr);
    // Only the two requested cells become frames, even though the file holds three.
    ASSERT_EQ(strip->frames.size(), 2u);
    SetDrawScale(8, 8);
    // With filtering on, sampling across a frame's edge would pull in red or blue from the next
    // cell. The edge pixels 44 and 75 must therefore still be pure green.
    DrawImageFrame(strip, 60, 60, 0);  // covers 44..76
    DrawImageFrame(strip, 160, 60, 1);
    Shot s;
    // Right at the edges, filtering reads only the frame's own colour.
    for (int x : {44, 60, 75}) EXPECT_TRUE(Near(s.At(x, 60), kGreen)) << x;
    for (int x : {144, 160, 175}) EXPECT_TRUE(Near(s.At(x, 60), kBlue)) << x;
    EXPECT_TRUE(Near(s.At(60, 44), kGreen));
    EXPECT_TRUE(Near(s.At(60, 75), kGreen));
    FreeImage(strip);
}

TEST_F(Sprites, LaterCallsDrawOverEarlierOnesAcrossTexturesAndModes) {
    TImage* quad = LoadImageFile(Path("quad.png"), 0);
    // All three cells are kept here, so frame 2 is the blue one.
    TImage* strip = LoadImageStrip(Path("strip.png"), 4, 4, 0, 3, 0);
    ASSERT_TRUE(quad && strip);
    SetDrawScale(4, 4);
    DrawImageFrame(quad, 100, 100, 0);  // 84..116 square
    SetColor(255, 255, 0);
    DrawRect(100, 84, 40, 8);  // yellow: 100..140 by 84..92
    SetColor(255, 255, 255);
    SetDrawScale(8, 8);
    DrawImageFrame(strip, 120, 100, 2);  // blue: 104..136 square, over both
    SetDrawScale(4, 4);
    SetBlend(BLEND_LIGHT);
    SetColor(255, 0, 0);
    // At scale 4 this 1x1 rectangle covers 106..110. Light adds red onto the blue strip beneath
    // it, which gives magenta at (108,108).
    DrawRect(106, 106, 1, 1);  // red added onto the blue: magenta
    SetBlend(BLEND_ALPHA);
    SetColor(255, 255, 255);
    // The top-left red quarter of this quad covers 124..140 by 84..100, which is why (128,90)
    // reads red over the strip.
    DrawImageFrame(quad, 140, 100, 0);  // last: 124..156 square, over the blue's right edge
    Shot s;
    const struct {
        const char* what;
        int x, y;
        Colour want;
    } cases[] = {
        {"first quad", 90, 90, kRed},
        {"rectangle over the quad", 102, 86, {255, 255, 0}},
        {"strip over the rectangle", 110, 88, kBlue},
        {"strip over the quad", 110, 112, kBlue},
        {"light over the strip", 108, 108, {255, 0, 255}},
        {"last quad over the strip", 128, 90, kRed},
        {"last quad beyond", 150, 110, kWhite},
    };
    for (const auto& c : cases) EXPECT_TRUE(Near(s.At(c.x, c.y), c.want)) << c.what;
    FreeImage(quad);
    FreeImage(strip);
}

TEST_F(Sprites, RectanglesAndLines) {
    SetColor(255, 255, 255);
    DrawLine(10, 50, 20, 50);
    DrawLine(30, 40, 30, 45);
    DrawLine(50, 50, 60, 60);
    SetDrawRotation(90);
    // Rectangles turn about their top-left corner, unlike centre-handled images. A 40x10 rectangle
    // turned clockwise runs 10 pixels to the left of x 100 and 40 pixels down.
    DrawRect(100, 100, 40, 10);  // turned about its top-left corner: x 90..100, y 100..140
    SetDrawRotation(0);
    SetDrawScale(2, 2);
    DrawRect(200, 20, 10, 5);  // 200..220 by 20..30
    Shot s;
    // Both ends of a line are drawn. A line from 10 to 20 lights 11 pixels, and x 9 and x 21 stay
    // dark.
    for (int x = 10; x <= 20; ++x) EXPECT_TRUE(s.Lit(x, 50)) << "line pixel " << x;
    for (int y = 40; y <= 45; ++y) EXPECT_TRUE(s.Lit(30, y)) << "vertical pixel " << y;
    struct Case {
        int x, y;
        bool lit;
        const char* what;
    };
    const Case cases[] = {
        {9, 50, false, "before the line's first end"},      {21, 50, false, "past the line's last end"},
        {15, 49, false, "above the one-pixel line"},         {15, 51, false, "below the one-pixel line"},
        {30, 46, false, "past the vertical line"},           {50, 50, true, "diagonal start"},
        {55, 55, true, "diagonal middle"},                   {60, 60, true, "diagonal end"},
        {95, 120, true, "inside the turned rectangle"},      {105, 105, false, "where it lay before turning"},
        {89, 120, false, "left of the turned rectangle"},    {219, 29, true, "scaled rectangle's far corner"},
        {221, 25, false, "right of the scaled rectangle"},   {210, 31, false, "below the scaled rectangle"},
    };
    for (const Case& c : cases) EXPECT_EQ(s.Lit(c.x, c.y), c.lit) << c.what << " (" << c.x << "," << c.y << ")";
}

namespace {

// A Box starts inverted (x0 and y0 huge, x1 and y1 at -1), so the first lit pixel sets all four
// bounds. The bounds are inclusive. partial counts lit pixels whose brightest channel is below
// 200, which are edge pixels smoothed by coverage.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, lit = 0, partial = 0;
};

// This scans the half-open area [x0,x1) by [y0,y1). A pixel whose brightest channel is below 8 is
// treated as background.
Box LitBox(const Shot& s, int x0, int y0, int x1, int y1) {
    Box b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Colour c = s.At(x, y);
            const int v = std::max({c.r, c.g, c.b});
            if (v < 8) continue;
            ++b.lit;
            b.partial += v < 200;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    return b;
}

}  // namespace

TEST_F(Sprites, TextLiesInsideItsMeasuredBoxSmoothed) {
    const std::string text = "Hello, World";
    const int width = MeasureText(text), height = Height();
    SetColor(255, 0, 0);
    DrawString(text, 20, 30);
    SetColor(255, 255, 255);
    SetDrawScale(2, 2);
    DrawString(text, 20, 80);
    SetDrawScale(1, 1);
    SetDrawRotation(90);
    DrawString(text, 300, 20);  // runs downwards
    Shot s;
    // The three strings are separated by region. The plain text lies in the top-left, the doubled
    // text between y 70 and 240, and the turned text right of x 280.
    const Box plain = LitBox(s, 0, 0, 280, 70);
    EXPECT_GT(plain.lit, 100);
    EXPECT_GT(plain.partial, 20) << "the glyph edges should be smoothed";
    EXPECT_GE(plain.x0, 19);
    EXPECT_LE(plain.x1, 20 + width + 1);
    // The last lit pixel may fall a few pixels short of the measured width, because the trailing
    // letter's advance can extend past its ink. Eight pixels of slack are allowed for that.
    EXPECT_GE(plain.x1, 20 + width - 8);
    EXPECT_GE(plain.y0, 30);
    EXPECT_LE(plain.y1, 30 + height);
    // The red tint zeroes green, so any green inside the box would mean colour leaked from
    // elsewhere.
    for (int y = plain.y0; y <= plain.y1; ++y)
        for (int x = plain.x0; x <= plain.x1; ++x) EXPECT_LE(s.At(x, y).g, 8) << "red text has no green";
    const Box doubled = LitBox(s, 0, 70, 280, 240);
    EXPECT_NEAR(doubled.x1 - doubled.x0, 2 * (plain.x1 - plain.x0), 3);
    EXPECT_NEAR(doubled.y1 - doubled.y0, 2 * (plain.y1 - plain.y0), 3);
    const Box turned = LitBox(s, 280, 0, kWidth, kHeight);
    // A quarter turn swaps the box's sides: the text's width becomes the turned box's height, and
    // its height becomes the width.
    EXPECT_NEAR(turned.y1 - turned.y0, plain.x1 - plain.x0, 2);
    EXPECT_NEAR(turned.x1 - turned.x0, plain.y1 - plain.y0, 2);
    EXPECT_LE(turned.x1, 300);  // clockwise: the tops of the letters face right, the text hangs left
}

TEST_F(Sprites, LoadedFontsDrawAndUnreadableOnesFallBackToTheDefault) {
    std::string bytes;
    ASSERT_TRUE(plat::ReadFile(Path("quad.png"), bytes, plat::kImageFileLimit));
    // A PNG's bytes saved under a font name give LoadFont a file it cannot parse.
    ASSERT_TRUE(plat::WriteFileAtomic(Path("broken.ttf"), bytes));
    TImageFont* broken = LoadFont(Path("broken.ttf"), 20, 4);
    EXPECT_EQ(broken, nullptr);
    SetFont(broken);
    DrawString("Fallback", 10, 10);
    Shot s;
    const Box b = LitBox(s, 0, 0, kWidth, 60);
    EXPECT_GT(b.lit, 50);
    // MeasureText with no font set measures the default font. Text drawn through the fallback must
    // therefore fit in that width.
    EXPECT_LE(b.x1, 10 + MeasureText("Fallback") + 1);
}

// Text atlases hold one coverage byte a pixel, read as white with that alpha;
// drivers without texture swizzles get them spread to four bytes instead.
// Both must draw the same pixels: tinted, scaled and blended over colour.
TEST_F(Sprites, TextDrawsAlikeFromOneChannelAndFourChannelAtlases) {
    // The same steps are drawn before and after reopening, so any pixel difference comes from the
    // atlas format alone.
    auto drawText = [] {
        Cls();
        Fill(40, 90, 200);
        SetColor(255, 200, 0);
        SetAlpha(0.75f);
        DrawString("Quillan's Zandrop 262", 10, 20);
        SetAlpha(1.0f);
        SetDrawScale(2.5f, 2.5f);
        SetColor(255, 255, 255);
        DrawString("Ag@#", 10, 60);
        SetDrawScale(1, 1);
    };
    drawText();
    std::vector<uint32_t> oneChannel;
    {
        Shot s;
        ASSERT_NE(s.pixmap(), nullptr);
        // The pixels are copied out before this Shot goes out of scope, so the second capture can
        // be compared against them.
        oneChannel = s.pixmap()->pixels;
        EXPECT_GT(LitBox(s, 0, 0, kWidth, kHeight).partial, 50) << "the text should be drawn, smoothed";
    }
    Flip(0);
    // The variable is set only across Reopen, so this window gets four-byte atlases and later
    // windows do not.
    setenv("WF_GL_NO_SWIZZLE", "1", 1);
    const bool reopened = Reopen();
    unsetenv("WF_GL_NO_SWIZZLE");
    ASSERT_TRUE(reopened);
    // The logical size is set again after reopening, so both renders use the same coordinates.
    SetLogicalSize(kWidth, kHeight);
    drawText();
    Shot s;
    ASSERT_NE(s.pixmap(), nullptr);
    int differing = 0;
    // Every pixel must match exactly, not just nearly.
    for (size_t i = 0; i < oneChannel.size(); ++i) differing += s.pixmap()->pixels[i] != oneChannel[i];
    EXPECT_EQ(differing, 0);
    Flip(0);
    // The window is reopened once more without the variable, so tests run after this one get
    // one-byte atlases again.
    ASSERT_TRUE(Reopen());
    SetLogicalSize(kWidth, kHeight);
}
