// The text formats behind the game's assets: the layered sprite source (how
// parts are laid, rolled, mirrored and recoloured, and which mistakes it
// names) and the sound recipes (what they make, what they refuse).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/canvas.h"
#include "tools/sound_recipes.h"
#include "tools/sprite_sheet.h"

namespace {

using namespace wf::tools;

// The colours of row y of frame 0 as palette letters ('.' for clear).
std::string Row(const Image& sheet, int y, int width) {
    std::string row;
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = PixelAt(sheet, x, y);
        // Only the red channel picks the letter, which is enough because kHeader gives 'a' red 200
        // and 'b' red 16; any other visible colour shows as '?', so a stray colour fails the row
        // comparison instead of passing.
        row += p[3] == 0 ? '.' : p[0] == 200 ? 'a' : p[0] == 16 ? 'b' : '?';
    }
    return row;
}

// The tests expect this header to give a 24 by 2 sheet: cells six wide and one high, four to a
// row, eight frames. Part ab is four wide, 'a' and 'b' then two clear columns, so roll, flip and
// map can each be read off a single row.
const std::string kHeader = "sheet 6 1 4 8\ncolor a 200 10 20\ncolor b 16 16 16\npart ab 4 1\nab..\n";

// Worked through the cases: roll=-1 turns "ab.." into "b..a" because the part wraps within its own
// four columns. roll=1 then flip gives ".ab." and then ".ba.". map=a.,ba clears 'a' and turns 'b'
// into 'a'. In the last case the second layer, placed at x 2, is drawn after the first, giving
// "abbb".
TEST(SpriteSource, LaysPartsWithTheirChanges) {
    struct Case {
        const char* layers;
        const char* row;
    };
    // roll slides the part inside its own width with wrap-around, then flip mirrors it.
    const Case cases[] = {
        {"ab", "ab...."},
        {"ab@2,0", "..ab.."},
        {"ab:roll=1", ".ab..."},
        {"ab:roll=-1", "b..a.."},
        {"ab:flip", "..ba.."},
        {"ab:roll=1:flip", ".ba..."},
        {"ab:map=ab", "bb...."},
        {"ab:map=a.,ba", ".a...."},
        {"ab ab@2,0:map=ab", "abbb.."},
    };
    for (const Case& c : cases) {
        SpriteSource source;
        std::string error;
        // Each case becomes the single frame 0, so the rest of the sheet stays clear and only row
        // 0 of the first six columns is compared.
        ASSERT_TRUE(ParseSpriteSource(kHeader + "frame 0 " + c.layers + "\n", source, error)) << c.layers << ": " << error;
        const Image sheet = PaintSpriteSheet(source);
        ASSERT_EQ(sheet.width, 24);
        ASSERT_EQ(sheet.height, 2);  // eight frames, four to a row
        EXPECT_EQ(Row(sheet, 0, 6), c.row) << c.layers;
    }
}

TEST(SpriteSource, PutsFrameNAtItsColumnAndRow) {
    SpriteSource source;
    std::string error;
    ASSERT_TRUE(ParseSpriteSource(kHeader + "frame 6 ab\nframe 1 ab:flip\n", source, error)) << error;
    const Image sheet = PaintSpriteSheet(source);
    // Frame 6 sits at 6 % 4 = 2 columns and 6 / 4 = 1 row along, so its first pixel is at x 2 * 6
    // = 12, y 1.
    EXPECT_EQ(PixelAt(sheet, 2 * 6, 1)[0], 200);      // frame 6: column 2, row 1
    // Frame 1 starts at x 6, and "ab.." mirrored is "..ba", putting 'a' at x 9.
    EXPECT_EQ(PixelAt(sheet, 6 + 3, 0)[0], 200);      // frame 1 mirrored: 'a' at its fourth column
    EXPECT_EQ(PixelAt(sheet, 0, 0)[3], 0);            // frame 0 was not described
}

TEST(SpriteSource, RefusesMistakesWithTheirLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no header", "color a 1 2 3\n", "line 1: the first line must be 'sheet"},
        {"huge cells", "sheet 999 8 1 1\n", "out of range"},
        {"too many frames", "sheet 8 8 4 5000\n", "out of range"},
        {"mask colour", "sheet 4 1 1 1\ncolor k 0 0 0\n", "pure black"},
        {"short row", kHeader + "part p 3 1\nab\n", "line 7: part p row 1 has 2 characters, not 3"},
        {"unknown colour", kHeader + "part p 2 1\naz\n", "colour 'z' is not in the palette"},
        {"missing rows", "sheet 4 4 1 1\ncolor a 200 10 20\npart p 2 2\naa\n", "line 3: part p has only 1 of 2 rows"},
        {"part wider than a cell", kHeader + "part p 7 1\naaaaaaa\n", "larger than a cell"},
        {"frame outside", kHeader + "frame 8 ab\n", "frame 8 is outside the sheet"},
        {"frame twice", kHeader + "frame 1 ab\nframe 1 ab\n", "line 7: frame 1 described twice"},
        {"no such part", kHeader + "frame 0 cd\n", "line 6: no part named 'cd'"},
        {"sticks out", kHeader + "frame 0 ab@3,0\n", "sticks out of the cell"},
        {"bad place", kHeader + "frame 0 ab@1\n", "a place is written @x,y"},
        {"bad change", kHeader + "frame 0 ab:spin\n", "unknown change 'spin'"},
        {"recolour to unknown", kHeader + "frame 0 ab:map=aq\n", "colour 'q' is not in the palette"},
        {"empty frame", kHeader + "frame 0\n", "has no layers"},
    };
    // Each message only has to contain the expected text, so wording around it can change without
    // failing these cases.
    for (const Case& c : cases) {
        SpriteSource source;
        std::string error;
        EXPECT_FALSE(ParseSpriteSource(c.text, source, error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
}

TEST(SoundRecipes, ToneHasItsLengthPeakAndPitch) {
    std::vector<EffectRecipe> recipes;
    std::string error;
    // Sound 7 at -6 dBFS, named test, with one sine tone starting at 0 and lasting 100 ms at 1000
    // Hz. The 5 and 20 take the places that the refusal test treats as attack and release.
    ASSERT_TRUE(ParseEffectRecipes("sound 7 -6 test\ntone 0 100 sine 1 5 20 1000\n", recipes, error)) << error;
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].name, "test");
    const std::vector<float> samples = SynthesiseEffect(recipes[0]);
    // A tenth of a second at kEffectRate, plus one sample.
    EXPECT_EQ(samples.size(), size_t(kEffectRate / 10 + 1));
    float peak = 0;
    int crossings = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        peak = std::max(peak, std::fabs(samples[i]));
        // A zero sample counts as positive, so only true sign changes between neighbours are
        // counted.
        if (i > 0 && (samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    }
    // -6 dBFS is 10^(-6/20), about 0.501 of full scale, and the envelope must actually reach it.
    EXPECT_NEAR(peak, std::pow(10.0, -6.0 / 20.0), 1e-4);
    // 1000 Hz for a tenth of a second crosses zero about 200 times.
    EXPECT_NEAR(crossings, 200, 4);
}

TEST(SoundRecipes, WavHeaderDescribesTheSamples) {
    const std::vector<uint8_t> wav = EncodeWav16({0.0f, 1.0f, -1.0f, 0.5f}, 22050);
    // A 44-byte header, then four 16-bit samples making 8 data bytes.
    ASSERT_EQ(wav.size(), 44u + 8u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    // Bytes 24 to 27 hold the sample rate, little-endian; 22050 fits in the low three.
    EXPECT_EQ(wav[24] | wav[25] << 8 | wav[26] << 16, 22050);
    EXPECT_EQ(wav[40], 8);                                  // data bytes
    // Data starts at byte 44, so 46 is the second sample, 1.0. Both 1.0 and -1.0 map to ±32767, a
    // symmetric scale that never reaches -32768.
    EXPECT_EQ(int16_t(wav[46] | wav[47] << 8), 32767);     // full scale, not wrapped
    EXPECT_EQ(int16_t(wav[48] | wav[49] << 8), -32767);
}

TEST(SoundRecipes, FileNamesHaveThreeDigits) {
    struct Case {
        int number;
        const char* name;
    };
    // Numbers are zero-padded to three digits; 200 already has three.
    for (const Case& c : {Case{2, "002.wav"}, Case{34, "034.wav"}, Case{98, "098.wav"}, Case{200, "200.wav"}}) {
        EXPECT_EQ(EffectFileName(c.number), c.name);
    }
}

TEST(SoundRecipes, RefusesMistakesWithTheirLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    // The shared opening line: sound 5 at -3 dBFS, which is inside the accepted range.
    const std::string sound = "sound 5 -3 x\n";
    const std::vector<Case> cases = {
        {"layer first", "tone 0 10 sine 1 0 0 440\n", "line 1: a layer before any 'sound'"},
        {"too loud", "sound 5 -0.5 x\n", "between -40 and -1 dBFS"},
        {"number 0", "sound 0 -3 x\n", "from 1 to 200"},
        {"number twice", sound + "tone 0 10 sine 1 0 0 440\n" + sound, "line 3: sound 5 described twice"},
        {"no layers", sound, "sound 5 has no layers"},
        {"unknown wave", sound + "tone 0 10 pulse 1 0 0 440\n", "unknown wave 'pulse'"},
        {"no pitch", sound + "tone 0 10 sine 1 0 0\n", "at least one pitch"},
        {"pitch too high", sound + "tone 0 10 sine 1 0 0 30000\n", "not a pitch"},
        {"too long", sound + "tone 0 6000 sine 1 0 0 440\n", "fit in 5 s"},
        {"envelope longer than tone", sound + "tone 0 10 sine 1 6 6 440\n", "attack + release"},
        {"noise filter", sound + "noise 0 10 5 100 0 1 0 0\n", "filter frequencies"},
        {"noise extra", sound + "noise 0 10 500 100 0 1 0 0 sparkle 3\n", "crackle"},
        {"unknown keyword", "beep 1\n", "unknown keyword 'beep'"},
    };
    for (const Case& c : cases) {
        std::vector<EffectRecipe> recipes;
        std::string error;
        EXPECT_FALSE(ParseEffectRecipes(c.text, recipes, error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
}

}  // namespace
