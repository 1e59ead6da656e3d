// The built Files/Common: every asset the framework loads is there, has the
// shape the loaders and widgets rely on, and comes out byte-identical when the
// generators run again.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/canvas.h"
#include "tools/font_list.h"
#include "tools/icon_sheet.h"
#include "tools/jingle.h"
#include "tools/logos.h"

namespace {

using namespace wf::tools;

// kCommon is the build's output folder, which the tests compare against. kSources holds the text
// the generators read.
const std::string kCommon = std::string(WF_DIST_DIR) + "/Files/Common";
const std::string kSources = std::string(WF_SOURCE_DIR) + "/assets/common";

// A failed read is recorded as a test failure, and the test goes on with whatever the vector
// holds. The later byte comparisons then fail and name the file.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes)) << "cannot read " << path;
    return bytes;
}

std::string Text(const std::string& path) {
    const std::vector<uint8_t> bytes = Bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A failed decode leaves a default Image, so the size checks after it also fail instead of reading
// pixels.
Image Png(const std::string& path) {
    Image image;
    EXPECT_TRUE(DecodePng(Bytes(path), image)) << path << " is not a readable PNG";
    return image;
}

std::vector<FontSource> FontListInSources() {
    std::vector<FontSource> fonts;
    std::string error;
    EXPECT_TRUE(ParseFontList(Text(kSources + "/fonts.txt"), fonts, error)) << error;
    return fonts;
}

// Pixels the masked loader keeps are exactly those that are not pure black.
bool Visible(const uint8_t* p) { return p[0] != 0 || p[1] != 0 || p[2] != 0; }

// Regenerates the icon sheet the way the build does, from icons.txt through the painter to PNG
// bytes.
std::vector<uint8_t> IconsFromSource() {
    IconSource source;
    std::string error;
    EXPECT_TRUE(ParseIconSource(Text(kSources + "/icons.txt"), source, error)) << error;
    return EncodePng(PaintIconSheet(source));
}

// `engine` picks which logo to draw: true gives the one compared with logo.png, false the one
// compared with Brassline.png. The fonts are read from the built Common folder.
std::vector<uint8_t> LogoFromFonts(bool engine) {
    Image image;
    std::string error;
    const LogoFonts fonts = LogoFontsIn(kCommon);
    EXPECT_TRUE(engine ? DrawEngineLogo(fonts, image, error) : DrawSiteLogo(fonts, image, error)) << error;
    return EncodePng(image);
}

// Running each generator twice and comparing shows it depends on nothing that changes between
// runs. Comparing with the built file shows the build output is current. An empty result stops the
// whole test at that generator.
TEST(CommonAssets, EveryGeneratorGivesTheSameBytesAsTheBuild) {
    struct Case {
        const char* file;
        std::function<std::vector<uint8_t>()> make;
    };
    const std::vector<Case> cases = {
        {"icons.png", IconsFromSource},
        {"logo.png", [] { return LogoFromFonts(true); }},
        {"Brassline.png", [] { return LogoFromFonts(false); }},
        {"open.ogg", MakeJingleOgg},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> first = c.make();
        const std::vector<uint8_t> second = c.make();
        ASSERT_FALSE(first.empty()) << c.file;
        EXPECT_EQ(first, second) << c.file << " differs between two runs";
        EXPECT_EQ(first, Bytes(kCommon + "/" + c.file)) << c.file << " differs from the built one";
    }
}

TEST(CommonAssets, FontInstallIsRepeatableAndCopiesTheListedFiles) {
    const std::vector<FontSource> fonts = FontListInSources();
    // The folder is named by process id so two test programs running at once do not share it.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("wf_fonts_" + std::to_string(getpid()));
    std::string error;
    // Installing twice into separate folders lets the licence file and every listed font be
    // compared across runs and with the build.
    ASSERT_TRUE(InstallFonts(fonts, (scratch / "a").string(), error)) << error;
    ASSERT_TRUE(InstallFonts(fonts, (scratch / "b").string(), error)) << error;
    std::vector<std::string> files = {"FONTS-LICENSES.txt"};
    for (const FontSource& font : fonts) files.push_back(font.file);
    for (const std::string& file : files) {
        const std::vector<uint8_t> a = Bytes((scratch / "a" / file).string());
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_EQ(a, Bytes((scratch / "b" / file).string())) << file << " differs between two runs";
        EXPECT_EQ(a, Bytes(kCommon + "/" + file)) << file << " differs from the built one";
    }
    // Each installed font must be a byte-for-byte copy of the system file it was listed from.
    for (const FontSource& font : fonts) {
        EXPECT_EQ(Bytes(font.source), Bytes(kCommon + "/" + font.file)) << font.file << " is not an exact copy";
    }
    std::filesystem::remove_all(scratch);
}

TEST(CommonAssets, InstallingFromAMissingPackageSaysWhichToInstall) {
    std::vector<FontSource> fonts = FontListInSources();
    ASSERT_FALSE(fonts.empty());
    // Only the first entry points at a missing file. The error must then name that entry's package
    // so the reader knows what to install.
    fonts[0].source = "/nonexistent/font.ttf";
    std::string error;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("wf_fonts_missing_" + std::to_string(getpid()));
    EXPECT_FALSE(InstallFonts(fonts, scratch.string(), error));
    EXPECT_NE(error.find("install the Debian package " + fonts[0].package), std::string::npos) << error;
    std::filesystem::remove_all(scratch);
}

TEST(CommonAssets, TheFourFontsLoadUnderTheNamesTheProgramAsksFor) {
    const std::vector<FontSource> fonts = FontListInSources();
    std::vector<std::string> listed;
    for (const FontSource& font : fonts) listed.push_back(font.file);
    std::sort(listed.begin(), listed.end());
    // Sorted first, so the order of lines in fonts.txt does not matter; the list must hold exactly
    // these four files.
    EXPECT_EQ(listed, (std::vector<std::string>{"Acknowledge TT BRK.ttf", "Blue Highway.ttf", "November.ttf",
                                                "SVBasicManual.ttf"}));

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const std::string licences = Text(kCommon + "/FONTS-LICENSES.txt");
    for (const FontSource& font : fonts) {
        const std::string path = kCommon + "/" + font.file;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
        // FreeType's family and style, joined by one space, must equal the listed name. For
        // example, family "X" with style "Bold" matches "X Bold".
        EXPECT_EQ(std::string(face->family_name) + " " + face->style_name, font.realName) << font.file;
        // Smoothed glyphs at a size the menus use must have ink.
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 24), 0);
        for (char c : std::string("Aa0?")) {
            ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER), 0) << font.file << " '" << c << "'";
            // A rendered glyph with zero width or zero rows would have no ink.
            EXPECT_GT(face->glyph->bitmap.width * face->glyph->bitmap.rows, 0u) << font.file << " '" << c << "'";
        }
        FT_Done_Face(face);
        EXPECT_NE(licences.find("is " + font.realName + " by " + font.author), std::string::npos) << font.file;
        EXPECT_NE(licences.find(Text(CopyrightPath(font.package))), std::string::npos)
            << "the licence of " << font.package << " is not copied whole";
    }
    FT_Done_FreeType(library);
}

TEST(CommonAssets, IconSheetHasEveryFrameTheFrameworkDraws) {
    const Image sheet = Png(kCommon + "/icons.png");
    ASSERT_EQ(sheet.width, 128);
    ASSERT_EQ(sheet.height, 128);
    // Pixels are either cut out by the mask (black) or fully opaque, so the
    // sharp and the filtered copies of the sheet agree.
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            const uint8_t* p = PixelAt(sheet, x, y);
            ASSERT_EQ(p[3], Visible(p) ? 255 : 0) << "pixel " << x << "," << y;
        }
    }
    struct Use {
        int frame;
        const char* what;
    };
    // The frames the framework draws, with what each is drawn for. Any frame left out of this list
    // is not checked for content.
    const std::vector<Use> uses = {
        {0, "benchmark sprite"}, {3, "key cap"}, {8, "joystick hat"}, {9, "joystick axis"},
        {10, "joystick button"}, {11, "resolution"}, {12, "wide resolution"}, {13, "windowed"},
        {14, "full screen"}, {18, "OpenGL / all frames"}, {19, "DirectX 9 / frame skip"}, {20, "DirectX 7"},
        {21, "slider left end"}, {22, "slider right end"}, {23, "slider knob"}, {24, "audio driver 1"},
        {25, "audio driver 2"}, {26, "audio driver 3"}, {27, "audio driver 4"}, {28, "audio driver 5"},
        {29, "audio driver 6"}, {63, "pointer"},
    };
    for (const Use& use : uses) {
        int visible = 0;
        for (int y = 0; y < kIconCell; ++y) {
            for (int x = 0; x < kIconCell; ++x) {
                visible += Visible(PixelAt(sheet, IconCellX(use.frame) + x, IconCellY(use.frame) + y));
            }
        }
        // Twenty visible pixels is the floor that separates a drawn frame from a stray dot or an
        // empty cell.
        EXPECT_GE(visible, 20) << "frame " << use.frame << " (" << use.what << ") is nearly empty";
    }
}

TEST(CommonAssets, SliderTrackEndsMeetWithoutAGap) {
    // Drawn side by side, frame 21's right column runs on into frame 22's left column.
    const Image sheet = Png(kCommon + "/icons.png");
    int joined = 0;
    for (int y = 0; y < kIconCell; ++y) {
        // Compares frame 21's last column with frame 22's first column, row by row.
        const bool left = Visible(PixelAt(sheet, IconCellX(21) + kIconCell - 1, IconCellY(21) + y));
        const bool right = Visible(PixelAt(sheet, IconCellX(22), IconCellY(22) + y));
        EXPECT_EQ(left, right) << "row " << y;
        joined += left;
    }
    // At least four shared visible rows, so two empty edge columns, which would also agree row by
    // row, do not pass.
    EXPECT_GE(joined, 4);
}

TEST(CommonAssets, PointerTipIsItsTopLeftPixel) {
    // The pointer is drawn centred at the mouse + 12 at scale 1.5, so the
    // cell's pixel (0, 0) lands on the mouse position itself.
    const Image sheet = Png(kCommon + "/icons.png");
    const int left = IconCellX(63), top = IconCellY(63);
    EXPECT_TRUE(Visible(PixelAt(sheet, left, top)));
    // From the tip the arrow widens downwards: every row starts at the left
    // edge and no row above the widest one reaches further right than it.
    int widest = 0, previous = 0;
    // Checks the first ten rows. `right` is the last visible column in a row, or -1 when the row
    // is empty. `previous` starts at 0, which row 0 meets because its tip pixel is visible.
    for (int y = 0; y < 10; ++y) {
        int right = -1;
        for (int x = 0; x < kIconCell; ++x) {
            if (Visible(PixelAt(sheet, left + x, top + y))) right = x;
        }
        EXPECT_TRUE(Visible(PixelAt(sheet, left, top + y))) << "row " << y;
        EXPECT_GE(right, previous) << "row " << y;
        previous = right;
        widest = std::max(widest, right);
    }
    // A width of at least 6 shows the arrow really widens, not just a one-pixel line down the left
    // edge.
    EXPECT_GE(widest, 6);
}

TEST(CommonAssets, LogosAreReadablePicturesOnASeeThroughGround) {
    for (const char* file : {"logo.png", "Brassline.png"}) {
        const Image logo = Png(kCommon + "/" + file);
        EXPECT_EQ(logo.width, 256) << file;
        EXPECT_EQ(logo.height, 128) << file;
        // A hidden, black pixel must also be fully transparent; an opaque black one is reported
        // with its position.
        int visible = 0, hidden = 0;
        for (int y = 0; y < logo.height; ++y) {
            for (int x = 0; x < logo.width; ++x) {
                const uint8_t* p = PixelAt(logo, x, y);
                if (Visible(p)) {
                    ++visible;
                } else {
                    ++hidden;
                    EXPECT_EQ(p[3], 0) << file << " has an opaque black pixel at " << x << "," << y;
                }
            }
        }
        // The visible share must lie strictly between 15% and 85% of the 256 × 128 = 32768 pixels.
        const double share = double(visible) / (visible + hidden);
        EXPECT_GT(share, 0.15) << file << " is nearly empty";
        EXPECT_LT(share, 0.85) << file << " has almost no see-through ground";
        // The corners are background.
        EXPECT_FALSE(Visible(PixelAt(logo, 0, 0))) << file;
        EXPECT_FALSE(Visible(PixelAt(logo, logo.width - 1, logo.height - 1))) << file;
    }
}

TEST(CommonAssets, JingleDecodesToASoftShortStereoSound) {
    DecodedSound sound;
    ASSERT_TRUE(DecodeOggVorbis(Bytes(kCommon + "/open.ogg"), sound));
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.rate, 44100);
    // Checked before the division below so that a decode with no channels does not divide by zero.
    ASSERT_GT(sound.channels, 0);
    // Samples are interleaved across channels. For example, 132300 values in stereo at 44100 Hz
    // make 1.5 seconds.
    const double seconds = double(sound.samples.size()) / sound.channels / sound.rate;
    EXPECT_GE(seconds, 1.0);
    EXPECT_LE(seconds, 2.0);

    float peak = 0;
    for (float s : sound.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.3f) << "too quiet";
    EXPECT_LT(peak, 1.0f) << "clips";
    // Soft at both ends: it fades in within milliseconds and out to silence, no clicks.
    auto level = [&](double from, double to) {
        float most = 0;
        const size_t a = size_t(from * sound.rate) * sound.channels;
        const size_t b = std::min(sound.samples.size(), size_t(to * sound.rate) * sound.channels);
        for (size_t i = a; i < b; ++i) most = std::max(most, std::fabs(sound.samples[i]));
        return most;
    };
    // The first millisecond must stay under 0.1 and the last 10 ms under 0.01, yet the first 0.3 s
    // must pass 0.2, so the fade-in is short.
    EXPECT_LT(level(0.0, 0.001), 0.1f);
    EXPECT_LT(level(seconds - 0.01, seconds), 0.01f);
    EXPECT_GT(level(0.0, 0.3), 0.2f) << "the arpeggio starts at once";

    DecodedSound broken;
    std::vector<uint8_t> cut = Bytes(kCommon + "/open.ogg");
    // Only the first 100 bytes are kept, and decoding them must fail instead of returning part of
    // the sound.
    cut.resize(100);
    EXPECT_FALSE(DecodeOggVorbis(cut, broken));
}

}  // namespace
