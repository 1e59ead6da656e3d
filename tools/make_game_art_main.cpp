// Builds the factory game's composed pictures: tntlogo.png, box.png, logo.png,
// badges.png and icon.png, from the common fonts and the sprite sources.
// Usage: make_game_art <Common folder> <assets/262 folder> <output folder>

#include <cstdio>
#include <string>

#include "tools/canvas.h"
#include "tools/game_art.h"
#include "tools/sprite_sheet.h"

namespace {

// Encodes and writes one picture, printing its own message so main only needs the result; an empty
// encoding counts as a failure.
bool Save(const wf::tools::Image& image, const std::string& path) {
    const std::vector<uint8_t> png = wf::tools::EncodePng(image);
    if (png.empty() || !wf::tools::WriteFileBytes(path, png)) {
        std::fprintf(stderr, "make_game_art: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace wf::tools;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <Common folder> <sources folder> <output folder>\n", argv[0]);
        return 2;
    }
    const std::string sources = argv[2], outDir = argv[3];
    GameSheets sheets;
    // Both sprite sources are painted into the GameSheets fields through pointers, so the drawers
    // below see the painted sheets; a source that fails to load stops the run before anything is
    // drawn.
    for (auto [name, image] : {std::pair{"gfx.txt", &sheets.game}, std::pair{"quillan.txt", &sheets.hero}}) {
        SpriteSource source;
        std::string error;
        if (!LoadSpriteSource(sources + "/" + name, source, error)) {
            std::fprintf(stderr, "%s/%s: %s\n", sources.c_str(), name, error.c_str());
            return 1;
        }
        *image = PaintSpriteSheet(source);
    }
    const LogoFonts fonts = LogoFontsIn(argv[1]);
    Image tnt, title, icon;
    std::string error;
    // The three drawers that take fonts all run before anything is written, and short-circuiting
    // leaves the first failure's message in error.
    if (!DrawTntLogo(fonts, sheets, tnt, error) || !DrawTitle(fonts, sheets, title, error) ||
        !DrawGameIcon(fonts, sheets, icon, error)) {
        std::fprintf(stderr, "make_game_art: %s\n", error.c_str());
        return 1;
    }
    // Files are written in this order, and the chain stops at the first failed write with earlier
    // files kept. The value box and the badges are drawn inline because they return no error.
    const bool saved = Save(tnt, outDir + "/tntlogo.png") && Save(DrawValueBox(), outDir + "/box.png") &&
                       Save(title, outDir + "/logo.png") && Save(DrawBadges(sheets), outDir + "/badges.png") &&
                       Save(icon, outDir + "/icon.png");
    return saved ? 0 : 1;
}
