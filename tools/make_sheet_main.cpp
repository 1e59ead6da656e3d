// Builds a sprite sheet PNG from its layered pixel-art source.
// Usage: make_sheet <source.txt> <sheet.png>

#include <cstdio>
#include <string>

#include "tools/canvas.h"
#include "tools/sprite_sheet.h"

int main(int argc, char** argv) {
    using namespace wf::tools;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source.txt> <sheet.png>\n", argv[0]);
        return 2;
    }
    SpriteSource source;
    std::string error;
    // Loads the source by path, and a loading error is printed after that path.
    if (!LoadSpriteSource(argv[1], source, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Painting returns no error, so only an empty encoding or a failed write can stop the run with
    // exit code 1.
    const std::vector<uint8_t> png = EncodePng(PaintSpriteSheet(source));
    if (png.empty() || !WriteFileBytes(argv[2], png)) {
        std::fprintf(stderr, "make_sheet: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
