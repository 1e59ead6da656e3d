// Builds the title music's samples and pattern file into the game folder.
// Usage: make_music <music folder> <title.ini source>

#include <cstdio>
#include <string>

#include "tools/canvas.h"
#include "tools/music_samples.h"

int main(int argc, char** argv) {
    using namespace wf::tools;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <music folder> <title.ini source>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Each synthesised sample is written as a mono 16-bit WAV under its own name, at the rate
    // stored with it; the first failed write ends the run.
    for (const MusicSampleFile& file : SynthesiseMusicSamples()) {
        if (!WriteFileBytes(folder + "/" + file.name, EncodeWavMono16(file.samples, file.rate))) {
            std::fprintf(stderr, "make_music: cannot write %s/%s\n", folder.c_str(), file.name.c_str());
            return 1;
        }
    }
    std::vector<uint8_t> patterns;
    // The pattern file is copied byte for byte after the samples and saved as title.ini whatever
    // its source is called; a failed read and a failed write give the same message.
    if (!ReadFileBytes(argv[2], patterns) || !WriteFileBytes(folder + "/title.ini", patterns)) {
        std::fprintf(stderr, "make_music: cannot copy %s to %s\n", argv[2], folder.c_str());
        return 1;
    }
    return 0;
}
