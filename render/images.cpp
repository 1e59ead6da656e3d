// Images: PNG pictures and strips decoded with libpng into one texture per
// image, blank dynamic images, copies of the back buffer into an image or a
// pixmap, and the automatic centre handle.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/log.h"
#include "render/picture.h"
#include "render/render_state.h"

namespace wf {

// ------------------------------------------------------------ pictures

namespace {

// The bytes libpng reads from, and where it has got to.
struct PngSource {
    const std::string* bytes;
    size_t pos;
};

void ReadPngBytes(png_structp png, png_bytep out, size_t length) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
    if (s->bytes->size() - s->pos < length) png_error(png, "truncated");
    std::memcpy(out, s->bytes->data() + s->pos, length);
    s->pos += length;
}

// A damaged picture is reported by the loaders of the shared assets, not on stderr.
[[noreturn]] void QuietPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnorePngWarning(png_structp, png_const_charp) {}

// Chunks we never use, skipped unread: a text chunk may claim up to 2 GB.
const png_byte kIgnoredChunks[] = {'t', 'E', 'X', 't', '\0', 'z', 'T', 'X', 't', '\0', 'i', 'T', 'X', 't', '\0',
                                   'i', 'C', 'C', 'P', '\0', 's', 'P', 'L', 'T', '\0', 'e', 'X', 'I', 'f', '\0'};

// libpng reports errors by longjmp, so the two steps below hold nothing that
// needs a destructor; the caller owns every buffer.
bool ReadPngHeader(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxDecodedSide, kMaxDecodedSide);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_chunk_cache_max(png, 32);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, int(sizeof kIgnoredChunks / 5));
    png_read_info(png, info);
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    if (width == 0 || height == 0 || width > kMaxDecodedSide || height > kMaxDecodedSide ||
        uint64_t(width) * height > kMaxDecodedPixels)
        return false;
    // Whatever the file holds becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_scale_16(png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == size_t(width) * 4;
}

bool ReadPngRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool DecodePng(const std::string& bytes, Picture& out) {
    out = Picture{};
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietPngError, IgnorePngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    PngSource source{&bytes, 0};
    png_uint_32 width = 0, height = 0;
    std::vector<uint32_t> pixels;
    std::vector<png_bytep> rows;
    if (ok) {
        png_set_read_fn(png, &source, ReadPngBytes);
        ok = ReadPngHeader(png, info, width, height);
    }
    // Only now, with the size known to be one we can use, is memory taken.
    try {
        if (ok) {
            pixels.resize(size_t(width) * size_t(height));
            rows.resize(height);
            for (png_uint_32 y = 0; y < height; ++y)
                rows[y] = reinterpret_cast<png_bytep>(pixels.data() + size_t(y) * size_t(width));
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ok = ok && ReadPngRows(png, rows.data());
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) return false;
    out.width = int(width);
    out.height = int(height);
    out.pixels = std::move(pixels);
    return true;
}

void ApplyMask(Picture& picture) {
    for (uint32_t& p : picture.pixels)
        if ((p & 0x00ffffffu) == 0) p = 0;
}

FrameLayout LayoutFrames(int cellWidth, int cellHeight, int count, int gutter) {
    FrameLayout l;
    l.cellWidth = cellWidth;
    l.cellHeight = cellHeight;
    l.count = count;
    l.gutter = gutter;
    if (cellWidth <= 0 || cellHeight <= 0 || count <= 0) return l;
    const int pitchX = cellWidth + 2 * gutter, pitchY = cellHeight + 2 * gutter;
    // Rows of at most 4096 pixels keep strips of small cells within any
    // driver's texture size; a wider single cell gets a row of its own.
    // Within that, the column count that wastes the fewest cells in the last
    // row, and of those the squarest (the wider on a tie): texture memory
    // is the texture's area.
    const int most = std::clamp(4096 / pitchX, 1, count);
    int64_t bestArea = -1, bestSkew = 0;
    for (int columns = 1; columns <= most; ++columns) {
        const int64_t w = int64_t(columns) * pitchX, h = int64_t((count + columns - 1) / columns) * pitchY;
        const int64_t area = w * h, skew = w > h ? w - h : h - w;
        if (bestArea < 0 || area < bestArea || (area == bestArea && skew <= bestSkew)) {
            bestArea = area;
            bestSkew = skew;
            l.columns = columns;
        }
    }
    const int rows = (count + l.columns - 1) / l.columns;
    l.textureWidth = l.columns * pitchX;
    l.textureHeight = rows * pitchY;
    return l;
}

std::vector<FrameRect> FrameRects(const FrameLayout& l) {
    std::vector<FrameRect> rects;
    if (l.columns <= 0) return rects;
    const float tw = float(l.textureWidth), th = float(l.textureHeight);
    for (int i = 0; i < l.count; ++i) {
        const int x = (i % l.columns) * (l.cellWidth + 2 * l.gutter) + l.gutter;
        const int y = (i / l.columns) * (l.cellHeight + 2 * l.gutter) + l.gutter;
        rects.push_back(FrameRect{float(x) / tw, float(y) / th, float(x + l.cellWidth) / tw,
                                  float(y + l.cellHeight) / th});
    }
    return rects;
}

bool CutFrames(const Picture& picture, int first, const FrameLayout& l, std::vector<uint32_t>& texture) {
    const int cw = l.cellWidth, ch = l.cellHeight, g = l.gutter;
    if (cw <= 0 || ch <= 0 || l.count <= 0 || first < 0) return false;
    const int across = picture.width / cw;
    const int cells = across * (picture.height / ch);
    if (int64_t(first) + l.count > cells) return false;
    texture.assign(size_t(l.textureWidth) * size_t(l.textureHeight), 0u);
    for (int i = 0; i < l.count; ++i) {
        const int cell = first + i;
        const int sx = (cell % across) * cw, sy = (cell / across) * ch;
        const int dx = (i % l.columns) * (cw + 2 * g) + g, dy = (i / l.columns) * (ch + 2 * g) + g;
        for (int row = -g; row < ch + g; ++row) {
            const int srcRow = std::clamp(row, 0, ch - 1);
            const uint32_t* src = picture.pixels.data() + size_t(sy + srcRow) * size_t(picture.width) + size_t(sx);
            uint32_t* dst = texture.data() + size_t(dy + row) * size_t(l.textureWidth) + size_t(dx);
            std::copy(src, src + cw, dst);
            for (int k = 1; k <= g; ++k) {
                dst[-k] = src[0];
                dst[cw - 1 + k] = src[cw - 1];
            }
        }
    }
    return true;
}

// --------------------------------------------------------------- images

namespace {

void PlaceHandle(TImage& image) {
    image.handle_x = g_drawing.autoMidHandle ? float(image.width) * 0.5f : 0.0f;
    image.handle_y = g_drawing.autoMidHandle ? float(image.height) * 0.5f : 0.0f;
}

TImage* NewImage(const FrameLayout& layout, plat::TextureId texture, int width, int height, int flags) {
    auto* image = new TImage;
    image->width = width;
    image->height = height;
    image->flags = flags;
    image->frames = FrameRects(layout);
    image->texture = texture;
    image->textureWidth = layout.textureWidth;
    image->textureHeight = layout.textureHeight;
    PlaceHandle(*image);
    return image;
}

TImage* MakeImage(const Picture& picture, int cellWidth, int cellHeight, int first, int count, int flags) {
    const FrameLayout layout = LayoutFrames(cellWidth, cellHeight, count, 1);
    if (layout.columns <= 0 || layout.textureWidth > kMaxPictureSide || layout.textureHeight > kMaxPictureSide)
        return nullptr;
    std::vector<uint32_t> pixels;
    if (!CutFrames(picture, first, layout, pixels)) return nullptr;
    const plat::TextureId texture =
        plat::CreateTexture(layout.textureWidth, layout.textureHeight, pixels.data(), (flags & IMG_FILTERED) != 0);
    if (!texture) return nullptr;
    return NewImage(layout, texture, cellWidth, cellHeight, flags);
}

bool ReadPicture(const std::string& bytes, int flags, Picture& picture) {
    if (!DecodePng(bytes, picture)) return false;
    if (flags & IMG_MASKED) ApplyMask(picture);
    return true;
}

}  // namespace

void SetAutoMidHandle(bool on) { g_drawing.autoMidHandle = on; }

namespace {

// A missing image is the caller's ordinary gap; one that is there and is
// refused (too large, a folder, a device) is worth a log line.
bool ReadImageFile(const std::string& path, std::string& bytes) {
    std::string why;
    if (plat::ReadFile(path, bytes, plat::kImageFileLimit, &why)) return true;
    if (plat::Exists(path)) WriteLog("\tImage not loaded: " + path + " (" + why + ")");
    return false;
}

}  // namespace

// A picture that would not fit in memory leaves its slot empty like any
// other unusable file; the loaders of the shared assets log it.
TImage* LoadImageFile(const std::string& path, int flags) try {
    std::string bytes;
    Picture picture;
    if (!ReadImageFile(path, bytes) || !ReadPicture(bytes, flags, picture)) return nullptr;
    return MakeImage(picture, picture.width, picture.height, 0, 1, flags);
} catch (const std::bad_alloc&) {
    return nullptr;
}

TImage* LoadImageStrip(const std::string& path, int cellWidth, int cellHeight, int first, int count, int flags) try {
    std::string bytes;
    if (!ReadImageFile(path, bytes)) return nullptr;
    return LoadImageStripFromMemory(bytes, cellWidth, cellHeight, first, count, flags);
} catch (const std::bad_alloc&) {
    return nullptr;
}

TImage* LoadImageStripFromMemory(const std::string& bytes, int cellWidth, int cellHeight, int first, int count,
                                 int flags) try {
    Picture picture;
    if (cellWidth <= 0 || cellHeight <= 0 || count <= 0 || first < 0) return nullptr;
    if (!ReadPicture(bytes, flags, picture)) return nullptr;
    return MakeImage(picture, cellWidth, cellHeight, first, count, flags);
} catch (const std::bad_alloc&) {
    return nullptr;
}

TImage* CreateBlankImage(int width, int height, int frames, int flags) {
    if (width <= 0 || height <= 0) return nullptr;
    flags |= IMG_DYNAMIC;
    // No gutter: frame 0 starts at the texture's corner, where captures land.
    const FrameLayout layout = LayoutFrames(width, height, std::max(frames, 1), 0);
    if (layout.textureWidth > kMaxPictureSide || layout.textureHeight > kMaxPictureSide) return nullptr;
    const plat::TextureId texture =
        plat::CreateTexture(layout.textureWidth, layout.textureHeight, nullptr, (flags & IMG_FILTERED) != 0);
    if (!texture) return nullptr;
    return NewImage(layout, texture, width, height, flags);
}

// The area is in window pixels (the back buffer's own), not logical ones: a
// capture of the whole window is DisplayWidth x DisplayHeight at (0, 0).
void CaptureToImage(TImage* image, int x, int y) {
    if (!image || !(image->flags & IMG_DYNAMIC)) return;
    FlushDrawing();
    plat::CopyToTexture(image->texture, x, y, image->width, image->height);
}

TPixmap* GrabPixmap(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || int64_t(w) * h > int64_t(kMaxPictureSide) * kMaxPictureSide) return nullptr;
    FlushDrawing();
    auto* pixmap = new TPixmap;
    pixmap->width = w;
    pixmap->height = h;
    pixmap->pixels.resize(size_t(w) * size_t(h));
    if (!plat::ReadPixels(x, y, w, h, pixmap->pixels.data())) {
        delete pixmap;
        return nullptr;
    }
    return pixmap;
}

void FreeImage(TImage* image) {
    if (!image) return;
    if (g_batch.texture == image->texture) FlushDrawing();
    plat::DestroyTexture(image->texture);
    delete image;
}

void FreePixmap(TPixmap* pixmap) { delete pixmap; }

namespace {
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void NoPngFlush(png_structp) {}
}  // namespace

bool EncodePng(const TPixmap& pixmap, int level, std::string& out) {
    out.clear();
    if (pixmap.width <= 0 || pixmap.height <= 0 || pixmap.width > kMaxPictureSide ||
        pixmap.height > kMaxPictureSide || pixmap.pixels.size() != size_t(pixmap.width) * size_t(pixmap.height))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, &AppendPngBytes, &NoPngFlush);
    png_set_compression_level(png, std::clamp(level, 0, 9));
    png_set_IHDR(png, info, png_uint_32(pixmap.width), png_uint_32(pixmap.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // rgba with red in the lowest byte is PNG's byte order on a little-endian machine.
    std::vector<png_byte> row(size_t(pixmap.width) * 4);
    for (int y = 0; y < pixmap.height; ++y) {
        const uint32_t* src = pixmap.pixels.data() + size_t(y) * size_t(pixmap.width);
        for (int x = 0; x < pixmap.width; ++x) {
            const uint32_t p = src[x];
            row[size_t(x) * 4 + 0] = png_byte(p & 0xff);
            row[size_t(x) * 4 + 1] = png_byte((p >> 8) & 0xff);
            row[size_t(x) * 4 + 2] = png_byte((p >> 16) & 0xff);
            row[size_t(x) * 4 + 3] = png_byte((p >> 24) & 0xff);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace wf
