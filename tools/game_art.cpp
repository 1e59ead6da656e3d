/*
 * Composes the factory game's HUD emblem, value box, title, badge strip and desktop icon on float
 * canvases. Each public Draw function makes a Canvas and paints masks built from rounded
 * rectangles, ellipses and rendered text runs, back to front: usually a dark outline grown from a
 * shape first, then the shape's own fill over it. Sprites are copied from the game and hero sheets
 * by frame index, counting 32-pixel cells row by row across each sheet. The functions that take
 * fonts return false with `error` set when text cannot be rendered or fitted, and assign `out`
 * only after everything has been painted.
 */
#include "tools/game_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wf::tools {

namespace {

// Side of one sprite cell in both sheets, in pixels; Blit uses it both to find a frame's cell and
// as the size of the copy.
constexpr int kCell = 32;
// Cells per row in the game sheet and in the hero sheet; frame n sits at column n % columns, row n
// / columns.
constexpr int kGameColumns = 16;
constexpr int kHeroColumns = 8;

// Channels are given as 0..255 and stored as 0..1 floats; alpha is already in 0..1.
Color Rgb(int r, int g, int b, float a = 1.0f) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// Top (t = 0) to bottom (t = 1) through evenly spaced colours.
Color Gradient(const std::vector<Color>& stops, float t) {
    // Scales t into stop-index space: with 3 stops and t = 0.75, t becomes 1.5, so i = 1 and f =
    // 0.5, halfway between stops 1 and 2.
    t = std::clamp(t, 0.0f, 1.0f) * float(stops.size() - 1);
    // The min keeps t = 1 on the last pair (i = size - 2, f = 1), so the final stop is reached
    // without reading past the end.
    const size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
    const float f = t - float(i);
    const Color& a = stops[i];
    const Color& b = stops[i + 1];
    return Color{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

// A point is inside when it lies in the box and within `radius` of the nearest point of the box
// shrunk by `radius` on each side; the clamps find that nearest point, so interior points have
// distance zero and only the corners come out round.
Mask RoundedRect(int width, int height, float x0, float y0, float x1, float y1, float radius) {
    return ShapeMask(width, height, [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const float cx = std::clamp(x, x0 + radius, x1 - radius);
        const float cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    });
}

// Per-pixel minimum of coverage; both masks must have the same size, since one index walks both.
Mask Intersect(const Mask& a, const Mask& b) {
    Mask out = a;
    for (size_t i = 0; i < out.cover.size(); ++i) out.cover[i] = std::min(a.cover[i], b.cover[i]);
    return out;
}

// Yellow and black warning stripes running down to the right, `period` wide.
void PaintHazard(Canvas& canvas, const Mask& area, float period) {
    Paint(canvas, area, [=](float x, float y) {
        // Colour depends only on x + y, so each band is a diagonal; with period 40, x + y from 0
        // up to 20 is yellow and from 20 up to 40 is dark, then it repeats.
        const float phase = std::fmod(x + y, period) / period;
        return phase < 0.5f ? Rgb(246, 206, 40) : Rgb(34, 28, 38);
    });
}

// Puts a text run's mask at (left, top) on a blank mask the size of the canvas, so it can be
// grown, subtracted and painted like any other full-size mask.
Mask Placed(const TextRun& run, int width, int height, int left, int top) {
    Mask mask = MakeMask(width, height);
    Stamp(mask, run.mask, left, top);
    return mask;
}

// Copies one sprite cell, each pixel blown up to a `scale` square, so the
// pixel art stays crisp. `shadow` paints the silhouette in one colour instead.
void Blit(Canvas& canvas, const Image& sheet, int columns, int frame, int left, int top, int scale,
          const Color* shadow = nullptr) {
    // Corner of the source cell: frame 28 with 16 columns is column 12, row 1, so (384, 32).
    const int sx0 = (frame % columns) * kCell, sy0 = (frame / columns) * kCell;
    // A frame whose cell would run past the sheet draws nothing.
    if (sx0 + kCell > sheet.width || sy0 + kCell > sheet.height) return;
    for (int sy = 0; sy < kCell; ++sy) {
        for (int sx = 0; sx < kCell; ++sx) {
            const uint8_t* p = PixelAt(sheet, sx0 + sx, sy0 + sy);
            // Fully transparent and pure black pixels are both skipped, so pure black acts as a
            // mask colour in the sheets.
            if (p[3] == 0 || (p[0] == 0 && p[1] == 0 && p[2] == 0)) continue;
            // With a shadow every kept pixel takes the shadow colour and its alpha; without one
            // the sheet pixel is drawn fully opaque.
            Color c = shadow ? *shadow : Rgb(p[0], p[1], p[2]);
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    // Each source pixel becomes a scale-by-scale block; block pixels falling off
                    // the canvas are dropped one by one.
                    const int x = left + sx * scale + dx, y = top + sy * scale + dy;
                    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) continue;
                    Color& d = canvas.px[static_cast<size_t>(y) * canvas.width + x];
                    // Premultiplied source-over.
                    d = Color{c.r * c.a + d.r * (1 - c.a), c.g * c.a + d.g * (1 - c.a), c.b * c.a + d.b * (1 - c.a),
                              c.a + d.a * (1 - c.a)};
                }
            }
        }
    }
}

// A sprite with a soft drop shadow, so it stands off whatever is behind it.
void BlitWithShadow(Canvas& canvas, const Image& sheet, int columns, int frame, int left, int top, int scale) {
    const Color shade = Rgb(10, 8, 16, 0.45f);
    // The shadow goes down first, offset by one source pixel (scale canvas pixels) right and down,
    // so the sprite drawn next covers all of it but that offset edge.
    Blit(canvas, sheet, columns, frame, left + scale, top + scale, scale, &shade);
    Blit(canvas, sheet, columns, frame, left, top, scale);
}

// Lettering with a dark rim and a vertical colour ramp.
void PaintLettering(Canvas& canvas, const Mask& ink, float top, float bottom, float rim,
                    const std::vector<Color>& ramp) {
    // The dark rim is the ink grown by `rim` pixels, painted before the ink so only the border
    // shows; the max keeps the ramp from dividing by zero on a zero-height run.
    Paint(canvas, Grow(ink, rim), Rgb(30, 16, 20));
    Paint(canvas, ink, [=](float, float y) { return Gradient(ramp, (y - top) / std::max(1.0f, bottom - top)); });
}

}  // namespace

// The plate fills the picture's width less 40 pixels a side, from the ink top down to 8 rows above
// the bottom; the panel sits 18 pixels inside it horizontally and 16 vertically, leaving the
// hazard stripes as a frame.
bool DrawTntLogo(const LogoFonts& fonts, const GameSheets& sheets, Image& out, std::string& error) {
    const int W = kTntLogoWidth, H = kTntLogoHeight;
    Canvas canvas = MakeCanvas(W, H);
    const float top = kTntLogoInkTop + 4, bottom = H - 8;
    const Mask plate = RoundedRect(W, H, 40, top, W - 40, bottom, 18);
    Paint(canvas, Grow(plate, 3), Rgb(24, 18, 28));
    PaintHazard(canvas, plate, 40);
    const Mask panel = RoundedRect(W, H, 58, top + 16, W - 58, bottom - 16, 10);
    Paint(canvas, Grow(panel, 2), Rgb(24, 18, 28));
    Paint(canvas, panel, [=](float, float y) {
        return Gradient({Rgb(128, 30, 28), Rgb(84, 16, 20)}, (y - top) / (bottom - top));
    });

    // TNT on the left, the three pets on the right: what to ship, what to save.
    const int spriteTop = int(top + 16 + (bottom - top - 32 - 96) / 2);
    BlitWithShadow(canvas, sheets.game, kGameColumns, 28, 70, spriteTop, 3);
    // The pets are drawn at scale 2, 64 pixels each, their right edges 70 pixels in from the
    // right; the first sits higher, the other two side by side below it.
    BlitWithShadow(canvas, sheets.game, kGameColumns, 16, W - 70 - 96, spriteTop - 22, 2);
    BlitWithShadow(canvas, sheets.game, kGameColumns, 22, W - 70 - 64, spriteTop + 34, 2);
    BlitWithShadow(canvas, sheets.game, kGameColumns, 26, W - 70 - 128, spriteTop + 34, 2);

    TextRun headline, motto;
    // RenderTextToFit steps the size down from 66 until the run is at most 400 pixels wide.
    if (!RenderTextToFit(fonts.display, 66, 400, "SHIP THE TNT", 2, headline, error)) return false;
    if (!RenderTextToFit(fonts.main, 26, 400, "SMASH THE CRATES - FREE THE PETS", 1, motto, error)) return false;
    const int headTop = int(top + 30);
    // Centred horizontally: left = (768 - run width) / 2.
    const Mask headInk = Placed(headline, W, H, (W - headline.mask.width) / 2, headTop);
    PaintLettering(canvas, headInk, float(headTop), float(headTop + headline.mask.height), 3.5f,
                   {Rgb(255, 250, 200), Rgb(255, 214, 60), Rgb(246, 150, 30)});
    // The motto starts 18 rows under the headline's bottom ink row.
    const int mottoTop = headTop + headline.mask.height + 18;
    const Mask mottoInk = Placed(motto, W, H, (W - motto.mask.width) / 2, mottoTop);
    Paint(canvas, Grow(mottoInk, 2), Rgb(30, 16, 20));
    Paint(canvas, mottoInk, Rgb(250, 236, 214));

    out = ToImage(canvas);
    return true;
}

Image DrawValueBox() {
    // Layers from outside in: a dark rounded edge, a metal rim ramped over the full height, then a
    // dark glass face inset 8 pixels.
    const int W = kBoxWidth, H = kBoxHeight;
    Canvas canvas = MakeCanvas(W, H);
    // The half-pixel inset keeps the outer edge inside the W by H picture.
    const Mask outer = RoundedRect(W, H, 0.5f, 0.5f, W - 0.5f, H - 0.5f, 11);
    Paint(canvas, outer, Rgb(24, 18, 28));
    const Mask rim = RoundedRect(W, H, 2, 2, W - 2, H - 2, 9);
    Paint(canvas, rim, [=](float, float y) {
        return Gradient({Rgb(214, 218, 228), Rgb(150, 156, 170), Rgb(96, 102, 118)}, y / H);
    });
    // The dark glass the HUD writes its numbers on, lit faintly from above.
    const Mask glass = RoundedRect(W, H, 8, 8, W - 8, H - 8, 6);
    Paint(canvas, Grow(glass, 1), Rgb(40, 36, 48));
    Paint(canvas, glass, [=](float, float y) {
        return Gradient({Rgb(44, 52, 66), Rgb(18, 22, 30), Rgb(12, 14, 20)}, (y - 8) / (H - 16));
    });
    // A 2-row highlight near the glass's top, cut to the glass so it does not spill past its
    // rounded corners.
    Paint(canvas, Intersect(glass, RoundedRect(W, H, 10, 9, W - 10, 11, 1)), Rgb(255, 255, 255, 0.12f));
    // Four screw heads, 5 pixels in from each corner, inside the 8-pixel rim.
    for (const auto& [x, y] : {std::pair{5.0f, 5.0f}, {W - 5.0f, 5.0f}, {5.0f, H - 5.0f}, {W - 5.0f, H - 5.0f}}) {
        Paint(canvas, EllipseMask(W, H, x, y, 1.8f, 1.8f), Rgb(70, 74, 88));
    }
    return ToImage(canvas);
}

bool DrawTitle(const LogoFonts& fonts, const GameSheets& sheets, Image& out, std::string& error) {
    const int W = kTitleWidth, H = kTitleHeight;
    // With a 320-row title and 40 clear rows, all ink ends by row 280.
    const int inkBottom = H - kTitleClearBottom;
    Canvas canvas = MakeCanvas(W, H);

    // Quillan mid-swing on the left, a TNT bundle on the right.
    BlitWithShadow(canvas, sheets.hero, kHeroColumns, 21, 18, 0, 4);
    // The bundle at scale 3 is 96 pixels wide, its right edge 18 pixels from the picture's right
    // edge.
    BlitWithShadow(canvas, sheets.game, kGameColumns, 28, W - 18 - 96, 18, 3);

    TextRun name, word;
    if (!RenderTextToFit(fonts.main, 74, 420, "QUILLAN'S", 3, name, error)) return false;
    // The word is allowed the full width less 20 pixels a side, 680 pixels.
    if (!RenderTextToFit(fonts.display, 150, W - 40, "ZANDROP", 4, word, error)) return false;
    // Places the name's ink so its middle falls on row 64.
    const int nameTop = 64 - name.mask.height / 2;
    const Mask nameInk = Placed(name, W, H, (W - name.mask.width) / 2, nameTop);
    PaintLettering(canvas, nameInk, float(nameTop), float(nameTop + name.mask.height), 4,
                   {Rgb(255, 246, 170), Rgb(250, 204, 40), Rgb(214, 150, 20)});

    // A hazard bar under the word, the word itself standing on it.
    const float barTop = float(inkBottom - 22), barBottom = float(inkBottom - 4);
    const Mask bar = RoundedRect(W, H, 30, barTop, W - 30, barBottom, 6);
    Paint(canvas, Grow(bar, 3), Rgb(30, 16, 20));
    PaintHazard(canvas, bar, 28);
    // The word's lowest ink row stops 10 rows above the bar.
    const int wordTop = int(barTop) - 10 - word.mask.height;
    const Mask wordInk = Placed(word, W, H, (W - word.mask.width) / 2, wordTop);
    PaintLettering(canvas, wordInk, float(wordTop), float(wordTop + word.mask.height), 6,
                   {Rgb(255, 236, 170), Rgb(255, 150, 40), Rgb(222, 60, 36), Rgb(150, 28, 30)});
    // A lit upper edge gives the letters some depth.
    Mask upper = Subtract(wordInk, Placed(word, W, H, (W - word.mask.width) / 2, wordTop + 3));
    Paint(canvas, upper, Rgb(255, 252, 230, 0.7f));

    out = ToImage(canvas);
    return true;
}

Image DrawBadges(const GameSheets& sheets) {
    const int S = kBadgeSize;
    // 4 columns of 64 and 16 / 4 = 4 rows, a 256 by 256 strip.
    const int W = S * kBadgeColumns, H = S * (kBadgeCount / kBadgeColumns);
    Canvas canvas = MakeCanvas(W, H);
    struct Medal {
        bool hero;
        int frame;
        Color ring;
    };
    const Color gold = Rgb(246, 198, 60), silver = Rgb(200, 208, 222), bronze = Rgb(204, 128, 64),
                teal = Rgb(70, 190, 180);
    // Fifteen badges and, last, the blank that stands for one not yet won.
    const Medal medals[kBadgeCount] = {
        {false, 0, bronze},  {false, 16, gold},  {false, 20, gold},  {false, 24, gold},
        {false, 28, silver}, {true, 25, silver}, {false, 31, teal},  {false, 6, bronze},
        {false, 14, teal},   {true, 2, teal},    {true, 19, silver}, {false, 17, gold},
        {false, 21, silver}, {false, 25, teal},  {true, 8, bronze}, {false, 0, Rgb(120, 124, 134)},
    };
    for (int i = 0; i < kBadgeCount; ++i) {
        // Centre of badge i: i = 5 is column 1, row 1, so (96, 96).
        const float cx = (i % kBadgeColumns) * S + S / 2.0f, cy = (i / kBadgeColumns) * S + S / 2.0f;
        const Medal& m = medals[i];
        // The last table entry is the blank; its frame and ring are only used in greyed form.
        const bool blank = i == kBadgeCount - 1;
        Paint(canvas, EllipseMask(W, H, cx, cy, 30, 30), Rgb(24, 18, 28));
        Paint(canvas, EllipseMask(W, H, cx, cy, 28, 28), [=](float, float y) {
            const float t = (y - (cy - 28)) / 56;
            // t runs 0 to 1 down the ring's 56-pixel height, so the ring colour is scaled by 1.25
            // at the top down to 0.75 at the bottom.
            return Color{m.ring.r * (1.25f - 0.5f * t), m.ring.g * (1.25f - 0.5f * t), m.ring.b * (1.25f - 0.5f * t), 1};
        });
        Paint(canvas, EllipseMask(W, H, cx, cy, 22, 22), Rgb(24, 18, 28));
        Paint(canvas, EllipseMask(W, H, cx, cy, 21, 21), blank ? Rgb(70, 74, 84) : Rgb(34, 52, 96));
        // A 32-pixel sprite at scale 1 centred on the badge.
        const int left = int(cx) - 16, top = int(cy) - 16;
        // The hero flag picks the sheet and its column count together; frame numbers in the table
        // are counted on the sheet it picks.
        const Image& sheet = m.hero ? sheets.hero : sheets.game;
        const int columns = m.hero ? kHeroColumns : kGameColumns;
        // The blank gets a flat grey silhouette of its frame, with no drop shadow.
        if (blank) {
            const Color ghost = Rgb(110, 114, 124);
            Blit(canvas, sheet, columns, m.frame, left, top, 1, &ghost);
        } else {
            BlitWithShadow(canvas, sheet, columns, m.frame, left, top, 1);
        }
    }
    return ToImage(canvas);
}

bool DrawGameIcon(const LogoFonts& fonts, const GameSheets& sheets, Image& out, std::string& error) {
    const int S = kIconSize;
    Canvas canvas = MakeCanvas(S, S);
    // An outer dark tile with a 40-pixel corner radius and a blue face inset 8 pixels inside it.
    const Mask tile = RoundedRect(S, S, 2, 2, S - 2, S - 2, 40);
    Paint(canvas, tile, Rgb(24, 18, 28));
    const Mask face = RoundedRect(S, S, 8, 8, S - 8, S - 8, 34);
    Paint(canvas, face, [=](float, float y) { return Gradient({Rgb(44, 96, 176), Rgb(20, 40, 92)}, y / S); });
    // Hazard stripes fill the bottom 46 rows, cut to the face so they follow its rounded corners.
    PaintHazard(canvas, Intersect(face, RoundedRect(S, S, 0, S - 46, S, S, 0)), 32);
    // The title's crate with the title's Z on it.
    BlitWithShadow(canvas, sheets.game, kGameColumns, 0, (S - 160) / 2, 34, 5);
    TextRun z;
    // A fixed size, not fitted: a single letter at 150 pixels.
    if (!RenderText(fonts.display, 150, "Z", 0, z, error)) return false;
    // The crate's middle is row 34 + 80 = 114; the Z is centred there and raised 2 rows.
    const int zTop = 34 + 80 - z.mask.height / 2 - 2;
    const Mask zInk = Placed(z, S, S, (S - z.mask.width) / 2, zTop);
    PaintLettering(canvas, zInk, float(zTop), float(zTop + z.mask.height), 7,
                   {Rgb(255, 246, 170), Rgb(250, 204, 40), Rgb(236, 120, 24)});
    out = ToImage(canvas);
    return true;
}

}  // namespace wf::tools
