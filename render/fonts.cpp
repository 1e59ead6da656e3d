// Fonts: TrueType files rendered with FreeType into one atlas texture per font
// holding the characters 32-255 (for fonts from files on first use, shared
// between loads of the same file and size), the built-in default font, text
// measuring and text drawing through the sprite batch.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "core/log.h"
#include "render/render_state.h"

namespace wf {

// assets/DejaVuSans-Latin1.ttf, assembled into the program by the build.
extern "C" const unsigned char wf_default_font_begin[];
extern "C" const unsigned char wf_default_font_end[];

namespace {

constexpr int kDefaultFontPixels = 16;
constexpr int kFirstChar = 32;
constexpr int kMaxAtlasSide = 4096;
// A glyph with its clear border must fit across the atlas.
constexpr int kMaxGlyphSide = kMaxAtlasSide - 2;

// FreeType's library handle and the built-in font: made on first use and kept
// for the whole process; the default font's atlas is remade per display.
struct FontGlobals {
    FT_Library library = nullptr;
    bool libraryFailed = false;
    TImageFont* defaultFont = nullptr;
    std::vector<uint8_t> defaultAtlas;  // coverage
    int defaultAtlasW = 0, defaultAtlasH = 0;
    int defaultEpoch = -1;
    // Fonts loaded from files and still held, for sharing repeat loads.
    std::vector<TImageFont*> fileFonts;
    // The files read while a table of fonts loads (absolute path, bytes), so
    // each is read once; dropped when glyphs are first wanted, since a font
    // that is never drawn should not keep megabytes of its file.
    std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> loadCache;
};

FontGlobals g_fonts;

FT_Library Library() {
    if (!g_fonts.library && !g_fonts.libraryFailed) g_fonts.libraryFailed = FT_Init_FreeType(&g_fonts.library) != 0;
    return g_fonts.library;
}

struct GlyphBitmap {
    int c = 0;
    int w = 0, h = 0;
    std::vector<uint8_t> coverage;
    int x = 0, y = 0;  // place in the atlas
};

// Bitmap fonts (BDF, PCF, embedded strikes) come as stored, at 1, 2, 4 or 8
// bits per pixel, with rows only as long as that depth needs; colour and LCD
// layouts are not drawn.
bool CoverageReadable(unsigned char mode) {
    return mode == FT_PIXEL_MODE_MONO || mode == FT_PIXEL_MODE_GRAY2 || mode == FT_PIXEL_MODE_GRAY4 ||
           mode == FT_PIXEL_MODE_GRAY;
}

uint8_t CoverageAt(const unsigned char* row, int x, unsigned char mode) {
    switch (mode) {
    case FT_PIXEL_MODE_MONO: return uint8_t(((row[x >> 3] >> (7 - (x & 7))) & 1) * 255);
    case FT_PIXEL_MODE_GRAY2: return uint8_t(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
    case FT_PIXEL_MODE_GRAY4: return uint8_t(((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
    default: return row[x];
    }
}

// Shelf packing in character order; false when the glyphs need more height
// than `width` allows.
bool Pack(std::vector<GlyphBitmap>& glyphs, int width, int& height) {
    int x = 0, y = 0, shelf = 0;
    for (GlyphBitmap& g : glyphs) {
        if (g.w == 0) continue;
        const int w = g.w + 2, h = g.h + 2;  // a clear pixel all round
        if (w > width) return false;
        if (x + w > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        g.x = x + 1;
        g.y = y + 1;
        x += w;
        shelf = std::max(shelf, h);
    }
    height = std::max(y + shelf, 1);
    return height <= width;
}

using FaceOwner = std::unique_ptr<FT_FaceRec, FT_Error (*)(FT_Face)>;

// The face at `pixels`, with the font's ascent and line height taken from
// it; empty when the bytes are no face or the size cannot be set. The face
// reads `data` for as long as it lives.
FaceOwner OpenSizedFace(const unsigned char* data, size_t size, int pixels, TImageFont& font) {
    FaceOwner none(nullptr, FT_Done_Face);
    FT_Library library = Library();
    FT_Face face = nullptr;
    if (!library || pixels <= 0 || size == 0 || FT_New_Memory_Face(library, data, FT_Long(size), 0, &face) != 0)
        return none;
    // Released on every way out, a failed allocation included.
    FaceOwner owner(face, FT_Done_Face);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) return none;
    const FT_Size_Metrics& m = face->size->metrics;
    font.ascent = int(std::ceil(double(m.ascender) / 64.0));
    int height = int(std::ceil(double(m.height) / 64.0));
    if (height <= 0) height = int(std::ceil(double(m.ascender - m.descender) / 64.0));
    font.Height = height > 0 ? height : pixels;
    return owner;
}

// Renders the characters into `font` and its atlas (one coverage byte a
// pixel, drawn as white with that alpha). The face's bytes are only read here.
bool BuildFont(const unsigned char* data, size_t size, int pixels, int style, TImageFont& font,
               std::vector<uint8_t>& atlas, int& atlasW, int& atlasH) {
    const FaceOwner faceOwner = OpenSizedFace(data, size, pixels, font);
    if (!faceOwner) return false;
    FT_Face face = faceOwner.get();

    const bool smooth = (style & 4) != 0;
    // Loaded as outlines first: a damaged glyph can measure thousands of
    // pixels a side, and is refused by its metrics before it is rendered.
    const FT_Int32 load = smooth ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO;
    const FT_Render_Mode mode = smooth ? FT_RENDER_MODE_LIGHT : FT_RENDER_MODE_MONO;
    std::vector<GlyphBitmap> bitmaps;
    // Pixels of all glyphs so far, with their clear border: past the atlas's
    // area they could never be packed, so the font is refused there.
    int64_t area = 0;
    bool fits = true;
    for (int c = kFirstChar; c < 256 && fits; ++c) {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
        if (index == 0 || FT_Load_Glyph(face, index, load) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        // Metrics are 26.6 fixed point; rendering may add a pixel each side.
        const FT_Pos mw = slot->metrics.width, mh = slot->metrics.height;
        if (mw < 0 || mh < 0 || mw / 64 + 2 > kMaxGlyphSide || mh / 64 + 2 > kMaxGlyphSide) continue;
        if (FT_Render_Glyph(slot, mode) != 0) continue;
        const FT_Bitmap& bm = slot->bitmap;
        if (int64_t(bm.width) > kMaxGlyphSide || int64_t(bm.rows) > kMaxGlyphSide) continue;
        area += (int64_t(bm.width) + 2) * (int64_t(bm.rows) + 2);
        if (area > int64_t(kMaxAtlasSide) * kMaxAtlasSide) {
            fits = false;
            break;
        }
        // A bitmap font may declare a glyph's box and give no bitmap for it.
        if (bm.width > 0 && bm.rows > 0 && (!bm.buffer || !CoverageReadable(bm.pixel_mode))) continue;
        Glyph& glyph = font.glyphs[c];
        font.present[c] = true;
        glyph.advance = float(slot->linearHoriAdvance) / 65536.0f;
        glyph.x0 = slot->bitmap_left;
        glyph.y0 = font.ascent - slot->bitmap_top;
        GlyphBitmap b;
        b.c = c;
        b.w = int(bm.width);
        b.h = int(bm.rows);
        b.coverage.resize(size_t(b.w) * size_t(b.h));
        for (int y = 0; y < b.h; ++y) {
            const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
            for (int x = 0; x < b.w; ++x)
                b.coverage[size_t(y) * size_t(b.w) + size_t(x)] = CoverageAt(row, x, bm.pixel_mode);
        }
        bitmaps.push_back(std::move(b));
    }
    // A font none of whose characters can be drawn is as good as damaged.
    if (!fits || bitmaps.empty()) return false;

    atlasW = 64;
    atlasH = 1;
    while (!Pack(bitmaps, atlasW, atlasH)) {
        atlasW *= 2;
        if (atlasW > kMaxAtlasSide) return false;
    }
    atlas.assign(size_t(atlasW) * size_t(atlasH), 0);
    for (const GlyphBitmap& b : bitmaps) {
        Glyph& glyph = font.glyphs[b.c];
        glyph.w = b.w;
        glyph.h = b.h;
        if (b.w == 0 || b.h == 0) {
            glyph.w = glyph.h = 0;
            continue;
        }
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x)
                atlas[size_t(b.y + y) * size_t(atlasW) + size_t(b.x + x)] = b.coverage[size_t(y) * size_t(b.w) + size_t(x)];
        glyph.uv = FrameRect{float(b.x) / float(atlasW), float(b.y) / float(atlasH), float(b.x + b.w) / float(atlasW),
                             float(b.y + b.h) / float(atlasH)};
    }
    return true;
}

TImageFont* DefaultFont() {
    FontGlobals& f = g_fonts;
    if (!f.defaultFont) {
        auto* font = new TImageFont;
        if (!BuildFont(reinterpret_cast<const unsigned char*>(DefaultFontFile().data()), DefaultFontFile().size(), kDefaultFontPixels, 4, *font, f.defaultAtlas,
                       f.defaultAtlasW, f.defaultAtlasH)) {
            delete font;
            return nullptr;
        }
        f.defaultFont = font;
    }
    // Each display gets its own copy of the atlas; the old one went with its display.
    if (f.defaultEpoch != g_drawing.displayEpoch || f.defaultFont->atlas == 0) {
        if (f.defaultFont->atlas) plat::DestroyTexture(f.defaultFont->atlas);
        f.defaultFont->atlas = plat::CreateCoverageTexture(f.defaultAtlasW, f.defaultAtlasH, f.defaultAtlas.data(), true);
        f.defaultEpoch = g_drawing.displayEpoch;
    }
    return f.defaultFont;
}

// Opens the face only as far as its line metrics: enough for Height() and to
// refuse a file that is no font at all, without rendering a glyph.
bool ReadFontMetrics(const std::string& bytes, int pixels, TImageFont& font) {
    return bool(OpenSizedFace(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), pixels, font));
}

}  // namespace

// What a font from a file was loaded from, and whether its glyphs are made.
struct LazyFontSource {
    std::string path;                          // as asked for, for the log
    std::string where;                         // absolute, for sharing
    int pixels = 0, style = 0;
    int epoch = 0;  // the display it was loaded on
    bool built = false, failed = false;
};

namespace {

// Renders a lazy font's glyphs and makes its atlas; false when they cannot be
// rendered, and the font then stands in for the default one from then on.
bool Complete(TImageFont& font) try {
    LazyFontSource& src = *font.lazy;
    if (src.built) return true;
    if (src.failed) return false;
    g_fonts.loadCache.clear();
    std::string bytes, why;
    std::vector<uint8_t> atlas;
    int w = 0, h = 0;
    TImageFont built;
    if (!plat::ReadFile(src.where, bytes, plat::kFontFileLimit, &why)) {
        src.failed = true;
        WriteLog("\tFont not loaded: " + src.path + " (" + why + ")");
        return false;
    }
    if (!BuildFont(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), src.pixels, src.style, built,
                   atlas, w, h)) {
        src.failed = true;
        WriteLog("\tFont not loaded: " + src.path + " (damaged or too large)");
        return false;
    }
    std::copy(std::begin(built.glyphs), std::end(built.glyphs), std::begin(font.glyphs));
    std::copy(std::begin(built.present), std::end(built.present), std::begin(font.present));
    font.atlas = plat::CreateCoverageTexture(w, h, atlas.data(), true);
    src.built = true;
    return true;
} catch (const std::bad_alloc&) {
    font.lazy->failed = true;
    return false;
}

}  // namespace

const TImageFont* FontInUse() {
    const TImageFont* font = g_drawing.font;
    if (!font) return DefaultFont();
    if (font->lazy && !font->lazy->built) {
        const bool built = Complete(*const_cast<TImageFont*>(font));
        // The file and the atlas's pixels were megabytes of scratch, freed
        // in the middle of a running screen where nothing else gives the
        // pages back.
        plat::TrimHeap();
        if (!built) return DefaultFont();
    }
    return font;
}

// A font that would not fit in memory is treated like a damaged one.
TImageFont* LoadFontFromMemory(const std::string& bytes, int size, int style) try {
    auto font = std::make_unique<TImageFont>();
    std::vector<uint8_t> atlas;
    int w = 0, h = 0;
    if (!BuildFont(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), size, style, *font, atlas, w,
                   h))
        return nullptr;
    // Without a display the font can still measure; it draws once loaded on one.
    font->atlas = plat::CreateCoverageTexture(w, h, atlas.data(), true);
    return font.release();
} catch (const std::bad_alloc&) {
    return nullptr;
}

std::string_view DefaultFontFile() {
    return std::string_view(reinterpret_cast<const char*>(wf_default_font_begin),
                            size_t(wf_default_font_end - wf_default_font_begin));
}

TImageFont* LoadFont(const std::string& path, int size, int style) try {
    // One file at one size and style renders the same glyphs: such loads
    // share a font.
    // Absolute: the glyphs are read after the loader has moved to another folder.
    const std::string where = !path.empty() && path[0] == '/' ? path : plat::CurrentDir() + "/" + path;
    for (TImageFont* held : g_fonts.fileFonts) {
        const LazyFontSource& key = *held->lazy;
        // A font made on an earlier display holds that display's atlas.
        if (key.where == where && key.epoch == g_drawing.displayEpoch && key.pixels == size && key.style == style) {
            ++held->shares;
            return held;
        }
    }
    std::shared_ptr<const std::string> bytes;
    for (const auto& [file, read] : g_fonts.loadCache)
        if (file == where) bytes = read;
    if (!bytes) {
        std::string read, why;
        if (!plat::ReadFile(path, read, plat::kFontFileLimit, &why)) {
            // Missing is an ordinary gap; a file that is there and refused is not.
            if (plat::Exists(path)) WriteLog("\tFont not loaded: " + path + " (" + why + ")");
            return nullptr;
        }
        bytes = std::make_shared<const std::string>(std::move(read));
        g_fonts.loadCache.emplace_back(where, bytes);
    }
    auto font = std::make_unique<TImageFont>();
    if (!ReadFontMetrics(*bytes, size, *font)) return nullptr;
    font->lazy = std::make_shared<LazyFontSource>(LazyFontSource{path, where, size, style, g_drawing.displayEpoch, false, false});
    g_fonts.fileFonts.push_back(font.get());
    return font.release();
} catch (const std::bad_alloc&) {
    return nullptr;
}

void FreeFont(TImageFont* font) {
    if (!font || font == g_fonts.defaultFont) return;
    if (--font->shares > 0) return;
    std::erase(g_fonts.fileFonts, font);
    if (g_fonts.fileFonts.empty()) g_fonts.loadCache.clear();
    if (g_drawing.font == font) g_drawing.font = nullptr;
    if (font->atlas && g_batch.texture == font->atlas) FlushDrawing();
    plat::DestroyTexture(font->atlas);
    delete font;
}

void SetFont(const TImageFont* font) { g_drawing.font = font; }
const TImageFont* CurrentFont() { return g_drawing.font; }

int MeasureText(const std::string& text) {
    const TImageFont* font = FontInUse();
    if (!font) return 0;
    int width = 0;
    for (unsigned char c : text)
        if (font->present[c]) width = int(float(width) + font->glyphs[c].advance);
    return width;
}

int Height() {
    // Known from the face's metrics: no need to render the glyphs for it.
    const TImageFont* set = g_drawing.font;
    if (set && !(set->lazy && set->lazy->failed)) return set->Height;
    const TImageFont* font = FontInUse();
    return font ? font->Height : 0;
}

void DrawString(const std::string& text, float x, float y) {
    if (g_drawRecord.on) [[unlikely]]
        RecordCall(DrawOp::Text, g_drawing.font, 0, x, y, 0, 0, &text);
    const TImageFont* font = FontInUse();
    if (!font || !font->atlas) return;
    // The pen moves exactly as MeasureText counts, so drawn and measured widths agree.
    int pen = 0;
    for (unsigned char c : text) {
        if (!font->present[c]) continue;
        const Glyph& g = font->glyphs[c];
        if (g.w > 0) {
            const float left = float(pen + g.x0), top = float(g.y0);
            EmitQuad(font->atlas, x, y, left, top, left + float(g.w), top + float(g.h), g.uv);
        }
        pen = int(float(pen) + g.advance);
    }
}

}  // namespace wf
