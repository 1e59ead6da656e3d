/*
 * Renders text with FreeType into coverage masks and paints the engine and site logos from them.
 * RenderText rasterises each character at a pixel size, places the glyph bitmaps on a shared
 * baseline and copies them into one mask cropped to their combined ink box; RenderTextToFit
 * retries at smaller sizes until the width fits. Both logos are built like the game art: a canvas,
 * dark outlines grown from masks painted first, vertical colour ramps painted over them, and an
 * Image made at the end. Failures return false with `error` set and leave `out` unassigned.
 */
#include "tools/logos.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace wf::tools {

namespace {

Color Mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Rgb(int r, int g, int b, float a = 1.0f) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// A colour ramp through evenly spaced stops, top (t = 0) to bottom (t = 1).
Color Ramp(const std::vector<Color>& stops, float t) {
    // Same interpolation as a gradient: t is scaled to stop-index space, i is clamped to the last
    // pair, and t - i is the blend within that pair.
    t = std::clamp(t, 0.0f, 1.0f) * (stops.size() - 1);
    const size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
    return Mix(stops[i], stops[i + 1], t - i);
}

Mask Placed(const TextRun& run, int width, int height, int left, int top) {
    Mask mask = MakeMask(width, height);
    Stamp(mask, run.mask, left, top);
    return mask;
}

// A deterministic stream of numbers in 0..1 for scattering sparks.
struct Scatter {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state over 2^24, so results lie in 0 up to but not including 1.
        return (state >> 8) / 16777216.0f;
    }
};

// A bar with fully round ends: the radius is half the height and the clamp runs along the centre
// line at y0 + r.
Mask RoundedBar(int width, int height, float x0, float y0, float x1, float y1) {
    const float r = (y1 - y0) / 2;
    return ShapeMask(width, height, [=](float x, float y) {
        if (y < y0 || y > y1) return false;
        const float cx = std::clamp(x, x0 + r, x1 - r);
        const float dx = x - cx, dy = y - (y0 + r);
        return dx * dx + dy * dy <= r * r;
    });
}

}  // namespace

// Joins the folder with each fixed file name; whether the files exist is found out only when they
// are rendered.
LogoFonts LogoFontsIn(const std::string& folder) {
    return LogoFonts{folder + "/Acknowledge TT BRK.ttf", folder + "/November.ttf", folder + "/Blue Highway.ttf"};
}

bool RenderText(const std::string& fontPath, int pixelSize, const std::string& text, int tracking,
                TextRun& out, std::string& error) {
    // Each call starts and stops its own FreeType library, so RenderTextToFit reopens the font for
    // every size it tries.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) {
        error = "FreeType did not start";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        error = "cannot open font " + fontPath;
        return false;
    }
    // A width of 0 tells FreeType to use the same size as the height.
    FT_Set_Pixel_Sizes(face, 0, pixelSize);

    struct Glyph {
        int x, y, width, height;
        std::vector<uint8_t> cover;
    };
    std::vector<Glyph> glyphs;
    int pen = 0;
    // Glyph positions are relative to the baseline at y 0 and the start of the pen, so rows above
    // the baseline are negative.
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;  // ink box, y up is negative
    for (unsigned char c : text) {
        // Each byte is looked up as a character code; a character the font cannot load is skipped
        // and does not move the pen.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph g{pen + slot->bitmap_left, -slot->bitmap_top, static_cast<int>(bitmap.width),
                static_cast<int>(bitmap.rows), {}};
        for (int row = 0; row < g.height; ++row) {
            // Rows are pitch bytes apart in FreeType's bitmap; only width bytes of each are kept,
            // packed tightly.
            const uint8_t* src = bitmap.buffer + row * bitmap.pitch;
            g.cover.insert(g.cover.end(), src, src + g.width);
        }
        // Empty glyphs such as spaces add no ink and do not widen the box, but the pen still
        // advances past them.
        if (g.width > 0 && g.height > 0) {
            left = std::min(left, g.x);
            right = std::max(right, g.x + g.width);
            top = std::min(top, g.y);
            bottom = std::max(bottom, g.y + g.height);
            glyphs.push_back(std::move(g));
        }
        // The advance is in 26.6 fixed point, so shifting by 6 gives whole pixels; tracking is
        // added after every character.
        pen += static_cast<int>(slot->advance.x >> 6) + tracking;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (glyphs.empty()) {
        error = "no glyphs for '" + text + "' in " + fontPath;
        return false;
    }
    // The mask is the ink box exactly; ascent is the distance from its top row to the baseline, so
    // top = -40 gives ascent 40.
    out.mask = MakeMask(right - left, bottom - top);
    out.ascent = -top;
    for (const Glyph& g : glyphs) {
        for (int row = 0; row < g.height; ++row) {
            for (int col = 0; col < g.width; ++col) {
                float& cell = out.mask.cover[static_cast<size_t>(g.y - top + row) * out.mask.width + (g.x - left + col)];
                // Overlapping glyphs keep the larger coverage rather than adding.
                cell = std::max(cell, g.cover[static_cast<size_t>(row) * g.width + col] / 255.0f);
            }
        }
    }
    return true;
}

bool RenderTextToFit(const std::string& fontPath, int maxSize, int maxWidth, const std::string& text,
                     int tracking, TextRun& out, std::string& error) {
    // Tries each size from maxSize down to 6; every attempt overwrites `out`, and a rendering
    // error stops the search at once.
    for (int size = maxSize; size >= 6; --size) {
        if (!RenderText(fontPath, size, text, tracking, out, error)) return false;
        if (out.mask.width <= maxWidth) return true;
    }
    error = "'" + text + "' does not fit in " + std::to_string(maxWidth) + " pixels";
    return false;
}

bool DrawEngineLogo(const LogoFonts& fonts, Image& out, std::string& error) {
    const int W = kLogoWidth, H = kLogoHeight;
    Canvas canvas = MakeCanvas(W, H);

    // The anvil: horn to the left, a flat face, a narrow waist and a broad foot.
    const Mask anvil = PolygonMask(W, H, {
        {58, 23}, {70, 19.5f}, {92, 18}, {182, 18}, {184, 20}, {184, 30}, {168, 32}, {158, 36},
        {151, 44}, {153, 50}, {166, 54}, {172, 57}, {172, 63}, {84, 63}, {84, 57}, {90, 54},
        {103, 50}, {105, 44}, {99, 37}, {91, 32}, {78, 29}, {66, 26.5f},
    });
    // The work piece on the anvil's face, x 110 to 152, y 11 to 18.5.
    const Mask bar = RoundedBar(W, H, 110, 11, 152, 18.5f);
    // A faint orange glow, the bar grown by 6 pixels at 22% alpha, painted first so everything
    // else sits on it.
    Paint(canvas, Grow(bar, 6), Rgb(255, 120, 20, 0.22f));
    // One dark outline around anvil and bar together, so no line is drawn between them.
    Paint(canvas, Grow(Union(anvil, bar), 2.0f), Rgb(20, 16, 24));
    Paint(canvas, anvil, [](float, float y) {
        // The ramp spans y 18 to 63, the anvil's face down to its foot.
        return Ramp({Rgb(232, 236, 244), Rgb(150, 158, 176), Rgb(92, 98, 116), Rgb(60, 64, 80)}, (y - 18) / 45);
    });
    // A lit edge along the face and a shadowed line under it give the steel some form.
    Paint(canvas, PolygonMask(W, H, {{92, 18}, {182, 18}, {182, 20}, {92, 20}}), Rgb(252, 252, 255));
    Paint(canvas, PolygonMask(W, H, {{92, 30}, {182, 30}, {168, 32}, {99, 32}}), Rgb(70, 74, 92, 0.8f));
    // The glowing work piece on the face.
    Paint(canvas, bar, [](float, float y) {
        return Ramp({Rgb(255, 252, 210), Rgb(255, 214, 90), Rgb(250, 120, 24)}, (y - 11) / 7.5f);
    });

    // Sparks thrown up from the work piece, the same every build.
    Scatter scatter{0x5EED1234u};
    Mask sparks = MakeMask(W, H);
    for (int i = 0; i < 14; ++i) {
        // A flat fan: there is little room above the anvil, plenty to its sides.
        const float angle = 3.14159265f * (0.06f + 0.88f * scatter.Next());
        // Stretching x by 1.5 and squashing y by 0.32 before renormalising turns the even spread
        // of angles into a flat fan.
        float dx = std::cos(angle) * 1.5f, dy = -std::sin(angle) * 0.32f;
        const float norm = std::sqrt(dx * dx + dy * dy);
        dx /= norm;
        dy /= norm;
        // Each spark sits 16 to 44 pixels from (131, 11), the top middle of the bar.
        const float reach = 16 + 28 * scatter.Next();
        const float sx = 131 + dx * reach, sy = 11 + dy * reach;
        const float len = 3.0f + 4.0f * scatter.Next();
        // The perpendicular, scaled to 0.9, sets each spark's half width.
        const float nx = -dy * 0.9f, ny = dx * 0.9f;
        // Each spark is a thin kite: a long tail back toward the bar and a short point outward.
        sparks = Union(sparks, PolygonMask(W, H, {{sx - dx * len, sy - dy * len},
                                                  {sx + nx, sy + ny},
                                                  {sx + dx * len * 0.5f, sy + dy * len * 0.5f},
                                                  {sx - nx, sy - ny}}));
    }
    Paint(canvas, Grow(sparks, 1.2f), Rgb(150, 50, 10, 0.75f));
    Paint(canvas, sparks, Rgb(255, 240, 160));

    // The name in the display face, the kind of engine in the main face beneath.
    TextRun name, kind;
    if (!RenderTextToFit(fonts.display, 46, 232, "WEEKFORGE", 1, name, error)) return false;
    // The kind line is a fixed 15 pixels with wide letter spacing, not fitted.
    if (!RenderText(fonts.main, 15, "ENGINE", 5, kind, error)) return false;
    const int nameTop = 68;
    const int nameLeft = (W - name.mask.width) / 2;
    const Mask nameMask = Placed(name, W, H, nameLeft, nameTop);
    const float nameBottom = nameTop + name.mask.height;
    Paint(canvas, Grow(nameMask, 3.0f), Rgb(38, 14, 6));
    Paint(canvas, nameMask, [=](float, float y) {
        return Ramp({Rgb(255, 246, 190), Rgb(255, 204, 80), Rgb(236, 112, 22)}, (y - nameTop) / (nameBottom - nameTop));
    });

    const int kindTop = 108;
    const int kindLeft = (W - kind.mask.width) / 2;
    const Mask kindMask = Placed(kind, W, H, kindLeft, kindTop);
    // The rules run through the middle of the kind text's ink.
    const float lineY = kindTop + kind.mask.height / 2.0f;
    // Left rule from x 24 to 8 pixels before the text, right rule from 8 pixels after it to x 232.
    const Mask rules = Union(RoundedBar(W, H, 24, lineY - 1.5f, kindLeft - 8.0f, lineY + 1.5f),
                             RoundedBar(W, H, kindLeft + kind.mask.width + 8.0f, lineY - 1.5f, 232, lineY + 1.5f));
    Paint(canvas, Grow(Union(kindMask, rules), 2.0f), Rgb(20, 16, 24));
    Paint(canvas, rules, Rgb(236, 132, 34));
    Paint(canvas, kindMask, Rgb(214, 224, 244));

    out = ToImage(canvas);
    return true;
}

bool DrawSiteLogo(const LogoFonts& fonts, Image& out, std::string& error) {
    const int W = kLogoWidth, H = kLogoHeight;
    Canvas canvas = MakeCanvas(W, H);

    TextRun word;
    if (!RenderTextToFit(fonts.second, 60, 228, "Brassline", 0, word, error)) return false;
    // Places the word by its ascent: with ascent 40 the top is 54 - 20 - 4 = 30.
    const int wordTop = 54 - word.ascent / 2 - 4;
    const int wordLeft = (W - word.mask.width) / 2;
    const Mask wordMask = Placed(word, W, H, wordLeft, wordTop);
    const float wordBottom = static_cast<float>(wordTop + word.mask.height);

    // The brass line itself: a rail under the word, riveted along its length.
    const float railTop = wordBottom + 10, railBottom = railTop + 8;
    const Mask rail = RoundedBar(W, H, 22, railTop, 234, railBottom);
    Mask rivets = MakeMask(W, H);
    for (int i = 0; i < 7; ++i) {
        // Seven rivets from x 34 to about 221.8, spaced 31.3 apart along the 22 to 234 rail.
        rivets = Union(rivets, EllipseMask(W, H, 34 + i * 31.3f, (railTop + railBottom) / 2, 2.2f, 2.2f));
    }

    // One dark outline around word and rail together, painted before both fills.
    Paint(canvas, Grow(Union(wordMask, rail), 3.0f), Rgb(36, 22, 8));
    Paint(canvas, wordMask, [=](float, float y) {
        return Ramp({Rgb(255, 244, 190), Rgb(240, 196, 92), Rgb(204, 142, 46), Rgb(150, 94, 28)},
                    (y - wordTop) / (wordBottom - wordTop));
    });
    Paint(canvas, rail, [=](float, float y) {
        return Ramp({Rgb(250, 222, 140), Rgb(196, 138, 48), Rgb(120, 74, 22)}, (y - railTop) / (railBottom - railTop));
    });
    Paint(canvas, Grow(rivets, 1.0f), Rgb(80, 48, 14));
    Paint(canvas, rivets, Rgb(255, 240, 190));

    out = ToImage(canvas);
    return true;
}

}  // namespace wf::tools
