// Builds the two logos, lettered with the common fonts already copied there.
// Usage: make_logos <Common folder> <logo.png> <Brassline.png>

#include <cstdio>
#include <string>

#include "tools/canvas.h"
#include "tools/logos.h"

int main(int argc, char** argv) {
    using namespace wf::tools;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <Common folder> <logo.png> <Brassline.png>\n", argv[0]);
        return 2;
    }
    const LogoFonts fonts = LogoFontsIn(argv[1]);
    std::string error;
    Image engine, site;
    // Both logos are drawn before either is written, so a font problem leaves neither file
    // written; short-circuiting keeps the first error.
    if (!DrawEngineLogo(fonts, engine, error) || !DrawSiteLogo(fonts, site, error)) {
        std::fprintf(stderr, "make_logos: %s\n", error.c_str());
        return 1;
    }
    // Pairs each image with its output path; the paths are argv's char pointers, so path goes
    // straight to fprintf.
    for (const auto& [image, path] : {std::pair{&engine, argv[2]}, std::pair{&site, argv[3]}}) {
        const std::vector<uint8_t> png = EncodePng(*image);
        if (png.empty() || !WriteFileBytes(path, png)) {
            std::fprintf(stderr, "make_logos: cannot write %s\n", path);
            return 1;
        }
    }
    return 0;
}
