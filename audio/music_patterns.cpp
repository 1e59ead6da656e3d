// The music's sample slots and pattern tables: which files fill which slot,
// how a pattern file's lines become sections, stretch modes and patterns,
// and the note keys' playback-rate factors.
#include <algorithm>

#include "audio/music.h"
#include "core/log.h"
#include "core/text.h"

namespace wf {

plat::SoundId MusicSamples[MusicSampleSlots];
int InstrumentCount[5];
std::string PatternTable[MusicSections * 1000];
int PatternCount[MusicSections];
int StretchMode[MusicSections] = {-1, -1, -1, -1, -1};

namespace {

// A slot loaded again lets its old sound go, as the effects do on a display reload.
void LoadInto(int slot, const std::string& path) {
    if (MusicSamples[slot] != 0) plat::FreeSound(MusicSamples[slot]);
    MusicSamples[slot] = plat::LoadSound(path, 0);
}


bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

int HeaderSection(std::string_view line) {
    static constexpr std::string_view kHeaders[MusicSections] = {"[DRUMS", "[CHORDS", "[BASS", "[MELODY",
                                                                 "[ACCOMPANY"};
    // Long lines cannot be headers; this keeps the comparison copy small.
    if (line.size() > 64) {
        // Only "]" is dropped, so a header needs at most 10 other characters.
        const size_t kept = size_t(std::count_if(line.begin(), line.end(), [](char c) { return c != ']'; }));
        if (kept > 10) return -1;
    }
    std::string name;
    for (char c : line) {
        if (c != ']') name += c;
    }
    name = UpperText(name);
    for (int s = 0; s < MusicSections; ++s) {
        if (name == kHeaders[s]) return s;
    }
    return -1;
}

// The later test wins: "RANDOM+" cannot end in "RANDOM", so the order only
// matters for lines no mode ends with.
void ApplyStretch(std::string_view line, int section) {
    const std::string upper = UpperText(std::string(line.size() > 16 ? line.substr(line.size() - 16) : line));
    if (EndsWith(upper, "FALSE")) StretchMode[section] = 0;
    if (EndsWith(upper, "RANDOM")) StretchMode[section] = 1;
    if (EndsWith(upper, "RANDOM+")) StretchMode[section] = 2;
    if (EndsWith(upper, "DOUBLE")) StretchMode[section] = -2;
}

// The sequencer's picks are views into the table, so they go first.
void ResetPatternTables() {
    Music.ChordLine = {};
    for (PickedPattern& p : Music.Track) p.text = {};
    for (std::string& p : PatternTable) {
        p.clear();
        p.shrink_to_fit();
    }
    for (int s = 0; s < MusicSections; ++s) {
        PatternCount[s] = 0;
        StretchMode[s] = -1;
    }
}

}  // namespace

void LoadMusicSamples() {
    for (int n = 1; n <= MusicInstrumentsMax; ++n) {
        const std::string digits = std::to_string(n);
        LoadInto(n, "music/d1-" + digits + ".wav");
        LoadInto(n + DrumSet2Base, "music/d2-" + digits + ".wav");
        const struct {
            const char* stem;
            int base;
            int entry;
        } instruments[] = {{"bass", BassBase, 1}, {"lead", LeadBase, 2}, {"accompany", AccompanyBase, 3}};
        for (const auto& kind : instruments) {
            const std::string path = std::string("music/") + kind.stem + digits + ".wav";
            if (!plat::Exists(path)) continue;
            LoadInto(n + kind.base, path);
            InstrumentCount[kind.entry] = n;
        }
    }
}

void ParsePatterns(std::string_view text) {
    ResetPatternTables();
    int section = -1;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::string_view line = TrimView(raw);
        if (line.empty()) continue;

        if (line.front() == '[') {
            const int header = HeaderSection(line);
            if (header >= 0) section = header;
        }
        if (section < 0) continue;
        if (line.size() >= 7) {
            if (UpperText(std::string(line.substr(0, 7))) == "STRETCH") ApplyStretch(line, section);
        }
        if (line.front() == '"' && PatternCount[section] < PatternsPerSection) {
            std::string& pattern = PatternTable[section * 1000 + PatternCount[section] + 1];
            pattern.reserve(line.size());
            for (char c : line) {
                if (c != '"') pattern += c;
            }
            ++PatternCount[section];
        }
    }
}

bool LoadPatterns(const std::string& name) {
    ResetPatternTables();
    const std::string path = "music/" + name + ".ini";
    if (!plat::Exists(path)) return false;
    std::string bytes, why;
    if (!plat::ReadFile(path, bytes, PatternFileLimit, &why)) {
        WriteLog("\tMusic not loaded: " + path + " (" + why + ")");
        return false;
    }
    ParsePatterns(bytes);
    return true;
}

float NoteFactor(char key) {
    switch (std::tolower(static_cast<unsigned char>(key))) {
        case 's': return 0.5295f;
        case 'x': return 0.561f;
        case 'd': return 0.5945f;
        case 'c': return 0.63f;
        case 'v': return 0.6675f;
        case 'g': return 0.707f;
        case 'b': return 0.749f;
        case 'h': return 0.7935f;
        case 'n': return 0.841f;
        case 'j': return 0.891f;
        case 'm': return 0.944f;
        case 'q': return 1.0f;
        case '2': return 1.059f;
        case 'w': return 1.122f;
        case '3': return 1.189f;
        case 'e': return 1.26f;
        case 'r': return 1.335f;
        case '5': return 1.414f;
        case 't': return 1.498f;
        case '6': return 1.587f;
        case 'y': return 1.682f;
        case '7': return 1.782f;
        case 'u': return 1.888f;
        case 'i': return 2.0f;
        case '9': return 2.118f;
        case 'o': return 2.244f;
        case '0': return 2.378f;
        case 'p': return 2.52f;
        case '[': return 2.67f;
        case '=': return 2.828f;
        case ']': return 2.996f;
        default: return 0.0f;  // "z" (a rest, not half speed) and everything else
    }
}

float NoteFactor(std::string_view key) { return key.empty() ? 0.0f : NoteFactor(key.front()); }

}  // namespace wf
