// The framework's icon sheet: 64 cells of 16x16 pixels, 8 to a row, drawn as
// ASCII art in assets/common/icons.txt. This file owns that text format, its
// checks, and the painting of the 128x128 sheet.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/canvas.h"

namespace wf::tools {

constexpr int kIconCell = 16;
constexpr int kIconColumns = 8;
constexpr int kIconCount = 64;
constexpr int kIconSheetSize = kIconCell * kIconColumns;  // 128 square
constexpr char kIconClear = '.';  // the see-through pixel

struct IconColor {
    uint8_t r = 0, g = 0, b = 0;
};

struct IconCell {
    int frame = 0;
    std::string name;
    std::array<std::string, kIconCell> rows;
};

struct IconSource {
    std::map<char, IconColor> palette;
    std::vector<IconCell> cells;
};

// Text format, line by line ('#' starts a comment line, blank lines are skipped):
//   color <char> <r> <g> <b>   one palette entry; pure black is refused, it is the mask colour
//   cell <frame> <name...>     followed by 16 rows of 16 characters, each '.' or a palette char
// Returns false with "line N: why" in `error` on the first problem.
bool ParseIconSource(const std::string& text, IconSource& out, std::string& error);

// Cell n sits at column n % 8, row n / 8. Cells not described stay transparent.
Image PaintIconSheet(const IconSource& source);

// The top-left corner of frame n on the sheet.
inline int IconCellX(int frame) { return (frame % kIconColumns) * kIconCell; }
inline int IconCellY(int frame) { return (frame / kIconColumns) * kIconCell; }

}  // namespace wf::tools
