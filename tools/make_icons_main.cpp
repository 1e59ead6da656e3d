// Builds icons.png from the ASCII-art cells of assets/common/icons.txt.
// Usage: make_icons <icons.txt> <icons.png>

#include <cstdio>
#include <string>

#include "tools/canvas.h"
#include "tools/icon_sheet.h"

int main(int argc, char** argv) {
    using namespace wf::tools;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <icons.txt> <icons.png>\n", argv[0]);
        return 2;
    }
    // The whole text file is read into memory and passed to the parser as one string.
    std::vector<uint8_t> text;
    if (!ReadFileBytes(argv[1], text)) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    IconSource source;
    std::string error;
    // Parse errors are printed after the input path so the message points at the file.
    if (!ParseIconSource(std::string(text.begin(), text.end()), source, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // An empty PNG buffer counts as an encoding failure and is reported the same way as a failed
    // write.
    const std::vector<uint8_t> png = EncodePng(PaintIconSheet(source));
    if (png.empty() || !WriteFileBytes(argv[2], png)) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
