// Pattern files sit in the game folder as plain text anyone can edit. The
// reader promises at most 998 patterns a section, known stretch modes and
// patterns without quotes; the sequencer built on any such file keeps its
// grid to drum numbers and note factors, whatever the lines hold.
#include <cstdint>
#include <string_view>

#include "audio/music.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wf;
    ResetMusic();
    ParsePatterns(std::string_view(reinterpret_cast<const char*>(data), size));
    size_t stored = 0;
    for (int s = 0; s < MusicSections; ++s) {
        FUZZ_CHECK(PatternCount[s] >= 0 && PatternCount[s] <= PatternsPerSection);
        const int m = StretchMode[s];
        FUZZ_CHECK(m == -1 || m == 0 || m == 1 || m == 2 || m == -2);
        FUZZ_CHECK(PatternTable[s * 1000].empty());
        for (int k = 1; k < 1000; ++k) {
            const std::string& p = PatternTable[s * 1000 + k];
            FUZZ_CHECK(k <= PatternCount[s] || p.empty());
            FUZZ_CHECK(p.find('"') == std::string::npos);
            stored += p.size();
        }
    }
    FUZZ_CHECK(stored <= size);

    // A few progressions on whatever was read, with instruments to pick.
    InstrumentCount[1] = InstrumentCount[2] = InstrumentCount[3] = 2;
    Music.MusicSeed = int32_t(size);
    for (int bar = 0; bar < 6; ++bar) {
        NextBar();
        for (int s = 0; s < StepsPerBar; ++s) {
            for (int t = 0; t < 2; ++t) FUZZ_CHECK(Music.StepGrid[t][s] >= 0 && Music.StepGrid[t][s] <= 9);
            for (int t = 2; t < MusicTracks; ++t) FUZZ_CHECK(Music.StepGrid[t][s] >= 0 && Music.StepGrid[t][s] < 3);
        }
        FUZZ_CHECK(Music.BarInProgression >= 1);
        for (int i = 0; i < 3; ++i) FUZZ_CHECK(Music.InstrumentChoice[i] >= 1 && Music.InstrumentChoice[i] <= 2);
    }
    ResetMusic();
    return 0;
}
