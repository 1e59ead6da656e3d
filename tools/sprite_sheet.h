// Layered pixel art for the game's sprite sheets: hand-drawn parts in text,
// and frames built by stacking parts with small changes (placed, mirrored,
// rolled along a belt, recoloured). This file owns that text format and the
// painting of a sheet; assets/262/*.txt are written in it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/canvas.h"

namespace wf::tools {

constexpr char kSpriteClear = '.';  // the see-through pixel

// Anything bigger is a typing mistake, not a sheet the game could load.
constexpr int kMaxSpriteCell = 256;
constexpr int kMaxSpriteColumns = 64;
constexpr int kMaxSpriteFrames = 1024;
constexpr size_t kMaxSpriteSourceBytes = size_t(4) << 20;

struct SpriteColor {
    uint8_t r = 0, g = 0, b = 0;
};

struct SpritePart {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::string> rows;
};

// One part as it is laid into a frame.
struct SpriteLayer {
    std::string part;
    int x = 0, y = 0;        // top-left corner inside the cell
    bool flip = false;       // mirrored left to right
    int roll = 0;            // columns shifted right with wrap-around, before mirroring
    std::map<char, char> recolor;
};

struct SpriteFrame {
    int index = 0;
    std::vector<SpriteLayer> layers;  // painted in order, later ones on top
};

struct SpriteSource {
    int cellWidth = 0, cellHeight = 0, columns = 0, frames = 0;
    std::map<char, SpriteColor> palette;
    std::map<std::string, SpritePart> parts;
    std::vector<SpriteFrame> frameList;
};

// Text format, line by line ('#' starts a comment line, blank lines are skipped):
//   sheet <cell width> <cell height> <columns> <frames>      first, once
//   color <char> <r> <g> <b> [note]     pure black is refused: it is the mask colour
//   part <name> <width> <height>        followed by <height> rows of <width> characters
//   frame <n> <layer> [<layer> ...]     a layer is  name[@x,y][:flip][:roll=N][:map=ab,cd]
// Every layer must lie inside the cell and name a part defined somewhere in
// the file. Returns false with "line N: why" in `error` on the first problem.
bool ParseSpriteSource(const std::string& text, SpriteSource& out, std::string& error);

// The sheet is columns wide and as many rows as the frames need; frame n sits
// at column n % columns, row n / columns. Frames not described stay clear.
Image PaintSpriteSheet(const SpriteSource& source);

// Reads a source file of at most kMaxSpriteSourceBytes and parses it.
bool LoadSpriteSource(const std::string& path, SpriteSource& out, std::string& error);

}  // namespace wf::tools
