// The exit screen and the debug overlay on the real back end with the built
// fonts, at 800x600 (the fonts' largest sizes) and at 1600x900 (16:9): read
// back, checked where text used to run off or overlap, and saved as PNGs for
// a person to look at (in $WF_SHOT_DIR, by default the temp folder). The
// front end and the pause menu are photographed by tests/scripts/front_screens.sh.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/screens.h"
#include "core/log.h"
#include "game/zandrop.h"
#include "tests/support/framework.h"
#include "tests/support/real_screen.h"

namespace wf {
namespace {

using Size = test::ScreenSize;
const Size kSizes[] = {{800, 600, 1280, 960}, {1600, 900, 1600, 900}};

using test::SizeName;

// Farewell text is pale yellow, pale orange or pale cyan; the backdrop never
// is that bright in two channels at once.
bool IsText(uint32_t v) {
    const int r = int(v & 255), g = int(v >> 8 & 255), b = int(v >> 16 & 255);
    return (r > 200 && g > 160) || (g > 200 && b > 200);
}

class FrontScreens : public test::RealScreen {
protected:
    void Open(const Size& s) {
        OpenReal(s, "front-screens", zandrop::Description());
        if (HasFatalFailure()) return;
        ASSERT_NE(FontFamilies[15], nullptr) << "the built fonts are missing";
    }
};

TEST_F(FrontScreens, FarewellTextStaysInsideTheScreenWithoutOverlapping) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(SizeName(s));
        Open(s);
        DrawFarewell();
        FlushDrawing();
        TPixmap* shot = GrabPixmap(0, 0, s.width, s.height);
        ASSERT_NE(shot, nullptr);
        std::printf("screen saved to %s\n", test::SaveShot(shot, "exit-" + SizeName(s)).c_str());
        auto at = [&](int x, int y) { return shot->pixels[size_t(y) * size_t(s.width) + size_t(x)]; };
        // Nothing reaches the right edge below the title.
        int atEdge = 0;
        for (int y = s.height / 2 + 4; y < s.height; ++y)
            for (int x = s.width - 12; x < s.width; ++x) atEdge += IsText(at(x, y)) ? 1 : 0;
        EXPECT_EQ(atEdge, 0);
        // Between the first two lines (40 and 80 below the middle, in virtual
        // pixels) there is a text-free row: they do not run into each other.
        const float toWindow = float(s.height) / float(s.virtualHeight);
        bool gap = false;
        for (int vy = s.virtualHeight / 2 + 60; vy <= s.virtualHeight / 2 + 84 && !gap; ++vy) {
            const int y = int(float(vy) * toWindow);
            int lit = 0;
            for (int x = 0; x < s.width; ++x) lit += IsText(at(x, y)) ? 1 : 0;
            gap = lit == 0;
        }
        EXPECT_TRUE(gap);
        // And the text is there at all.
        int text = 0;
        for (int y = s.height / 2; y < s.height; ++y)
            for (int x = 0; x < s.width / 2; ++x) text += IsText(at(x, y)) ? 1 : 0;
        EXPECT_GT(text, 500);
        FreePixmap(shot);
        TearDown();
    }
}

TEST_F(FrontScreens, OverlayRowsAreReadableAtBothSizes) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(SizeName(s));
        Open(s);
        BeginFrame(1);
        ResetDrawState();
        DrawBackdrop();
        ResetRenderState();
        SetDrawScale(1.5f, 1.5f);
        SmoothedFps = 60;
        DrawOverlay();
        FlushDrawing();
        TPixmap* shot = GrabPixmap(0, 0, s.width, s.height);
        ASSERT_NE(shot, nullptr);
        std::printf("screen saved to %s\n", test::SaveShot(shot, "overlay-" + SizeName(s)).c_str());
        // White text on the dark backdrop in the top-left corner.
        int white = 0;
        for (int y = 0; y < s.height / 4; ++y)
            for (int x = 0; x < s.width / 3; ++x) {
                const uint32_t v = shot->pixels[size_t(y) * size_t(s.width) + size_t(x)];
                white += ((v & 255) > 220 && (v >> 8 & 255) > 220 && (v >> 16 & 255) > 220) ? 1 : 0;
            }
        EXPECT_GT(white, 300);
        FreePixmap(shot);
        TearDown();
    }
}

}  // namespace
}  // namespace wf
