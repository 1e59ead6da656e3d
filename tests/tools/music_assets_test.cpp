// The title music as built into Files/262/music: the generator gives the
// same bytes again, every instrument is pitched on C as the "q" key expects,
// the samples stay small, and the pattern file cannot leave C major whatever
// the seed picks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "audio/music.h"
#include "tools/music_samples.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

const fs::path kMusic = fs::path(WF_DIST_DIR) / "Files" / "262" / "music";

std::string ReadAll(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a missing file fails the
    // comparisons below instead of throwing.
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The strongest period between minHz and maxHz by autocorrelation, as a frequency.
double Fundamental(const std::vector<int16_t>& s, int rate, double minHz, double maxHz) {
    // Skips the first 20 ms, where the attack is, and scores 200 ms after it. s must therefore
    // hold at least 0.22 s plus the longest lag.
    const size_t from = size_t(0.02 * rate), length = size_t(0.2 * rate);
    double bestScore = -1, bestLag = 0;
    // Lags run from rate/maxHz to rate/minHz. At 44100 Hz, looking for C4 within a factor of 1.4,
    // that is about 120 to 235 samples. The strict > keeps the shortest lag on a tie.
    for (int lag = int(rate / maxHz); lag <= int(rate / minHz); ++lag) {
        double score = 0;
        for (size_t i = from; i < from + length; ++i) score += double(s[i]) * s[i + size_t(lag)];
        if (score > bestScore) bestScore = score, bestLag = lag;
    }
    // The lag is a whole number of samples, so the answer is coarse. At 44100 Hz, C4 falls at lag
    // 169, read as about 260.9 Hz, 0.3% low and inside the test's 1.2%.
    return double(rate) / bestLag;
}

TEST(MusicAssets, TheBuildHoldsWhatTheGeneratorMakesAgain) {
    const std::vector<tools::MusicSampleFile> files = tools::SynthesiseMusicSamples();
    std::set<std::string> names;
    size_t total = 0;
    for (const tools::MusicSampleFile& f : files) {
        SCOPED_TRACE(f.name);
        names.insert(f.name);
        const std::vector<uint8_t> bytes = tools::EncodeWavMono16(f.samples, f.rate);
        // The bytes are compared as strings, so any differing byte or length fails for that file.
        EXPECT_TRUE(ReadAll(kMusic / f.name) == std::string(bytes.begin(), bytes.end()));
        EXPECT_LE(f.samples.size(), size_t(f.rate));  // at most a second each
        total += bytes.size();
    }
    for (int n = 1; n <= 8; ++n) {
        EXPECT_TRUE(names.count("d1-" + std::to_string(n) + ".wav"));
        EXPECT_TRUE(names.count("d2-" + std::to_string(n) + ".wav"));
    }
    for (const char* kind : {"bass", "lead", "accompany"}) {
        for (int n = 1; n <= 3; ++n) EXPECT_TRUE(names.count(kind + std::to_string(n) + ".wav")) << kind << n;
    }
    // All sample files together, headers included, must stay under 1 MiB.
    EXPECT_LT(total, size_t(1) << 20);
    EXPECT_EQ(ReadAll(kMusic / "title.ini"), ReadAll(fs::path(WF_SOURCE_DIR) / "assets/262/music/title.ini"));
}

TEST(MusicAssets, EveryInstrumentSoundsCAtItsRecordedPitch) {
    // C2 and C4 in Hz: bass is checked two octaves below the other instruments.
    const double c2 = 65.406, c4 = 261.626;
    for (const tools::MusicSampleFile& f : tools::SynthesiseMusicSamples()) {
        // Any name beginning with "d" counts as a drum and is skipped.
        if (f.name.rfind("d", 0) == 0) continue;  // drums are unpitched
        SCOPED_TRACE(f.name);
        const double want = f.name.rfind("bass", 0) == 0 ? c2 : c4;
        // The window is a factor of 1.4 either side, narrower than an octave, so a sample sounding
        // an octave off cannot be matched at the right pitch.
        const double got = Fundamental(f.samples, f.rate, want / 1.4, want * 1.4);
        // 1.2% is about a fifth of a semitone, since a semitone is about 5.9%.
        EXPECT_NEAR(got / want, 1.0, 0.012) << got << " Hz";
    }
}

// Turns a key's frequency ratio into whole semitones: a ratio of 1.5 gives 12 * 0.585 = 7.02,
// which rounds to 7. A rest's factor of 0 must be ruled out first, as the callers do.
int Semitones(char key) { return int(std::lround(12.0 * std::log2(double(NoteFactor(key))))); }

TEST(MusicAssets, TitlePatternsStayInCMajorWithAnyChoice) {
    // Fills the shared PatternCount and PatternTable, which the checks below then read.
    ParsePatterns(ReadAll(kMusic / "title.ini"));
    for (int s = 0; s < MusicSections; ++s) EXPECT_GE(PatternCount[s], 4) << s;

    const std::set<int> major = {0, 2, 4, 5, 7, 9, 11};
    std::set<int> roots;
    for (int k = 1; k <= PatternCount[SectionChords]; ++k) {
        // Patterns are found at section * 1000 + k, with k counted from 1.
        const std::string& line = PatternTable[SectionChords * 1000 + k];
        EXPECT_EQ(line.size() % 4, 0u) << line;  // whole bars of the sequencer
        for (char c : line) {
            // This check comes before Semitones so that a rest never reaches log2.
            ASSERT_NE(NoteFactor(c), 0.0f) << "a rest chord in " << line;
            roots.insert(Semitones(c));
        }
    }
    for (int section : {SectionBass, SectionMelody, SectionAccompany}) {
        for (int k = 1; k <= PatternCount[section]; ++k) {
            const std::string& line = PatternTable[section * 1000 + k];
            for (char c : line) {
                if (c == ' ') continue;
                ASSERT_NE(NoteFactor(c), 0.0f) << "'" << c << "' in " << line;
                for (int root : roots) {
                    // Any chord root can meet any line, so every note is checked over every root,
                    // folded into 0 to 11. Note 4 over root 7 gives 11 and passes; over root 9 it
                    // would give 1 and fail.
                    const int pitch = ((Semitones(c) + root) % 12 + 12) % 12;
                    EXPECT_TRUE(major.count(pitch)) << "'" << c << "' in " << line << " over root " << root;
                }
            }
        }
    }
    for (int k = 1; k <= PatternCount[SectionDrums]; ++k) {
        const std::string& line = PatternTable[SectionDrums * 1000 + k];
        // The length must divide 64, for example 16 steps repeated four times.
        EXPECT_EQ(64 % line.size(), 0u) << line;  // a groove fits the bar it restarts with
        for (char c : line) EXPECT_TRUE(c == ' ' || (c >= '1' && c <= '8')) << line;
    }
    // Runs the parser again on an empty text, since PatternCount and PatternTable are shared by
    // whatever runs after this test.
    ParsePatterns({});
}

}  // namespace
}  // namespace wf
