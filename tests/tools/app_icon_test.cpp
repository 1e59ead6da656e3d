// The desktop icons: a picture letterboxed to a square, scaled by area with
// its see-through parts kept see-through, the source's header bounded before
// decoding, and the built icons at every size the icon theme is given.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/app_icon.h"
#include "tools/canvas.h"

namespace {

using namespace wf::tools;

Image Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Image image = MakeImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = PixelAt(image, x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        }
    return image;
}

std::vector<uint8_t> Px(const Image& image, int x, int y) {
    const uint8_t* p = PixelAt(image, x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(AppIcon, AWidePictureIsCentredBetweenTransparentBands) {
    // 8x4 opaque red on an 8x8 square: rows 0-1 and 6-7 empty, 2-5 red.
    const Image icon = SquareIcon(Filled(8, 4, 200, 10, 10, 255), 8);
    ASSERT_EQ(icon.width, 8);
    ASSERT_EQ(icon.height, 8);
    for (int y = 0; y < 8; ++y) {
        const std::vector<uint8_t> red{200, 10, 10, 255}, empty{0, 0, 0, 0};
        const bool inside = y >= 2 && y < 6;
        for (int x : {0, 7}) EXPECT_EQ(Px(icon, x, y), inside ? red : empty) << x << "," << y;
    }
    // A tall picture: the bands are at the sides.
    const Image tall = SquareIcon(Filled(2, 4, 20, 200, 20, 255), 4);
    EXPECT_EQ(Px(tall, 0, 1)[3], 0);
    EXPECT_EQ(Px(tall, 1, 1)[3], 255);
    EXPECT_EQ(Px(tall, 3, 1)[3], 0);
}

TEST(AppIcon, ShrinkingAveragesCoverageWithoutDarkeningEdges) {
    // Left half opaque orange, right half transparent: one pixel, half opaque,
    // still orange (a plain average would pull it towards black).
    Image source = Filled(2, 2, 0, 0, 0, 0);
    for (int y = 0; y < 2; ++y) {
        uint8_t* p = PixelAt(source, 0, y);
        p[0] = 240, p[1] = 160, p[2] = 40, p[3] = 255;
    }
    EXPECT_EQ(Px(SquareIcon(source, 1), 0, 0), (std::vector<uint8_t>{240, 160, 40, 128}));
    // Pure black is see-through, as the game draws it.
    Image masked = Filled(2, 2, 0, 0, 0, 255);
    uint8_t* white = PixelAt(masked, 1, 1);
    white[0] = white[1] = white[2] = 255;
    EXPECT_EQ(Px(SquareIcon(masked, 1), 0, 0), (std::vector<uint8_t>{255, 255, 255, 64}));
}

TEST(AppIcon, EnlargingRepeatsPixels) {
    Image source = Filled(2, 2, 10, 20, 30, 255);
    uint8_t* p = PixelAt(source, 1, 0);
    p[0] = 250;
    const Image icon = SquareIcon(source, 4);
    EXPECT_EQ(Px(icon, 0, 0)[0], 10);
    EXPECT_EQ(Px(icon, 1, 1)[0], 10);
    EXPECT_EQ(Px(icon, 2, 0)[0], 250);
    EXPECT_EQ(Px(icon, 3, 1)[0], 250);
    EXPECT_EQ(Px(icon, 3, 3)[0], 10);
}

TEST(AppIcon, SourceHeadersAreCheckedBeforeDecoding) {
    const std::vector<uint8_t> good = EncodePng(Filled(3, 2, 1, 2, 3, 255));
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeIconSource(good, image, error)) << error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);

    auto withSides = [&](uint32_t w, uint32_t h) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = uint8_t(w >> (24 - 8 * i));
            bytes[20 + i] = uint8_t(h >> (24 - 8 * i));
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case bad[] = {
        {"empty", {}},
        {"not a PNG", std::vector<uint8_t>(64, 'x')},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"a side past the limit", withSides(kIconSourceMaxSide + 1, 2)},
        {"a huge picture", withSides(0x7fffffff, 0x7fffffff)},
        {"a zero side", withSides(0, 2)},
        {"cut after the header", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
    };
    for (const Case& c : bad) {
        error.clear();
        EXPECT_FALSE(DecodeIconSource(c.bytes, image, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(AppIcon, TheBuiltIconsHaveEverySize) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const std::string path = std::string(WF_DIST_DIR) + "/../icons/hicolor/" + side + "x" + side + "/apps/zandrop.png";
        Image icon;
        std::string error;
        ASSERT_TRUE(LoadIconSource(path, icon, error)) << error;
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
        // The game's emblem is a rounded tile: its corners are (nearly) see-through,
        // its middle row is solid from edge to edge.
        int middle = 0;
        for (int x = 0; x < size; ++x) middle += Px(icon, x, size / 2)[3] == 255;
        EXPECT_LT(int(Px(icon, 0, 0)[3]), 64) << path;
        EXPECT_LT(int(Px(icon, size - 1, size - 1)[3]), 64) << path;
        EXPECT_GE(middle, size * 9 / 10) << path;
    }
}

}  // namespace
