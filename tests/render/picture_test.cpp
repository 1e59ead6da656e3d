// PNG decoding from memory, the mask colour, strips cut into one texture with
// edge gutters, and what bad pictures give back.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

#include "tests/support/framework.h"
#include "render/picture.h"
#include "render/render_state.h"
#include "tests/render/png_fixtures.h"
#include "tests/support/memory_probe.h"

using namespace wf;
using wf::test::Rgba;

namespace {

const uint32_t kRed = Rgba(255, 0, 0), kGreen = Rgba(0, 255, 0), kBlue = Rgba(0, 0, 255);
const uint32_t kBlack = Rgba(0, 0, 0), kWhite = Rgba(255, 255, 255);

}  // namespace

TEST(PngDecode, KeepsEveryPixelAndItsAlphaTopRowFirst) {
    const std::vector<uint32_t> px = {kRed, kGreen, Rgba(10, 20, 30, 40), kBlue, kBlack, kWhite};
    Picture p;
    ASSERT_TRUE(DecodePng(test::EncodePng(3, 2, px), p));
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.pixels, px);
}

TEST(PngDecode, GreyWithAlphaBecomesRgba) {
    const uint8_t ga[] = {0, 255, 128, 255, 255, 0};  // grey, alpha pairs
    Picture p;
    ASSERT_TRUE(DecodePng(test::EncodePng(3, 1, ga, PNG_FORMAT_GA), p));
    ASSERT_EQ(p.pixels.size(), 3u);
    EXPECT_EQ(p.pixels[0], Rgba(0, 0, 0, 255));
    EXPECT_EQ(p.pixels[1], Rgba(128, 128, 128, 255));
    EXPECT_EQ(p.pixels[2] >> 24, 0u);
}

TEST(PngDecode, RefusesWhatIsNotAWholePng) {
    const std::string good = test::EncodePng(4, 4, std::vector<uint32_t>(16, kRed));
    std::string flipped = good;
    flipped[good.find("IDAT") + 6] ^= 0x55;  // damages the pixel data: its checksum fails
    const std::string cases[] = {"", "not a picture at all", good.substr(0, 8), good.substr(0, good.size() / 2),
                                 flipped};
    for (const std::string& bytes : cases) {
        Picture p;
        EXPECT_FALSE(DecodePng(bytes, p)) << "bytes: " << bytes.size();
        EXPECT_TRUE(p.pixels.empty());
    }
}

namespace {

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// One chunk as a PNG file holds it: length, type, data and checksum.
std::string Chunk(const std::string& type, const std::string& data) {
    std::string c;
    for (int shift = 24; shift >= 0; shift -= 8) c.push_back(char((data.size() >> shift) & 0xff));
    c += type + data;
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(c.data() + 4), uInt(c.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8) c.push_back(char((crc >> shift) & 0xff));
    return c;
}

// A header claiming an 8-bit RGBA picture of w x h, and nothing else.
std::string ClaimOnly(uint32_t w, uint32_t h) {
    std::string ihdr;
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(char((v >> shift) & 0xff));
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IEND", "");
}

}  // namespace

// Small files whose headers ask for gigabytes: refused without taking the
// memory, measured in a child with room for what each claims (the text
// chunk's 2 GB would otherwise just fail to allocate and hide the fault).
TEST(PngDecode, HugeClaimsAreRefusedBeforeTheirMemoryIsTaken) {
    const struct {
        const char* name;
        std::string bytes;
        int64_t capMb;
    } cases[] = {
        {"16384 x 16384 RGBA", ClaimOnly(16384, 16384), 1024},
        {"a text chunk of 2 GB",
         FromHex("89504e470d0a1a0a0000000d49484452000000010000000108000000003a7e9b557fffffff69545874"), 3072},
        {"4096 x 4096 RGBA", ClaimOnly(4096, 4096), 1024},
    };
    for (const auto& c : cases) {
        const test::ChildRun run = test::RunInChild(
            [&] {
                Picture p;
                return DecodePng(c.bytes, p);
            },
            c.capMb);
        EXPECT_TRUE(run.finished) << c.name;
        EXPECT_FALSE(run.result) << c.name;
        EXPECT_LT(run.peakGrowthKb, 16 * 1024) << c.name;
    }
}

TEST(PngDecode, CompletePicturesBeyondTheDecodeLimitsAreRefused) {
    const struct {
        int w, h;
        bool decodes;
    } cases[] = {{4096, 1, true}, {4097, 1, false}, {1, 4097, false}, {2048, 64, true}};
    for (const auto& c : cases) {
        const std::string bytes = test::EncodePng(c.w, c.h, std::vector<uint32_t>(size_t(c.w) * size_t(c.h), kRed));
        ASSERT_FALSE(bytes.empty());
        Picture p;
        EXPECT_EQ(DecodePng(bytes, p), c.decodes) << c.w << " x " << c.h;
        EXPECT_EQ(p.pixels.size(), c.decodes ? size_t(c.w) * size_t(c.h) : 0u);
    }
}

TEST(PngDecode, TextChunksAreSkippedAndOpaqueColourGainsFullAlpha) {
    const uint8_t rgb[] = {255, 0, 0, 0, 0, 255};
    const std::string plain = test::EncodePng(2, 1, rgb, PNG_FORMAT_RGB);
    // A text chunk after the header, of the kind the file may carry but we never read.
    const std::string withText = plain.substr(0, 33) + Chunk("tEXt", std::string("Comment\0hello", 13)) +
                                 Chunk("iTXt", std::string("Title\0\0\0\0\0words", 15)) + plain.substr(33);
    for (const std::string& bytes : {plain, withText}) {
        Picture p;
        ASSERT_TRUE(DecodePng(bytes, p));
        EXPECT_EQ(p.pixels, (std::vector<uint32_t>{kRed, kBlue}));
    }
}

TEST(PngDecode, MaskClearsOnlyPureBlack) {
    Picture p;
    p.width = 4;
    p.height = 1;
    p.pixels = {kBlack, Rgba(1, 0, 0), Rgba(0, 0, 0, 128), Rgba(0, 0, 1)};
    ApplyMask(p);
    EXPECT_EQ(p.pixels[0], 0u);
    EXPECT_EQ(p.pixels[1], Rgba(1, 0, 0));
    EXPECT_EQ(p.pixels[2], 0u);  // black of any alpha is the mask colour
    EXPECT_EQ(p.pixels[3], Rgba(0, 0, 1));
}

TEST(Strips, CellsAreTakenLeftToRightTopToBottomFromFirst) {
    // Six 2x2 cells in a 3x2 grid; keep cells 2, 3 and 4.
    const std::vector<uint32_t> colours = {kRed, kGreen, kBlue, kWhite, Rgba(9, 9, 9), Rgba(7, 7, 7)};
    Picture p;
    p.width = 6;
    p.height = 4;
    p.pixels = test::CellPicture(2, 2, 3, 2, colours);
    const FrameLayout l = LayoutFrames(2, 2, 3, 1);
    std::vector<uint32_t> tex;
    ASSERT_TRUE(CutFrames(p, 2, l, tex));
    ASSERT_EQ(tex.size(), size_t(l.textureWidth * l.textureHeight));
    const std::vector<FrameRect> rects = FrameRects(l);
    ASSERT_EQ(rects.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Every texel from one gutter to the other, corners included, is the cell's colour.
        const int x0 = int(rects[i].u0 * float(l.textureWidth) + 0.5f);
        const int y0 = int(rects[i].v0 * float(l.textureHeight) + 0.5f);
        EXPECT_EQ(int(rects[i].u1 * float(l.textureWidth) + 0.5f) - x0, 2);
        EXPECT_EQ(int(rects[i].v1 * float(l.textureHeight) + 0.5f) - y0, 2);
        for (int y = y0 - 1; y <= y0 + 2; ++y)
            for (int x = x0 - 1; x <= x0 + 2; ++x)
                EXPECT_EQ(tex[size_t(y * l.textureWidth + x)], colours[size_t(2 + i)]) << "frame " << i;
    }
}

TEST(Strips, GutterRepeatsEachEdgeOfItsOwnCell) {
    // One 3x3 cell with distinct pixels: the border around it copies the nearest edge pixel.
    Picture p;
    p.width = p.height = 3;
    for (uint32_t i = 0; i < 9; ++i) p.pixels.push_back(Rgba(int(i) * 20, 0, 0));
    const FrameLayout l = LayoutFrames(3, 3, 1, 1);
    std::vector<uint32_t> tex;
    ASSERT_TRUE(CutFrames(p, 0, l, tex));
    ASSERT_EQ(l.textureWidth, 5);
    auto at = [&](int x, int y) { return tex[size_t(y * 5 + x)]; };
    EXPECT_EQ(at(0, 0), p.pixels[0]);
    EXPECT_EQ(at(4, 0), p.pixels[2]);
    EXPECT_EQ(at(0, 4), p.pixels[6]);
    EXPECT_EQ(at(4, 4), p.pixels[8]);
    EXPECT_EQ(at(2, 0), p.pixels[1]);
    EXPECT_EQ(at(0, 2), p.pixels[3]);
    EXPECT_EQ(at(2, 2), p.pixels[4]);
}

TEST(Strips, AskingForMoreCellsThanThePictureHoldsFails) {
    Picture p;
    p.width = 5;  // two whole 2-pixel cells across; the odd column is no cell
    p.height = 2;
    p.pixels.assign(10, kRed);
    std::vector<uint32_t> tex;
    EXPECT_TRUE(CutFrames(p, 0, LayoutFrames(2, 2, 2, 1), tex));
    EXPECT_FALSE(CutFrames(p, 1, LayoutFrames(2, 2, 2, 1), tex));
    EXPECT_FALSE(CutFrames(p, 0, LayoutFrames(2, 2, 3, 1), tex));
    EXPECT_FALSE(CutFrames(p, 0, LayoutFrames(4, 4, 1, 1), tex));
}

// Strips wrap into rows no wider than 4096 pixels, and take no more texture
// than their cells need: the last row is as full as it can be, the shape as
// square as that allows.
TEST(Strips, CellsWrapIntoTheSmallestTextureWithinTheLimit) {
    struct Case {
        int w, h, count, wantW, wantH;
    };
    const Case cases[] = {
        {32, 32, 256, 16 * 34, 16 * 34},  // a sprite sheet: 16 x 16 cells, none spare
        {32, 32, 32, 8 * 34, 4 * 34},     // 8 x 4 rather than one row of 32
        {30, 10, 500, 10 * 32, 50 * 12},  // 10 x 50 cells: exactly 500, the squarest
        {64, 64, 7, 7 * 66, 66},          // a prime count: one row, nothing spare
        {5000, 8, 3, 5002, 3 * 10},       // cells wider than 4096 get a row each
    };
    for (const Case& c : cases) {
        const FrameLayout l = LayoutFrames(c.w, c.h, c.count, 1);
        EXPECT_EQ(l.textureWidth, c.wantW) << c.w << "x" << c.h << " x" << c.count;
        EXPECT_EQ(l.textureHeight, c.wantH) << c.w << "x" << c.h << " x" << c.count;
        EXPECT_GE(l.columns * (l.textureHeight / (c.h + 2)), c.count);
    }
}

class ImagesHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartHeadless());
    }
    void TearDown() override {
        ResetRenderServices();
        plat::Stop();
    }
};

TEST_F(ImagesHeadless, HandleFollowsTheAutomaticCentreSwitch) {
    const std::string png = test::EncodePng(6, 2, test::CellPicture(3, 2, 2, 1, {kRed, kBlue}));
    TImage* plain = LoadImageStripFromMemory(png, 3, 2, 0, 2, 0);
    SetAutoMidHandle(true);
    TImage* centred = LoadImageStripFromMemory(png, 3, 2, 0, 2, IMG_FILTERED);
    TImage* blank = CreateBlankImage(7, 5, 1, 0);
    ASSERT_TRUE(plain && centred && blank);
    EXPECT_EQ(plain->handle_x, 0.0f);
    EXPECT_EQ(plain->handle_y, 0.0f);
    EXPECT_EQ(centred->handle_x, 1.5f);
    EXPECT_EQ(centred->handle_y, 1.0f);
    EXPECT_EQ(blank->handle_x, 3.5f);
    EXPECT_EQ(blank->handle_y, 2.5f);
    EXPECT_EQ(centred->frames.size(), 2u);
    EXPECT_EQ(centred->flags, IMG_FILTERED);
    EXPECT_EQ(blank->flags, IMG_DYNAMIC);  // always dynamic
    EXPECT_NE(plain->texture, 0u);
    FreeImage(plain);
    FreeImage(centred);
    FreeImage(blank);
}

TEST_F(ImagesHeadless, MissingOrBrokenFilesAndBadCellsGiveNone) {
    const std::string dir = ::testing::TempDir() + "wf_render_pictures";
    std::filesystem::create_directories(dir);
    const std::string good = test::EncodePng(4, 4, std::vector<uint32_t>(16, kRed));
    ASSERT_TRUE(test::WriteBytes(dir + "/good.png", good));
    ASSERT_TRUE(test::WriteBytes(dir + "/broken.png", good.substr(0, good.size() - 20)));

    TImage* ok = LoadImageFile(dir + "/good.png", 0);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->width, 4);
    FreeImage(ok);
    EXPECT_EQ(LoadImageFile(dir + "/broken.png", 0), nullptr);
    EXPECT_EQ(LoadImageFile(dir + "/absent.png", 0), nullptr);
    EXPECT_EQ(LoadImageStrip(dir + "/absent.png", 2, 2, 0, 1, 0), nullptr);
    const struct {
        int cw, ch, first, count;
    } bad[] = {{0, 2, 0, 1}, {2, -1, 0, 1}, {2, 2, -1, 1}, {2, 2, 0, 0}, {2, 2, 3, 2}, {5, 5, 0, 1}};
    for (const auto& b : bad)
        EXPECT_EQ(LoadImageStripFromMemory(good, b.cw, b.ch, b.first, b.count, 0), nullptr)
            << b.cw << "x" << b.ch << " from " << b.first << " count " << b.count;
    EXPECT_EQ(CreateBlankImage(0, 5, 1, 0), nullptr);
    std::filesystem::remove_all(dir);
}

TEST_F(ImagesHeadless, DrawingNoImageOrAMissingFrameQueuesNothing) {
    const std::string png = test::EncodePng(2, 2, std::vector<uint32_t>(4, kRed));
    TImage* image = LoadImageStripFromMemory(png, 2, 2, 0, 1, 0);
    ASSERT_NE(image, nullptr);
    DrawImageFrame(nullptr, 10, 10, 0);
    DrawImageFrame(image, 10, 10, 1);
    DrawImageFrame(image, 10, 10, -1);
    EXPECT_EQ(g_batch.quads, 0);
    DrawImageFrame(image, 10, 10, 0);
    EXPECT_EQ(g_batch.quads, 1);
    FreeImage(image);
    EXPECT_EQ(g_batch.quads, 0);  // freeing sends what used its texture first
}
