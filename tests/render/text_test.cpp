// Text measuring and placing: advances added with the total truncated after
// each character, missing characters, the built-in default font, and fonts
// that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/framework.h"
#include "render/render_state.h"
#include "tests/render/png_fixtures.h"
#include "tests/support/memory_probe.h"

using namespace wf;

namespace {

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartHeadless());
    }
    void TearDown() override {
        ResetRenderServices();
        plat::Stop();
    }
    static std::string DefaultFontBytes() {
        return std::string(DefaultFontFile());
    }
};

}  // namespace

TEST_F(Text, WidthIsTruncatedAfterEveryCharacter) {
    TImageFont font;
    font.Height = 13;
    font.present['a'] = true;
    font.glyphs['a'].advance = 2.6f;
    font.present['b'] = true;
    font.glyphs['b'].advance = 3.5f;
    font.present[0xe9] = true;  // e acute, Latin-1
    font.glyphs[0xe9].advance = 1.9f;
    SetFont(&font);
    const struct {
        std::string text;
        int width;
    } cases[] = {
        {"", 0},
        {"a", 2},
        {"aaa", 6},  // 2.6 -> 2, 4.6 -> 4, 6.6 -> 6 (a float sum would give 7)
        {"ab", 5},   // 2 + 3.5 = 5.5 -> 5
        {"ba", 5},   // 3.5 -> 3, 3 + 2.6 = 5.6 -> 5
        {"azb", 5},  // 'z' is not in the font and adds nothing
        {"\t\na", 2},
        {"\xe9\xe9", 2},  // 1.9 -> 1, 2.9 -> 2
    };
    for (const auto& c : cases) EXPECT_EQ(MeasureText(c.text), c.width) << '"' << c.text << '"';
    EXPECT_EQ(Height(), 13);
    EXPECT_EQ(CurrentFont(), &font);
}

TEST_F(Text, GlyphsArePlacedWhereTheMeasuredWidthPutsThem) {
    TImageFont* font = LoadFontFromMemory(DefaultFontBytes(), 23, 4);
    ASSERT_NE(font, nullptr);
    SetFont(font);
    const Glyph& a = font->glyphs['A'];
    const Glyph& w = font->glyphs['W'];
    ASSERT_GT(a.w, 0);
    ASSERT_NE(a.advance, float(int(a.advance)));  // fractional advances make the test bite
    DrawString("AW", 100, 40);
    ASSERT_EQ(g_batch.quads, 2);
    const plat::Vertex* v = g_batch.vertices;
    EXPECT_EQ(v[0].x, 100.0f + float(a.x0));
    EXPECT_EQ(v[0].y, 40.0f + float(a.y0));
    EXPECT_EQ(v[4].x, 100.0f + float(MeasureText("A") + w.x0));
    EXPECT_EQ(v[6].x - v[4].x, float(w.w));
    EXPECT_EQ(MeasureText("AW"), int(float(int(a.advance)) + w.advance));
    FreeFont(font);
    EXPECT_EQ(CurrentFont(), nullptr);  // freeing the current font falls back to the default
}

TEST_F(Text, FontsCoverLatin1AndSkipWhatTheFileLacks) {
    TImageFont* font = LoadFontFromMemory(DefaultFontBytes(), 16, 4);
    ASSERT_NE(font, nullptr);
    for (int c : {int('A'), int('z'), int('0'), int(' '), int('~'), 0xa0, 0xe9, 0xff}) EXPECT_TRUE(font->present[c]) << c;
    for (int c : {0, 9, 31, 127, 0x85, 0x9f}) EXPECT_FALSE(font->present[c]) << c;
    EXPECT_EQ(font->glyphs[' '].w, 0);
    EXPECT_GT(font->glyphs[' '].advance, 0.0f);
    // Line height: DejaVu Sans's is about 1.16 of its pixel size.
    EXPECT_GE(font->Height, 18);
    EXPECT_LE(font->Height, 20);
    EXPECT_NE(font->atlas, 0u);
    FreeFont(font);
}

TEST_F(Text, NoFontMeansTheBuiltInDefault) {
    SetFont(nullptr);
    EXPECT_EQ(CurrentFont(), nullptr);
    EXPECT_GT(Height(), 0);
    EXPECT_EQ(MeasureText(""), 0);
    EXPECT_EQ(MeasureText("\x01\x02"), 0);
    const int one = MeasureText("W");
    EXPECT_GT(one, 5);
    EXPECT_GE(MeasureText("WW"), 2 * one);
    DrawString("W", 0, 0);
    EXPECT_EQ(g_batch.quads, 1);
    DrawString("   ", 0, 0);  // blank glyphs draw nothing
    EXPECT_EQ(g_batch.quads, 1);
}

TEST_F(Text, UnreadableFontsGiveNone) {
    const std::string dir = ::testing::TempDir() + "wf_render_fonts";
    std::filesystem::create_directories(dir);
    const std::string good = DefaultFontBytes();
    ASSERT_TRUE(test::WriteBytes(dir + "/good.ttf", good));
    ASSERT_TRUE(test::WriteBytes(dir + "/cut.ttf", good.substr(0, 100)));
    ASSERT_TRUE(test::WriteBytes(dir + "/text.ttf", "this is not a font"));

    TImageFont* ok = LoadFont(dir + "/good.ttf", 12, 4);
    EXPECT_NE(ok, nullptr);
    FreeFont(ok);
    EXPECT_EQ(LoadFont(dir + "/cut.ttf", 12, 4), nullptr);
    EXPECT_EQ(LoadFont(dir + "/text.ttf", 12, 4), nullptr);
    EXPECT_EQ(LoadFont(dir + "/absent.ttf", 12, 4), nullptr);
    EXPECT_EQ(LoadFont(dir + "/good.ttf", 0, 4), nullptr);
    EXPECT_EQ(LoadFontFromMemory("", 12, 4), nullptr);
    std::filesystem::remove_all(dir);
}

namespace {

// The font with its em square shrunk to `unitsPerEm` units: every glyph then
// renders that many times larger, as a damaged head table makes it.
std::string WithUnitsPerEm(std::string font, uint16_t unitsPerEm) {
    auto be16 = [&](size_t at) { return size_t(uint8_t(font[at])) << 8 | uint8_t(font[at + 1]); };
    auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
    const size_t tables = be16(4);
    for (size_t i = 0; i < tables; ++i) {
        const size_t entry = 12 + 16 * i;
        if (font.compare(entry, 4, "head") != 0) continue;
        const size_t at = be32(entry + 8) + 18;
        font[at] = char(unitsPerEm >> 8);
        font[at + 1] = char(unitsPerEm & 0xff);
        return font;
    }
    return {};
}

}  // namespace

// Glyphs thousands of pixels a side are refused from their metrics, before
// they are rendered or copied; a font whose glyphs cannot fit the atlas
// together is refused before all are copied. Measured in a child capped at
// 1 GiB more than it starts with.
TEST_F(Text, OversizedGlyphsAreRefusedBeforeTheirMemoryIsTaken) {
    const struct {
        uint16_t unitsPerEm;  // the real font has 2048
        int pixels;
        bool loads;
    } cases[] = {{16, 96, false}, {256, 96, false}, {2048, 96, true}};
    for (const auto& c : cases) {
        const std::string bytes = WithUnitsPerEm(DefaultFontBytes(), c.unitsPerEm);
        ASSERT_FALSE(bytes.empty());
        const test::ChildRun run = test::RunInChild([&] {
            TImageFont* font = LoadFontFromMemory(bytes, c.pixels, 4);
            FreeFont(font);
            return font != nullptr;
        });
        EXPECT_TRUE(run.finished) << c.unitsPerEm;
        EXPECT_EQ(run.result, c.loads) << c.unitsPerEm;
        EXPECT_LT(run.peakGrowthKb, 48 * 1024) << c.unitsPerEm;
    }
}

TEST_F(Text, WithoutADisplayFontsStillMeasure) {
    plat::Stop();  // no back end: no textures can be made
    TImageFont* font = LoadFontFromMemory(DefaultFontBytes(), 16, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->atlas, 0u);
    SetFont(font);
    EXPECT_GT(MeasureText("Hello"), 20);
    DrawString("Hello", 0, 0);
    EXPECT_EQ(g_batch.quads, 0);
    FreeFont(font);
}

// Bitmap fonts keep the depth they were drawn at; each depth must give its
// glyph whole (a row of a 2-bit glyph is a quarter as long as an 8-bit one).
TEST_F(Text, BitmapFontsOfEveryGreyDepthLoad) {
    for (int bits : {1, 2, 4, 8}) {
        SCOPED_TRACE(bits);
        const int w = 13, h = 16;
        const std::string row(size_t((w * bits + 7) / 8) * 2, 'A');
        std::string bdf = "STARTFONT 2.1\nFONT -test\nSIZE 16 75 75 " + std::to_string(bits) +
                          "\nFONTBOUNDINGBOX 13 16 0 -2\nSTARTPROPERTIES 3\nPIXEL_SIZE 16\nFONT_ASCENT 14\n"
                          "FONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 1000 0\n"
                          "DWIDTH 13 0\nBBX 13 16 0 -2\nBITMAP\n";
        for (int y = 0; y < h; ++y) bdf += row + "\n";
        bdf += "ENDCHAR\nENDFONT\n";
        TImageFont* font = LoadFontFromMemory(bdf, 16, 0);
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->present['A']);
        EXPECT_EQ(font->glyphs['A'].w, w);
        EXPECT_EQ(font->glyphs['A'].h, h);
        EXPECT_FALSE(font->present['B']);
        FreeFont(font);
    }
}

// Fonts from files render on first use: until then they hold no glyphs, then
// exactly those the eager load gives. Repeat loads of one file at one size
// share a font until the last is freed; a file that opens but renders nothing
// measures and draws as the default font.
TEST_F(Text, FileFontsRenderOnFirstUseAndShareRepeatLoads) {
    const std::string dir = ::testing::TempDir() + "wf_render_lazy_fonts";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(test::WriteBytes(dir + "/good.ttf", DefaultFontBytes()));
    const std::string huge = WithUnitsPerEm(DefaultFontBytes(), 16);
    ASSERT_TRUE(test::WriteBytes(dir + "/huge.ttf", huge));

    TImageFont* eager = LoadFontFromMemory(DefaultFontBytes(), 23, 4);
    ASSERT_NE(eager, nullptr);
    TImageFont* a = LoadFont(dir + "/good.ttf", 23, 4);
    TImageFont* b = LoadFont(dir + "/good.ttf", 23, 4);
    TImageFont* other = LoadFont(dir + "/good.ttf", 24, 4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    EXPECT_EQ(a->atlas, 0u);
    EXPECT_FALSE(a->present['A']);
    EXPECT_EQ(a->Height, eager->Height);

    SetFont(a);
    EXPECT_EQ(Height(), eager->Height);
    EXPECT_EQ(a->atlas, 0u);  // the line height needs no glyphs
    EXPECT_EQ(MeasureText("Hello, World"), [&] {
        SetFont(eager);
        const int w = MeasureText("Hello, World");
        SetFont(a);
        return w;
    }());
    EXPECT_NE(a->atlas, 0u);
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(a->present[c], eager->present[c]);
        EXPECT_EQ(a->glyphs[c].advance, eager->glyphs[c].advance);
        EXPECT_EQ(a->glyphs[c].x0, eager->glyphs[c].x0);
        EXPECT_EQ(a->glyphs[c].y0, eager->glyphs[c].y0);
        EXPECT_EQ(a->glyphs[c].w, eager->glyphs[c].w);
        EXPECT_EQ(a->glyphs[c].h, eager->glyphs[c].h);
    }
    EXPECT_FALSE(other->present['A']);  // another size is its own font

    FreeFont(a);  // b still holds it
    EXPECT_EQ(CurrentFont(), b);
    DiscardBatch();
    DrawString("AB", 0, 0);
    EXPECT_EQ(g_batch.quads, 2);
    EXPECT_EQ(g_batch.texture, b->atlas);
    FreeFont(b);
    EXPECT_EQ(CurrentFont(), nullptr);
    TImageFont* again = LoadFont(dir + "/good.ttf", 23, 4);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->present['A']);  // a new font, not the freed one's glyphs
    FreeFont(again);
    FreeFont(other);

    // Loaded by a name relative to one folder, first drawn from another.
    const std::string before = plat::CurrentDir();
    ASSERT_TRUE(plat::ChangeDir(dir));
    TImageFont* relative = LoadFont("good.ttf", 23, 4);
    ASSERT_TRUE(plat::ChangeDir(before));
    ASSERT_NE(relative, nullptr);
    SetFont(relative);
    MeasureText("A");
    EXPECT_TRUE(relative->present['A']);
    EXPECT_EQ(relative->glyphs['A'].w, eager->glyphs['A'].w);
    FreeFont(relative);

    SetFont(nullptr);
    const int defaultWidth = MeasureText("Hello"), defaultHeight = Height();
    TImageFont* broken = LoadFont(dir + "/huge.ttf", 96, 4);
    ASSERT_NE(broken, nullptr);  // its face opens; its glyphs are too big to keep
    SetFont(broken);
    EXPECT_EQ(MeasureText("Hello"), defaultWidth);
    EXPECT_EQ(Height(), defaultHeight);
    DiscardBatch();
    DrawString("H", 0, 0);
    EXPECT_EQ(g_batch.quads, 1);
    FreeFont(broken);
    FreeFont(eager);
    std::filesystem::remove_all(dir);
}
