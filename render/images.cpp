// Images: PNG pictures and strips decoded with libpng into one texture per
// image, blank dynamic images, copies of the back buffer into an image or a
// pixmap, and the automatic centre handle.
#include <png.h>

#include <algorithm>
#include <cstring>

#include "app/log.h"
#include "render/picture.h"
#include "render/render_state.h"

namespace wf {

// ------------------------------------------------------------ pictures

bool DecodePng(const std::string& bytes, Picture& out) {
    out = Picture{};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide || image.height > kMaxPictureSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint32_t> pixels(size_t(image.width) * size_t(image.height));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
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
    l.columns = std::clamp(4096 / pitchX, 1, count);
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

TImage* LoadImageFile(const std::string& path, int flags) {
    std::string bytes;
    Picture picture;
    if (!ReadImageFile(path, bytes) || !ReadPicture(bytes, flags, picture)) return nullptr;
    return MakeImage(picture, picture.width, picture.height, 0, 1, flags);
}

TImage* LoadImageStrip(const std::string& path, int cellWidth, int cellHeight, int first, int count, int flags) {
    std::string bytes;
    if (!ReadImageFile(path, bytes)) return nullptr;
    return LoadImageStripFromMemory(bytes, cellWidth, cellHeight, first, count, flags);
}

TImage* LoadImageStripFromMemory(const std::string& bytes, int cellWidth, int cellHeight, int first, int count,
                                 int flags) {
    Picture picture;
    if (cellWidth <= 0 || cellHeight <= 0 || count <= 0 || first < 0) return nullptr;
    if (!ReadPicture(bytes, flags, picture)) return nullptr;
    return MakeImage(picture, cellWidth, cellHeight, first, count, flags);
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

}  // namespace wf
