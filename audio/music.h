// Background music assembled while the program runs: the instrument samples
// (music/d1-n.wav .. accompanyN.wav), the pattern tables read from a
// music/NAME.ini file, and the sequencer that turns them into five tracks on
// ChannelTable slots 0..4, stepped once per frame from EndFrame.
// All of it is process-wide and lives for the run. ResetMusic() returns the
// samples' slots, the tables and the sequencer to their start-up state
// (without touching the platform); tests call it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace wf {

// ------------------------------------------------------------- samples

constexpr int MusicSampleSlots = 50;
constexpr int MusicInstrumentsMax = 8;
// Slot bases: drum set 1 n -> n, drum set 2 n -> n + 10, bass n -> n + 20,
// lead n -> n + 30, accompaniment n -> n + 40.
constexpr int DrumSet2Base = 10, BassBase = 20, LeadBase = 30, AccompanyBase = 40;

extern plat::SoundId MusicSamples[MusicSampleSlots];
// Entries 1 (bass), 2 (lead), 3 (accompaniment): the highest n whose file
// exists, 0 when none does. Entries 0 and 4 are not used.
extern int InstrumentCount[5];

// Loads music/d1-1.wav .. music/accompany8.wav from the game folder. It adds
// to what an earlier call loaded; a slot loaded again lets its old sound go.
void LoadMusicSamples();

// ------------------------------------------------------------- patterns

constexpr int MusicSections = 5;  // drums, chords, bass, melody, accompaniment
constexpr int SectionDrums = 0, SectionChords = 1, SectionBass = 2, SectionMelody = 3, SectionAccompany = 4;
constexpr int PatternsPerSection = 998;
// A pattern file is a page of short text lines; anything bigger is not one.
constexpr size_t PatternFileLimit = size_t(4) << 20;

// Pattern k (1..998) of section s sits at s * 1000 + k; index 0 of a section stays empty.
extern std::string PatternTable[MusicSections * 1000];
extern int PatternCount[MusicSections];
// -1 no STRETCH line, 0 FALSE, 1 RANDOM, 2 RANDOM+, -2 DOUBLE.
extern int StretchMode[MusicSections];

// Empties the pattern tables and reads `text` (a whole pattern file) into them.
void ParsePatterns(std::string_view text);
// Empties the tables, then reads "music/" + name + ".ini" if it exists.
// False when there is no such file or it cannot be read (the latter is logged).
bool LoadPatterns(const std::string& name);

// Playback-rate factor of a note key ("q" = 1.0, "i" = 2.0); 0 for a rest or
// anything outside the keyboard. Only the first character counts; case does not.
float NoteFactor(std::string_view key);
float NoteFactor(char key);

// ------------------------------------------------------------ sequencer

constexpr int StepsPerBar = 64;
constexpr int MusicTracks = 5;
constexpr int MusicTrackEntries = 20;  // the mute tables keep 20 entries; tracks 0..4 play

// A picked pattern is a view into PatternTable played `stretch` times slower:
// each character is followed by stretch - 1 rests, without building the
// longer text (a 1 MB line stretched four times costs nothing extra).
struct PickedPattern {
    std::string_view text;
    int stretch = 1;

    size_t Length() const { return text.size() * size_t(stretch); }
    // Character i of the stretched line; i < Length().
    char At(size_t i) const { return i % size_t(stretch) == 0 ? text[i / size_t(stretch)] : ' '; }
};

struct MusicState {
    int MusicPlaying = 0;
    int32_t MusicSeed = 0;
    uint32_t StepPeriod = 0;
    uint32_t NextStepTime = 0;
    int StepInBar = -1;
    int BarInProgression = -1;
    int BarsPlayed = -1;
    std::string_view ChordLine;          // a pattern of section 1, or empty
    PickedPattern Track[MusicTracks];    // drum 1, drum 2, bass, melody, accompaniment
    int InstrumentChoice[3] = {0, 0, 0};  // bass, lead, accompaniment (0: none to choose from)
    float StepGrid[MusicTracks][StepsPerBar] = {};
    int MuteNow[MusicTrackEntries] = {};
    int MuteNext[MusicTrackEntries] = {};
    int EntryLead[MusicTrackEntries] = {};
    float StereoSpread = 0.3f;
};

extern MusicState Music;

// Reads music/NAME.ini and plays it from a fresh state. seed -1 takes the
// clock; one step lasts period / 2 ms; the first step sounds 250 ms from now.
// Nothing changes when the file is missing.
void StartMusic(const std::string& name, int seed, int period);
// Stops the tracks' channels and empties ChannelTable slots 0..19.
void StopMusic();
void SetMusicSpread(float x);
// At most one step per call; EndFrame calls it once per frame on every screen.
void UpdateMusic();

// The sequencer's own steps, open for tests.
void NextBar();
std::string_view PickChords(int salt);
PickedPattern PickPattern(int section, int salt);
// Phase of the current step: 2 in the progression's last 8 steps, 1 in the
// rest of its last 16, else 0.
int MusicPhase();

// The music's own generator, kept apart from the program's so that music
// choices and game randomness never disturb each other.
void MusicSeedRandom(uint32_t seed);
int MusicRand(int lo, int hi);  // lo..hi inclusive; lo, without a draw, when hi < lo

void ResetMusic();

}  // namespace wf
