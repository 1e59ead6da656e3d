/*
 * Turns the sprite text format into a SpriteSource and paints it into an image. ParseSpriteSource
 * reads line by line and keeps a pointer to the part whose rows are still owed. It takes the lines
 * after a 'part' header as rows before any keyword handling. Frames may name parts defined later,
 * so their layers are resolved and bounds-checked only after the last line. PaintSpriteSheet
 * expects a source that passed the parser, since it looks parts and colours up with at().
 * LoadSpriteSource reads a file and hands its text to the parser.
 */
#include "tools/sprite_sheet.h"

#include <set>
#include <sstream>

#include "tools/source_text.h"

namespace wf::tools {

namespace {

// Whole decimal number, optionally signed; nothing else on the token.
bool ToInt(const std::string& text, int& value) {
    // Six characters at most keeps v below 1,000,000, so it cannot overflow an int, and a lone
    // sign is refused. "-12" gives -12, while "12a" fails and leaves value untouched.
    if (text.empty() || text.size() > 6) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    int v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, by)) pieces.push_back(piece);
    // getline drops a trailing empty piece, so one is added back. "a," gives {"a", ""}, "" gives
    // no pieces, and ",," gives {"", "", ""}.
    if (!text.empty() && text.back() == by) pieces.push_back("");
    return pieces;
}

// name[@x,y][:flip][:roll=N][:map=ab,cd]
bool ParseLayer(const std::string& token, SpriteLayer& layer, std::string& why) {
    // Example: "wheel@3,4:flip:roll=2:map=ab" places part wheel at 3,4, mirrored and rolled by 2,
    // with colour a drawn as b. Only the first piece may carry @x,y, and ":flip" alone leaves an
    // empty name.
    const std::vector<std::string> pieces = Split(token, ':');
    std::string head = pieces.empty() ? "" : pieces[0];
    const size_t at = head.find('@');
    if (at != std::string::npos) {
        const std::vector<std::string> xy = Split(head.substr(at + 1), ',');
        // Negative places are accepted here; the cell bounds check in ParseSpriteSource refuses
        // them later.
        if (xy.size() != 2 || !ToInt(xy[0], layer.x) || !ToInt(xy[1], layer.y)) {
            why = "'" + token + "': a place is written @x,y";
            return false;
        }
        head = head.substr(0, at);
    }
    if (head.empty()) {
        why = "'" + token + "' names no part";
        return false;
    }
    layer.part = head;
    for (size_t i = 1; i < pieces.size(); ++i) {
        const std::string& p = pieces[i];
        if (p == "flip") {
            layer.flip = true;
        } else if (p.rfind("roll=", 0) == 0) {
            if (!ToInt(p.substr(5), layer.roll)) {
                why = "'" + token + "': roll takes a whole number";
                return false;
            }
        } else if (p.rfind("map=", 0) == 0) {
            for (const std::string& pair : Split(p.substr(4), ',')) {
                if (pair.size() != 2) {
                    why = "'" + token + "': a colour change is two characters, old then new";
                    return false;
                }
                // A later pair for the same old colour replaces the earlier one. Only the new
                // colours are checked against the palette, after all lines; the old ones need not
                // exist.
                layer.recolor[pair[0]] = pair[1];
            }
        } else {
            why = "'" + token + "': unknown change '" + p + "'";
            return false;
        }
    }
    return true;
}

// The see-through character counts as known without a palette entry.
bool KnownColor(const SpriteSource& s, char c) { return c == kSpriteClear || s.palette.count(c) > 0; }

}  // namespace

bool ParseSpriteSource(const std::string& text, SpriteSource& out, std::string& error) {
    // Reset first. On failure, out keeps whatever was parsed before the bad line.
    out = SpriteSource{};
    if (text.size() > kMaxSpriteSourceBytes) return Fail(error, 0, "the source is larger than 4 MiB");
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    SpritePart* part = nullptr;  // the part whose rows are being read
    int partLine = 0;
    bool haveSheet = false;
    std::set<int> seenFrames;
    std::map<int, int> frameLines;  // frame index -> line, for late part checks
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = Trimmed(raw);
        // While the current part still owes rows, the next line is taken as a row whatever it
        // says. Rows are trimmed first, so edge spaces, tabs and carriage returns do not count
        // toward the width.
        if (part && static_cast<int>(part->rows.size()) < part->height) {
            // Inside a part every line is a row: a blank or comment line there is a mistake.
            if (static_cast<int>(line.size()) != part->width) {
                return Fail(error, lineNo, "part " + part->name + " row " + std::to_string(part->rows.size() + 1) +
                                               " has " + std::to_string(line.size()) + " characters, not " +
                                               std::to_string(part->width));
            }
            for (char c : line) {
                // Colours are checked as each row is read, so every 'color' line a part uses must
                // come before that part.
                if (!KnownColor(out, c)) return Fail(error, lineNo, std::string("colour '") + c + "' is not in the palette");
            }
            part->rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "sheet") {
            if (haveSheet) return Fail(error, lineNo, "the sheet is described twice");
            if (!(words >> out.cellWidth >> out.cellHeight >> out.columns >> out.frames)) {
                return Fail(error, lineNo, "expected 'sheet <cell width> <cell height> <columns> <frames>'");
            }
            if (out.cellWidth < 1 || out.cellWidth > kMaxSpriteCell || out.cellHeight < 1 ||
                out.cellHeight > kMaxSpriteCell || out.columns < 1 || out.columns > kMaxSpriteColumns ||
                out.frames < 1 || out.frames > kMaxSpriteFrames) {
                return Fail(error, lineNo, "sheet sizes out of range (cells up to 256, 64 columns, 1024 frames)");
            }
            haveSheet = true;
        } else if (!haveSheet) {
            return Fail(error, lineNo, "the first line must be 'sheet ...'");
        } else if (keyword == "color") {
            std::string key;
            int r = -1, g = -1, b = -1;
            // Only the character and three channels are read. Anything after them is an ignored
            // note.
            if (!(words >> key >> r >> g >> b) || key.size() != 1) {
                return Fail(error, lineNo, "expected 'color <char> <r> <g> <b>'");
            }
            const char c = key[0];
            if (c == kSpriteClear) return Fail(error, lineNo, "'.' is the see-through pixel and has no colour");
            if (out.palette.count(c)) return Fail(error, lineNo, std::string("colour '") + c + "' defined twice");
            for (int v : {r, g, b}) {
                if (v < 0 || v > 255) return Fail(error, lineNo, "colour channels run from 0 to 255");
            }
            if (r == 0 && g == 0 && b == 0) return Fail(error, lineNo, "pure black is the mask colour; use a dark grey");
            out.palette[c] = SpriteColor{uint8_t(r), uint8_t(g), uint8_t(b)};
        } else if (keyword == "part") {
            std::string name;
            int w = 0, h = 0;
            if (!(words >> name >> w >> h)) return Fail(error, lineNo, "expected 'part <name> <width> <height>'");
            if (w < 1 || h < 1 || w > out.cellWidth || h > out.cellHeight) {
                return Fail(error, lineNo, "part " + name + " is larger than a cell");
            }
            if (out.parts.count(name)) return Fail(error, lineNo, "part " + name + " defined twice");
            // The pointer stays valid as later parts are inserted, because std::map never moves
            // its nodes. The next height lines become this part's rows.
            part = &out.parts[name];
            part->name = name;
            part->width = w;
            part->height = h;
            partLine = lineNo;
        } else if (keyword == "frame") {
            std::string indexText;
            int index = -1;
            // ToInt on the whole token refuses text like "3x", which reading the frame number
            // straight into an int would take as 3.
            if (!(words >> indexText) || !ToInt(indexText, index)) return Fail(error, lineNo, "expected 'frame <n> <layers>'");
            if (index < 0 || index >= out.frames) {
                return Fail(error, lineNo, "frame " + std::to_string(index) + " is outside the sheet");
            }
            if (!seenFrames.insert(index).second) {
                return Fail(error, lineNo, "frame " + std::to_string(index) + " described twice");
            }
            SpriteFrame frame;
            frame.index = index;
            std::string token;
            while (words >> token) {
                SpriteLayer layer;
                std::string why;
                if (!ParseLayer(token, layer, why)) return Fail(error, lineNo, why);
                frame.layers.push_back(layer);
            }
            if (frame.layers.empty()) return Fail(error, lineNo, "frame " + std::to_string(index) + " has no layers");
            frameLines[index] = lineNo;
            out.frameList.push_back(std::move(frame));
        } else {
            return Fail(error, lineNo, "unknown keyword '" + keyword + "'");
        }
    }
    if (!haveSheet) return Fail(error, lineNo, "no 'sheet' line");
    // A part still short of rows at the end of the text is reported at its header line.
    if (part && static_cast<int>(part->rows.size()) < part->height) {
        return Fail(error, partLine, "part " + part->name + " has only " + std::to_string(part->rows.size()) + " of " +
                                         std::to_string(part->height) + " rows");
    }
    // Parts may come after the frames that use them, so layers are checked last.
    for (const SpriteFrame& frame : out.frameList) {
        const int line = frameLines[frame.index];
        for (const SpriteLayer& layer : frame.layers) {
            const auto found = out.parts.find(layer.part);
            if (found == out.parts.end()) return Fail(error, line, "no part named '" + layer.part + "'");
            const SpritePart& p = found->second;
            // Roll and flip keep a part's size, so the test uses its plain width and height. A
            // 4-wide part at x=12 fits a 16-wide cell, but at x=13 it does not.
            if (layer.x < 0 || layer.y < 0 || layer.x + p.width > out.cellWidth || layer.y + p.height > out.cellHeight) {
                return Fail(error, line, "part " + p.name + " placed at " + std::to_string(layer.x) + "," +
                                             std::to_string(layer.y) + " sticks out of the cell");
            }
            for (const auto& [from, to] : layer.recolor) {
                if (!KnownColor(out, to)) return Fail(error, line, std::string("colour '") + to + "' is not in the palette");
                (void)from;
            }
        }
    }
    return true;
}

Image PaintSpriteSheet(const SpriteSource& source) {
    // Rounds up: 10 frames in 4 columns need 3 rows.
    const int rows = (source.frames + source.columns - 1) / source.columns;
    Image sheet = MakeImage(source.columns * source.cellWidth, rows * source.cellHeight);
    for (const SpriteFrame& frame : source.frameList) {
        // Frame 5 in 4 columns sits at column 1, row 1.
        const int left = (frame.index % source.columns) * source.cellWidth;
        const int top = (frame.index / source.columns) * source.cellHeight;
        for (const SpriteLayer& layer : frame.layers) {
            const SpritePart& part = source.parts.at(layer.part);
            for (int y = 0; y < part.height; ++y) {
                for (int x = 0; x < part.width; ++x) {
                    // Roll first (the pattern slides), then mirror the result.
                    const int unflipped = layer.flip ? part.width - 1 - x : x;
                    // Rolls by reading roll columns to the left, wrapping around, and the added
                    // width keeps the result non-negative. With width 5 and roll 2, x=0 reads
                    // column 3. When flipped, x=0 first becomes 4, which reads column 2.
                    const int sx = ((unflipped - layer.roll) % part.width + part.width) % part.width;
                    char c = part.rows[y][sx];
                    const auto swap = layer.recolor.find(c);
                    // Recolouring comes before the clear test. A map to '.' cuts holes, and a map
                    // from '.' fills the part's see-through pixels.
                    if (swap != layer.recolor.end()) c = swap->second;
                    if (c == kSpriteClear) continue;
                    const SpriteColor& color = source.palette.at(c);
                    uint8_t* p = PixelAt(sheet, left + layer.x + x, top + layer.y + y);
                    p[0] = color.r;
                    p[1] = color.g;
                    p[2] = color.b;
                    // Each painted pixel overwrites what earlier layers left there and is fully
                    // opaque. See-through pixels leave the pixel as it was.
                    p[3] = 255;
                }
            }
        }
    }
    return sheet;
}

// When the read fails, the message names the path and no parse is attempted.
bool LoadSpriteSource(const std::string& path, SpriteSource& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, kMaxSpriteSourceBytes)) {
        error = "cannot read " + path + " (missing, or larger than 4 MiB)";
        return false;
    }
    return ParseSpriteSource(std::string(bytes.begin(), bytes.end()), out, error);
}

}  // namespace wf::tools
