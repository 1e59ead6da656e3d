// Music pattern files and samples: how lines are classified (headers,
// STRETCH lines, patterns and their trimming), the 998 cap, the note keys,
// and which sample files fill which slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/state.h"
#include "audio/effects.h"
#include "audio/music.h"
#include "platform/testing.h"
#include "tests/audio/wav_bytes.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

const std::string& Pattern(int section, int k) { return PatternTable[section * 1000 + k]; }

TEST(MusicPatterns, PatternLinesAreTrimmedAndLoseTheirQuotes) {
    struct Case {
        const char* line;
        const char* stored;
    } cases[] = {
        {"  \"1 1 2 \"  ", "1 1 2 "},      // outer blanks go, inner spaces stay
        {"\"q\"w\"e\"", "qwe"},            // every quote goes, inside ones too
        {"\t\"  ab  \"\r", "  ab  "},      // CR and tab count as blanks
        {"\"\"", ""},                      // an empty pattern is still a pattern
        {"\"Qz9 \" trailing", "Qz9  trailing"},  // case and text after the quote are kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ParsePatterns(std::string("[DRUMS\n") + c.line + "\n");
        ASSERT_EQ(PatternCount[SectionDrums], 1);
        EXPECT_EQ(Pattern(SectionDrums, 1), c.stored);
        EXPECT_EQ(Pattern(SectionDrums, 0), "");  // index 0 is never filled
    }
}

TEST(MusicPatterns, StretchLinesSetTheModeOfTheCurrentSection) {
    struct Case {
        const char* text;
        int section;
        int mode;
    } cases[] = {
        {"[Bass]\nSTRETCH = random+\n", SectionBass, 2},
        {"[MELODY\nstretch=FALSE\n", SectionMelody, 0},
        {"[CHORDS\nSTRETCH RANDOM\n", SectionChords, 1},
        {"[ACCOMPANY\nStretch = Double\n", SectionAccompany, -2},
        {"[DRUMS\nSTRETCH = sometimes\n", SectionDrums, -1},       // an unknown ending changes nothing
        {"[DRUMS\nSTRETCH = DOUBLE\nSTRETCH = x\n", SectionDrums, -2},
        {"[DRUMS\nSTRETCH = FALSE\nSTRETCH = RANDOM\n", SectionDrums, 1},  // the later line wins
        {"STRETCH = FALSE\n[DRUMS\n", SectionDrums, -1},           // before any header: ignored
        {"[DRUMS\nSTRETC = FALSE\n", SectionDrums, -1},            // not the key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParsePatterns(c.text);
        for (int s = 0; s < MusicSections; ++s) EXPECT_EQ(StretchMode[s], s == c.section ? c.mode : -1) << s;
    }
}

TEST(MusicPatterns, HeadersSelectSectionsExactlyAndUnknownOnesChangeNothing) {
    struct Case {
        const char* text;
        int section;  // where the one pattern lands; -1 nowhere
    } cases[] = {
        {"[MELODY\n[LEADS]\n\"q\"\n", SectionMelody},
        {"[drums]\n\"1\"\n", SectionDrums},
        {"[DRUMS\n\"1\"\n", SectionDrums},
        {"[Accompany]]\n\"q\"\n", SectionAccompany},
        {"[DRUMS] x\n\"1\"\n", -1},
        {"\"1\"\n[DRUMS\n", -1},        // a pattern before any header is ignored
        {"  [chords]  \n\"qq\"\n", SectionChords},
        {"[BASS\nnote = \"q\"\n", -1},  // only a line that starts with a quote is a pattern
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParsePatterns(c.text);
        for (int s = 0; s < MusicSections; ++s) EXPECT_EQ(PatternCount[s], s == c.section ? 1 : 0) << s;
    }
}

TEST(MusicPatterns, ASectionKeepsAtMost998PatternsAndAReloadStartsAfresh) {
    std::string text = "[BASS\n";
    for (int i = 1; i <= 5000; ++i) text += "\"" + std::to_string(i) + "\"\n";
    text += "[MELODY\n\"q\"\n";
    ParsePatterns(text);
    EXPECT_EQ(PatternCount[SectionBass], 998);
    EXPECT_EQ(Pattern(SectionBass, 998), "998");
    EXPECT_EQ(Pattern(SectionBass, 999), "");
    EXPECT_EQ(PatternCount[SectionMelody], 1);

    ParsePatterns("[DRUMS\n\"1\"\n");
    EXPECT_EQ(PatternCount[SectionBass], 0);
    EXPECT_EQ(Pattern(SectionBass, 1), "");
}

TEST(MusicPatterns, NoteKeysGiveTheKeyboardFactorsInEitherCase) {
    const std::pair<char, float> table[] = {
        {'z', 0.0f},     {'s', 0.5295f}, {'x', 0.561f},  {'d', 0.5945f}, {'c', 0.63f},   {'v', 0.6675f},
        {'g', 0.707f},   {'b', 0.749f},  {'h', 0.7935f}, {'n', 0.841f},  {'j', 0.891f},  {'m', 0.944f},
        {'q', 1.0f},     {'2', 1.059f},  {'w', 1.122f},  {'3', 1.189f},  {'e', 1.26f},   {'r', 1.335f},
        {'5', 1.414f},   {'t', 1.498f},  {'6', 1.587f},  {'y', 1.682f},  {'7', 1.782f},  {'u', 1.888f},
        {'i', 2.0f},     {'9', 2.118f},  {'o', 2.244f},  {'0', 2.378f},  {'p', 2.52f},   {'[', 2.67f},
        {'=', 2.828f},   {']', 2.996f},
    };
    for (const auto& [key, factor] : table) {
        SCOPED_TRACE(key);
        EXPECT_EQ(NoteFactor(key), factor);
        EXPECT_EQ(NoteFactor(std::string(1, key)), factor);
        EXPECT_EQ(NoteFactor(char(std::toupper(key))), factor);
    }
    for (char other : {' ', 'a', 'A', '1', '4', '8', 'f', 'k', 'l', '-', '"', '\0', char(0xE9)}) {
        EXPECT_EQ(NoteFactor(other), 0.0f) << int(other);
    }
    EXPECT_EQ(NoteFactor(std::string_view()), 0.0f);
    EXPECT_EQ(NoteFactor("qz"), 1.0f);  // only the first character counts
}

class MusicSamplesLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartHeadless());
        ResetMusic();
        dir = test::ScratchDir("music_samples");
        fs::create_directories(dir / "music");
        ASSERT_TRUE(plat::ChangeDir(dir.string()));
    }
    void TearDown() override {
        ResetMusic();
        plat::Stop();
        fs::remove_all(dir);
    }
    void Put(const std::string& name, const std::string& bytes = test::ToneWav(50)) {
        test::WriteBytes(dir / "music" / name, bytes);
    }
    fs::path dir;
};

TEST_F(MusicSamplesLoad, CountsAreTheHighestFileAndGapsAndBrokenFilesLeaveEmptySlots) {
    Put("d1-1.wav");
    Put("d1-2.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunk", 20));
    Put("d2-8.wav");
    Put("bass1.wav");
    Put("bass3.wav");
    Put("accompany2.wav");
    Put("lead9.wav");  // only 1..8 are instruments
    LoadMusicSamples();

    EXPECT_EQ(InstrumentCount[1], 3);
    EXPECT_EQ(InstrumentCount[2], 0);
    EXPECT_EQ(InstrumentCount[3], 2);
    for (int slot = 0; slot < MusicSampleSlots; ++slot) {
        const bool filled = slot == 1 || slot == 18 || slot == 21 || slot == 23 || slot == 42;
        EXPECT_EQ(MusicSamples[slot] != 0, filled) << "slot " << slot;
    }

    // A second call adds to the first: a kind with files gets the highest
    // one found now, a kind without keeps its count, and no slot is emptied.
    fs::remove(dir / "music" / "bass3.wav");
    fs::remove(dir / "music" / "accompany2.wav");
    Put("lead2.wav");
    LoadMusicSamples();
    EXPECT_EQ(InstrumentCount[1], 1);
    EXPECT_EQ(InstrumentCount[2], 2);
    EXPECT_EQ(InstrumentCount[3], 2);
    EXPECT_NE(MusicSamples[23], 0);
    EXPECT_NE(MusicSamples[32], 0);
    EXPECT_NE(MusicSamples[42], 0);
}

}  // namespace
}  // namespace wf
