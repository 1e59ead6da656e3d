// Copies the common fonts named in assets/common/fonts.txt into Files/Common
// and writes FONTS-LICENSES.txt beside them.
// Usage: make_fonts <fonts.txt> <output folder>

#include <cstdio>
#include <string>

#include "tools/canvas.h"
#include "tools/font_list.h"

int main(int argc, char** argv) {
    using namespace wf::tools;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <fonts.txt> <output folder>\n", argv[0]);
        return 2;
    }
    std::vector<uint8_t> text;
    if (!ReadFileBytes(argv[1], text)) {
        std::fprintf(stderr, "make_fonts: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<FontSource> fonts;
    std::string error;
    if (!ParseFontList(std::string(text.begin(), text.end()), fonts, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!InstallFonts(fonts, argv[2], error)) {
        std::fprintf(stderr, "make_fonts: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
