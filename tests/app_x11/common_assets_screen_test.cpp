// The shared assets as they come out of the build, loaded and drawn on the
// real back end: the splash, the icon sheet drawn large, the logos, the
// fonts and the option widgets with the real icons. Each screen is read back,
// checked at a few telling pixels and saved as a PNG for a person to look at
// (in $WF_SHOT_DIR, by default the temp folder).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/log.h"
#include "render/text.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb At(const TPixmap* p, int x, int y) {
    uint32_t v = p->pixels[size_t(y) * size_t(p->width) + size_t(x)];
    return Rgb{int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255)};
}

class CommonAssetsScreen : public ::testing::Test {
protected:
    std::unique_ptr<test::ScratchGame> game;
    void SetUp() override {
        game = std::make_unique<test::ScratchGame>("assets", true);
        plat::StartOptions o;
        o.backend = plat::Backend::Real;
        ASSERT_TRUE(plat::Start(o)) << plat::LastError();
        ResetAll();
        OpenLog((game->files() / "Debug.txt").string());
        ASSERT_TRUE(OpenDisplay(800, 600, 0, 60, 0));
        SetLogicalSize(1280, 960);
        LoadCommonObjects();  // shows the splash: GraphicsOpen is still 0
    }
    void TearDown() override {
        CloseDisplay();
        CloseLog();
        plat::Stop();
        game.reset();
    }

    // Reads the frame drawn so far, saves it and presents it.
    TPixmap* Shot(const std::string& name) {
        FlushDrawing();
        TPixmap* p = GrabPixmap(0, 0, 800, 600);
        test::SaveShot(p, name);
        Flip(0);
        return p;
    }
};

TEST_F(CommonAssetsScreen, EveryAssetLoadsFromTheBuiltFolder) {
    EXPECT_EQ(GraphicsOpen, 1);
    for (int slot = 1; slot <= 13; ++slot) EXPECT_NE(FixedFonts[slot], nullptr) << "fixed font " << slot;
    for (int f = 0; f < 3; ++f)
        for (int s = 0; s <= 8; ++s) EXPECT_NE(FontFamilies[f * 10 + s], nullptr) << f + 1 << "," << s;
    ASSERT_NE(IconStrip, nullptr);
    ASSERT_NE(IconStripSharp, nullptr);
    EXPECT_EQ(IconStrip->frames.size(), 64u);
    EXPECT_NE(LogoImage, nullptr);
    EXPECT_NE(SiteLogoImage, nullptr);
    EXPECT_NE(JingleSound, 0);
    // At 800 wide the fonts are scaled by 1.2 and 1.4: slot 1 is 28 px, slot 2 is 22.
    SetFont(FixedFonts[1]);
    int h1 = Height();
    SetFont(FixedFonts[9]);
    EXPECT_GT(h1, Height());
}

TEST_F(CommonAssetsScreen, SplashIconSheetLogosAndFonts) {
    // The splash: the backdrop alone, dark red bands growing brighter.
    BeginFrame(1);
    ResetDrawState();
    DrawBackdrop();
    TPixmap* splash = Shot("splash");
    Rgb topLeft = At(splash, 5, 5), bottomRight = At(splash, 795, 595);
    EXPECT_GT(bottomRight.r, topLeft.r);
    EXPECT_EQ(topLeft.g, 0);
    FreePixmap(splash);

    // The icon sheet at scale 4 over mid grey, 8 cells a row, with the logos
    // and a line in each font family below.
    BeginFrame(1);
    ResetDrawState();
    SetTint(90, 90, 90);
    DrawRect(0, 0, 1280, 960);
    ResetDrawState();
    SetZoom(4);
    for (int i = 0; i < 64; ++i) DrawSprite(IconStripSharp, 20 + (i % 8) * 72, 20 + (i / 8) * 72, i, COUNT_IMAGES);
    SetZoom(1.5f);
    DrawImageFrame(LogoImage, 900, 200, 0);
    DrawImageFrame(SiteLogoImage, 900, 450, 0);
    SetZoom(1);
    const char* names[3] = {"Main face: Quillan's Zandrop 0123", "Second face: Redefine Controls",
                            "Display: HISCORES"};
    for (int f = 1; f <= 3; ++f) {
        SelectFont(f, 4);
        DrawTextAligned(20, 600 + f * 70, names[f - 1], 0, 0);
    }
    TPixmap* sheet = Shot("icons");
    // Black in the sheet is see-through: the grey shows in the corner of cell 0.
    Rgb corner = At(sheet, int(21 * 800 / 1280.0), int(21 * 600 / 960.0));
    EXPECT_NEAR(corner.r, 90, 6);
    // The pointer (cell 63) draws something other than the grey.
    int px = int((20 + 7 * 72 + 6) * 800 / 1280.0), py = int((20 + 7 * 72 + 6) * 600 / 960.0);
    Rgb pointer = At(sheet, px, py);
    EXPECT_FALSE(std::abs(pointer.r - 90) < 4 && std::abs(pointer.g - 90) < 4) << px << "," << py;
    FreePixmap(sheet);
}

TEST_F(CommonAssetsScreen, WidgetsWithTheRealIcons) {
    BeginFrame(1);
    ResetDrawState();
    DrawBackdrop();
    OptionsOffset = 0;
    MouseX = MouseY = -100;
    SetFont(FixedFonts[2]);
    OptionSlider(60, 100, 100, "Master Volume");
    KeyBindButton(0, 100, 200);
    KeyBindButton(10, 180, 200);
    OptionSelector(SET_FULLSCREEN, 100, 320, 13, "Windowed", "Fullscreen", "", "", "", "");
    OptionSelector(SET_GFX_ENGINE, 100, 380, 18, "OpenGL|Optimum", "DirectX 9|Compatible", "DirectX 7|Old", "", "", "");
    MouseX = 110;
    MouseY = 450;
    OptionSelector(SET_SLOW_SYSTEM, 100, 440, 18, "Draw all Frames", "Frameskip", "", "", "", "");
    ResetDrawState();  // the selectors leave the zoom at 2
    SelectFont(2, 5);
    DrawTextAligned(640, 700, "Centred", 1, 1);
    DrawTextAligned(1270, 760, "Right aligned", 2, 0);
    SetDrawScale(1.5f, 1.5f);
    DrawImageFrame(IconStrip, 600, 300, 63);
    TPixmap* shot = Shot("widgets");
    // The slider's track is tinted green.
    Rgb track = At(shot, int((100 + 20) * 800 / 1280.0), int((100 + 12) * 600 / 960.0));
    EXPECT_GT(track.g, track.r);
    FreePixmap(shot);
}

}  // namespace
}  // namespace wf
