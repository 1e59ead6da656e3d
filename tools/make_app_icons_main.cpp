// Builds the desktop's application icons from one picture.
// Usage: make_app_icons <source.png> <out-folder> <name> <size>...
// writes <out-folder>/<size>x<size>/apps/<name>.png for each size.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/app_icon.h"

int main(int argc, char** argv) {
    using namespace wf::tools;
    // At least one size must follow the source, the output folder and the name. Usage errors exit
    // with 2, while read and write failures exit with 1.
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <source.png> <out-folder> <name> <size>...\n", argv[0]);
        return 2;
    }
    Image source;
    std::string error;
    if (!LoadIconSource(argv[1], source, error)) {
        std::fprintf(stderr, "make_app_icons: %s\n", error.c_str());
        return 1;
    }
    // Each size is checked and written before the next one is read, so a bad size later on the
    // command line stops the run with earlier icons already written.
    for (int i = 4; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        // The whole argument must be a base-10 number. "48px" leaves end at 'p' and is refused,
        // and "0" fails the range check.
        if (*end != '\0' || size < 1 || size > 1024) {
            std::fprintf(stderr, "make_app_icons: \"%s\" is not an icon size from 1 to 1024\n", argv[i]);
            return 2;
        }
        const std::string side = std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[2]) / (side + "x" + side) / "apps";
        std::error_code ec;
        // Errors are stored in ec instead of thrown, and are reported only after encoding,
        // together with write failures.
        std::filesystem::create_directories(folder, ec);
        const std::string file = (folder / (std::string(argv[3]) + ".png")).string();
        const std::vector<uint8_t> png = EncodePng(SquareIcon(source, int(size)));
        if (ec || png.empty() || !WriteFileBytes(file, png)) {
            std::fprintf(stderr, "make_app_icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
