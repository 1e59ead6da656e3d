// Builds the start-up jingle open.ogg.
// Usage: make_jingle <open.ogg>

#include <cstdio>

#include "tools/canvas.h"
#include "tools/jingle.h"

int main(int argc, char** argv) {
    using namespace wf::tools;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <open.ogg>\n", argv[0]);
        return 2;
    }
    // The jingle takes no input. An empty buffer is how this code detects that encoding failed,
    // before any file is touched.
    const std::vector<uint8_t> ogg = MakeJingleOgg();
    if (ogg.empty()) {
        std::fprintf(stderr, "make_jingle: the Vorbis encoder refused the settings\n");
        return 1;
    }
    if (!WriteFileBytes(argv[1], ogg)) {
        std::fprintf(stderr, "make_jingle: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
