// PNG decoding from memory, the mask colour, strips cut into one texture with
// edge gutters, and what bad pictures give back.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/framework.h"
#include "render/picture.h"
#include "render/render_state.h"
#include "tests/render/png_fixtures.h"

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

TEST(Strips, ManySmallCellsWrapIntoRowsWithinTheTextureLimit) {
    const FrameLayout l = LayoutFrames(30, 10, 500, 1);
    EXPECT_LE(l.textureWidth, 4096);
    EXPECT_EQ(l.columns, 4096 / 32);
    EXPECT_EQ(l.textureHeight, ((500 + l.columns - 1) / l.columns) * 12);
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
