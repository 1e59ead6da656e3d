/*
 * Parses the line-based icon text into a palette and a list of cells, then paints those cells onto
 * a transparent sheet. The parser works as a small state machine: after a cell line it takes
 * exactly the next 16 lines as that cell's rows, checking every character against the palette as
 * it stands then, so a colour must be defined before any cell that uses it. Every error goes
 * through Fail with the line number and ends parsing at once. PaintIconSheet relies on those
 * checks and looks each non-clear character up with palette.at.
 */
#include "tools/icon_sheet.h"

#include <set>
#include <sstream>

#include "tools/source_text.h"

namespace wf::tools {

namespace {

// Reads the character and three channels; a missing or non-numeric channel fails the extraction,
// and the key must be exactly one character.
bool ParseColor(std::istringstream& words, int line, IconSource& out, std::string& error) {
    std::string key;
    int r = -1, g = -1, b = -1;
    if (!(words >> key >> r >> g >> b) || key.size() != 1) {
        return Fail(error, line, "expected 'color <char> <r> <g> <b>'");
    }
    const char c = key[0];
    if (c == kIconClear) return Fail(error, line, "'.' is the see-through pixel and has no colour");
    // A colour may be defined once; a second line for the same character is refused rather than
    // overriding the first.
    if (out.palette.count(c)) return Fail(error, line, std::string("colour '") + c + "' defined twice");
    for (int v : {r, g, b}) {
        if (v < 0 || v > 255) return Fail(error, line, "colour channels run from 0 to 255");
    }
    if (r == 0 && g == 0 && b == 0) {
        return Fail(error, line, "pure black is the mask colour; use a dark grey");
    }
    out.palette[c] = IconColor{uint8_t(r), uint8_t(g), uint8_t(b)};
    return true;
}

}  // namespace

bool ParseIconSource(const std::string& text, IconSource& out, std::string& error) {
    // Cleared first, so on failure `out` holds only what was read before the bad line.
    out = IconSource{};
    // Frame numbers already described, to refuse a frame given twice.
    std::set<int> seen;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Points at the last element of out.cells and is re-taken right after each push_back, since a
    // push can move the elements.
    IconCell* cell = nullptr;  // the cell whose rows are being read
    int rowsRead = 0;
    int cellLine = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Trimmed, so indentation and trailing spaces do not count toward the 16 characters.
        const std::string line = Trimmed(raw);
        // Row mode: the 16 lines after a cell line are taken as rows, whatever they hold.
        if (cell && rowsRead < kIconCell) {
            // Inside a cell every line is a row: a blank or comment line there is a mistake.
            if (static_cast<int>(line.size()) != kIconCell) {
                return Fail(error, lineNo, "cell " + std::to_string(cell->frame) + " row " +
                                               std::to_string(rowsRead + 1) + " has " +
                                               std::to_string(line.size()) + " characters, not 16");
            }
            for (char c : line) {
                if (c != kIconClear && !out.palette.count(c)) {
                    return Fail(error, lineNo, std::string("colour '") + c + "' is not in the palette");
                }
            }
            cell->rows[rowsRead++] = line;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "color") {
            if (!ParseColor(words, lineNo, out, error)) return false;
        } else if (keyword == "cell") {
            int frame = -1;
            if (!(words >> frame)) return Fail(error, lineNo, "expected 'cell <frame> <name>'");
            // Frames run 0..63, the 64 cells of the sheet.
            if (frame < 0 || frame >= kIconCount) {
                return Fail(error, lineNo, "frame " + std::to_string(frame) + " is outside 0..63");
            }
            if (!seen.insert(frame).second) {
                return Fail(error, lineNo, "cell " + std::to_string(frame) + " described twice");
            }
            std::string name;
            // The rest of the line, spaces included, is the name; it may be empty.
            std::getline(words, name);
            out.cells.push_back(IconCell{frame, Trimmed(name), {}});
            cell = &out.cells.back();
            rowsRead = 0;
            cellLine = lineNo;
        } else {
            return Fail(error, lineNo, "unknown keyword '" + keyword + "'");
        }
    }
    // A file ending inside a cell is reported at that cell's own line, with how many rows it had.
    if (cell && rowsRead < kIconCell) {
        return Fail(error, cellLine, "cell " + std::to_string(cell->frame) + " has only " +
                                         std::to_string(rowsRead) + " of 16 rows");
    }
    return true;
}

Image PaintIconSheet(const IconSource& source) {
    Image sheet = MakeImage(kIconSheetSize, kIconSheetSize);
    for (const IconCell& cell : source.cells) {
        // Frame 9 is column 1, row 1, so its corner is (16, 16).
        const int left = IconCellX(cell.frame);
        const int top = IconCellY(cell.frame);
        for (int y = 0; y < kIconCell; ++y) {
            for (int x = 0; x < kIconCell; ++x) {
                const char c = cell.rows[y][x];
                if (c == kIconClear) continue;
                // For a source from ParseIconSource every non-clear character was checked against
                // the palette when its row was read.
                const IconColor& color = source.palette.at(c);
                uint8_t* p = PixelAt(sheet, left + x, top + y);
                p[0] = color.r;
                p[1] = color.g;
                p[2] = color.b;
                // Painted pixels are fully opaque; cells not listed and '.' pixels keep the blank
                // sheet's value.
                p[3] = 255;
            }
        }
    }
    return sheet;
}

}  // namespace wf::tools
