// The text formats behind the common assets (icon cells, font list) and the
// picture helpers the generators share: what they accept, what they refuse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/canvas.h"
#include "tools/font_list.h"
#include "tools/icon_sheet.h"
#include "tools/logos.h"

namespace {

using namespace wf::tools;

// Builds `count` copies of `row`, each ended by a newline. For example, Rows(2, "ab") gives
// "ab\nab\n", and a count of 0 gives "". The cases below use this to make cells with too few rows.
std::string Rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row + "\n";
    return text;
}

// One fully transparent row of a cell. It is sixteen characters wide, which is the width every
// cell row here must have; the parser also counts sixteen rows per cell, as the "has only 10 of 16
// rows" message shows.
const std::string kClearRow = "................";

// With a 128-pixel sheet cut into 16-pixel cells there are 8 cells per row. Frame 9 therefore sits
// at column 9 % 8 = 1 and row 9 / 8 = 1, giving (16, 16).
TEST(IconSource, PaintsEachCellAtItsPlaceOnTheSheet) {
    // Cell 9 is the second cell of the second row: its top-left pixel is (16, 16).
    const std::string text = "# a comment\n"
                             "color a 200 10 20\n"
                             "color b 16 16 16\n"
                             "\n"
                             "cell 9 test cell\n" +
                             std::string("a..............b\n") + Rows(14, kClearRow) + "...............a\n";
    IconSource source;
    std::string error;
    // The '#' line and the blank line before the cell are skipped. Everything after the frame
    // number ("test cell", space included) becomes the cell's name.
    ASSERT_TRUE(ParseIconSource(text, source, error)) << error;
    ASSERT_EQ(source.cells.size(), 1u);
    EXPECT_EQ(source.cells[0].name, "test cell");

    const Image sheet = PaintIconSheet(source);
    ASSERT_EQ(sheet.width, 128);
    ASSERT_EQ(sheet.height, 128);
    // Colour 'a' is given as three channels, and a painted pixel comes out with alpha 255.
    const uint8_t* corner = PixelAt(sheet, 16, 16);
    EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2], corner[3]}), (std::vector<int>{200, 10, 20, 255}));
    // Column 31 = 16 + 15 is the cell's last column. So (31, 16) is the 'b' ending the first row,
    // and (31, 31) is the 'a' ending the sixteenth row.
    const uint8_t* topRight = PixelAt(sheet, 31, 16);
    EXPECT_EQ(topRight[0], 16);
    EXPECT_EQ(PixelAt(sheet, 31, 31)[0], 200);
    // '.' and undescribed cells are transparent black, which the masked loader cuts out.
    for (const auto& [x, y] : {std::pair{17, 16}, std::pair{0, 0}, std::pair{127, 127}}) {
        // The channels are unsigned, so their sum is zero only when all four are zero.
        const uint8_t* p = PixelAt(sheet, x, y);
        EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 0) << x << "," << y;
    }
}

TEST(IconSource, RefusesMistakesWithTheirLine) {
    const std::string header = "color a 100 100 100\n";
    struct Case {
        const char* what;
        std::string text;
        std::string expected;  // part of the error
    };
    const std::vector<Case> cases = {
        {"short row", header + "cell 1 x\n" + Rows(3, kClearRow) + "...\n" + Rows(12, kClearRow),
         "line 6: cell 1 row 4 has 3 characters"},
        {"unknown colour", header + "cell 1 x\n" + Rows(15, kClearRow) + "..............z.\n",
         "line 18: colour 'z' is not in the palette"},
        {"black colour", "color k 0 0 0\n", "line 1: pure black is the mask colour"},
        {"channel out of range", "color k 10 300 10\n", "line 1: colour channels run from 0 to 255"},
        {"colour twice", header + header, "line 2: colour 'a' defined twice"},
        {"frame past the sheet", header + "cell 64 x\n", "line 2: frame 64 is outside 0..63"},
        {"cell twice", header + "cell 2 x\n" + Rows(16, kClearRow) + "cell 2 y\n", "line 19: cell 2 described twice"},
        {"rows run out", header + "cell 5 x\n" + Rows(10, kClearRow), "line 2: cell 5 has only 10 of 16 rows"},
        {"blank line inside a cell", header + "cell 5 x\n" + Rows(8, kClearRow) + "\n" + Rows(8, kClearRow),
         "line 11: cell 5 row 9 has 0 characters"},
        {"unknown keyword", "colour a 1 2 3\n", "line 1: unknown keyword 'colour'"},
    };
    // Each case parses into a fresh source and error. It passes when parsing fails and the message
    // contains the expected text, so extra words around it are allowed.
    for (const Case& c : cases) {
        IconSource source;
        std::string error;
        EXPECT_FALSE(ParseIconSource(c.text, source, error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": got '" << error << "'";
    }
}

// Fields are split on '|' and trimmed at both ends, so "Some One " comes back as "Some One".
// Spaces inside a field, as in "A B.ttf", are kept, and the '#' line is skipped.
TEST(FontList, ReadsEntriesAndRefusesMalformedLines) {
    std::vector<FontSource> fonts;
    std::string error;
    ASSERT_TRUE(ParseFontList("# file | package | source | name | author\n"
                              "A B.ttf | pkg-a | /x/a.ttf | Face Bold | Some One \n",
                              fonts, error))
        << error;
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].file, "A B.ttf");
    EXPECT_EQ(fonts[0].package, "pkg-a");
    EXPECT_EQ(fonts[0].source, "/x/a.ttf");
    EXPECT_EQ(fonts[0].realName, "Face Bold");
    EXPECT_EQ(fonts[0].author, "Some One");

    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const std::string good = "a.ttf | p | /a.ttf | A | X\n";
    const std::vector<Case> cases = {
        {"four fields", "a.ttf | p | /a.ttf | A\n", "line 1: expected 5 fields"},
        {"empty field", "a.ttf | p |  | A | X\n", "line 1: a field is empty"},
        {"not a ttf", "a.otf | p | /a.otf | A | X\n", "line 1: 'a.otf' is not a plain .ttf file name"},
        {"a path", "sub/a.ttf | p | /a.ttf | A | X\n", "is not a plain .ttf file name"},
        {"listed twice", good + good, "line 2: 'a.ttf' is listed twice"},
        {"nothing listed", "# only a comment\n", "no fonts listed"},
    };
    // `fonts` and `error` carry over from the case before. Each case checks only that parsing
    // fails with the expected text, so "# only a comment" alone is refused as listing no fonts.
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseFontList(c.text, fonts, error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": got '" << error << "'";
    }
}

// Two of the three fonts share the package fonts-x. Every file and its "is NAME by AUTHOR" credit
// must appear, but fonts-x's licence may appear only once.
TEST(FontList, LicenceTextNamesEveryFileAndEachPackageOnce) {
    const std::vector<FontSource> fonts = {
        {"One.ttf", "fonts-x", "/x/1.ttf", "X Regular", "Ann Author"},
        {"Two.ttf", "fonts-x", "/x/2.ttf", "X Bold", "Ann Author"},
        {"Three.ttf", "fonts-y", "/y/3.ttf", "Y Regular", "Bo Writer"},
    };
    const std::string text = LicenceText(fonts, {{"fonts-x", "LICENCE OF X\n"}, {"fonts-y", "LICENCE OF Y\n"}});
    for (const char* expected : {"One.ttf", "is X Bold by Ann Author", "Three.ttf", "is Y Regular by Bo Writer",
                                 "fonts-y", "LICENCE OF Y"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    const size_t first = text.find("LICENCE OF X");
    ASSERT_NE(first, std::string::npos);
    // A second search, started one character after the first match, must find nothing.
    EXPECT_EQ(text.find("LICENCE OF X", first + 1), std::string::npos) << "a shared package's licence is copied once";
}

// Black is painted at coverage 1, 0.5, 0.001 and 0.
TEST(Canvas, VisiblePixelsNeverComeOutAsTheMaskColour) {
    Canvas canvas = MakeCanvas(4, 1);
    Mask mask = MakeMask(4, 1);
    mask.cover = {1.0f, 0.5f, 0.001f, 0.0f};
    Paint(canvas, mask, Color{0, 0, 0, 1});
    // Visible black is raised to 1, 1, 1 so the masked loader, which drops pure black, keeps it.
    // Coverage 0.5 gives alpha 128, and coverage 0.001 is too small to give any alpha.
    const Image image = ToImage(canvas);
    // Opaque and half-covered black stay visible as the darkest non-black grey.
    EXPECT_EQ((std::vector<int>(image.rgba.begin(), image.rgba.begin() + 8)),
              (std::vector<int>{1, 1, 1, 255, 1, 1, 1, 128}));
    // Next to nothing and nothing both become fully transparent black.
    EXPECT_EQ((std::vector<int>(image.rgba.begin() + 8, image.rgba.end())), (std::vector<int>(8, 0)));
}

TEST(Canvas, PngRoundTripsExactlyAndRejectsBrokenBytes) {
    Image image = MakeImage(3, 2);
    // Fills the 24 bytes with i * 21 + 7, wrapped to a byte (for example i = 12 gives 259, stored
    // as 3). Every channel, alpha included, then holds a different value, so a lossy round trip
    // would show.
    for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<uint8_t>(i * 21 + 7);
    const std::vector<uint8_t> png = EncodePng(image);
    ASSERT_FALSE(png.empty());
    Image back;
    ASSERT_TRUE(DecodePng(png, back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);

    // A PNG cut to half its length must be refused, as must empty input.
    std::vector<uint8_t> broken(png.begin(), png.begin() + png.size() / 2);
    EXPECT_FALSE(DecodePng(broken, back));
    EXPECT_FALSE(DecodePng({}, back));
}

TEST(LogoText, FitsTheWidthOrSaysItCannot) {
    const LogoFonts fonts = LogoFontsIn(std::string(WF_DIST_DIR) + "/Files/Common");
    TextRun run;
    std::string error;
    // The result may be at most 120 pixels wide. Requiring more than 90 shows the size was shrunk
    // only as far as needed.
    ASSERT_TRUE(RenderTextToFit(fonts.display, 60, 120, "WEEKFORGE", 0, run, error)) << error;
    EXPECT_LE(run.mask.width, 120);
    EXPECT_GT(run.mask.width, 90) << "the largest size that fits is chosen";
    EXPECT_GT(run.ascent, 0);

    // Ten pixels is too narrow for the word at any size, so the call fails and says "does not
    // fit".
    EXPECT_FALSE(RenderTextToFit(fonts.display, 60, 10, "WEEKFORGE", 0, run, error));
    EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
    EXPECT_FALSE(RenderText("/nonexistent/font.ttf", 20, "A", 0, run, error));
    EXPECT_NE(error.find("cannot open font"), std::string::npos) << error;
}

}  // namespace
