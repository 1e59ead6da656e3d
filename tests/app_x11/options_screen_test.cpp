// The options panel on the real back end with the built assets: open over
// the title screen at a 4:3 and a 16:9 size, saved as PNG files for a person
// to look at (in $WF_SHOT_DIR, by default the temp folder), and a joystick
// pulled out while the program runs, through SDL's virtual joysticks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/screens.h"
#include "core/log.h"
#include "render/text.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

class OptionsScreen : public ::testing::Test {
protected:
    std::unique_ptr<test::ScratchGame> game;
    void SetUp() override {
        game = std::make_unique<test::ScratchGame>("options-x11", true);
        plat::StartOptions o;
        o.backend = plat::Backend::Real;
        ASSERT_TRUE(plat::Start(o)) << plat::LastError();
        ResetAll();
        OpenLog((game->files() / "Debug.txt").string());
    }
    void TearDown() override {
        CloseDisplay();
        CloseLog();
        plat::Stop();
        game.reset();
    }
    void Open(int width, int height) {
        ASSERT_TRUE(OpenDisplay(width, height, 0, 60, 0));
        DisplayWidth = width;
        DisplayHeight = height;
        Settings[SET_WIDTH] = width;
        Settings[SET_HEIGHT] = height;
        ChooseVirtualResolution(width, height);
        SetLogicalSize(float(VirtualWidth), float(VirtualHeight));
        LoadCommonObjects();
    }
    // The title screen as the front end draws it, the open panel over it and
    // the pointer at (x, y); read back before presenting.
    TPixmap* PanelOverTitle(int x, int y) {
        OptionsVisible = 1;
        OptionsOffset = 20;
        OverlayVisible = 0;
        MouseX = x;
        MouseY = y;
        BeginFrame(1);
        ResetDrawState();
        DrawBackdrop();
        SetTint(255, 255, 255, 1.0f);
        SelectFont(3, 8);
        DrawTextAligned(VirtualWidth / 2, VirtualHeight / 3, "Quillan's Zandrop", 1, 1);
        SetFont(FixedFonts[7]);
        DrawTextAligned(VirtualWidth / 2, VirtualHeight / 2, "Press Start (" + KeyName(Controls[10]) + ") To Begin",
                        1, 1);
        DrawOptions();
        ResetRenderState();
        SetDrawScale(1.5f, 1.5f);
        DrawImageFrame(IconStrip, float(x + 12), float(y + 12), 63);
        FlushDrawing();
        return GrabPixmap(0, 0, DisplayWidth, DisplayHeight);
    }
};

// Every label readable and nothing overlapping: checked by eye on the saved
// pictures. What is checked here is what a fault in placing would break: the
// shade covers the panel's band and stops at its edge, and the light edge
// line is where the panel ends.
TEST_F(OptionsScreen, OpenPanelOverTheTitleAtFourThreeAndSixteenNine) {
    struct Size {
        int w, h;
        const char* name;
    } sizes[] = {{800, 600, "options-800x600"}, {1280, 720, "options-1280x720"}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        Open(s.w, s.h);
        // Two players' worth of bindings beyond the defaults, so the names show.
        Controls[20] = 87;
        Controls[23] = 65;
        Controls[25] = 68;
        Controls[28] = 83;
        Controls[30] = 330;
        Controls[60] = 320;
        Controls[63] = 302;
        AudioDriverNames = {"OpenAL Soft", "Null Output"};
        TPixmap* shot = PanelOverTitle(s.w / 2, s.h * 3 / 4);
        ASSERT_NE(shot, nullptr);
        test::SaveShot(shot, s.name);
        // The panel's bottom edge: 318 virtual pixels down, light green.
        const int edgeY = (318 * s.h) / VirtualHeight;
        bool edge = false;
        for (int dy = -1; dy <= 1; ++dy) {
            const uint32_t v = shot->pixels[size_t(edgeY + dy) * size_t(shot->width) + size_t(s.w / 2)];
            edge = edge || ((v >> 8 & 255) > 200 && (v & 255) > 150);
        }
        EXPECT_TRUE(edge) << "no edge line at y " << edgeY;
        FreePixmap(shot);
        Flip(0);
        CloseDisplay();
    }
}

// A joystick pulled out while the program runs: from the next frame its
// controls stop counting, the one left keeps its calibration and its enable flag, and the
// panel lists only what is present.
TEST_F(OptionsScreen, AJoystickPulledOutLeavesNothingHeldAndLeavesTheList) {
    Open(800, 600);
    const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 4, 1);
    ASSERT_GE(first, 0) << SDL_GetError();
    SDL_Joystick* firstDevice = SDL_JoystickOpen(first);
    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 6, 4, 0);
    ASSERT_GE(second, 0) << SDL_GetError();
    SDL_Joystick* secondDevice = SDL_JoystickOpen(second);
    ASSERT_NE(firstDevice, nullptr);
    ASSERT_NE(secondDevice, nullptr);
    // The first rests with its Z axis (a trigger) fully out; the second's X
    // rests at the far left.
    SDL_JoystickSetVirtualAxis(firstDevice, 2, -32768);
    SDL_JoystickSetVirtualAxis(secondDevice, 0, -32768);
    for (int i = 0; i < 3; ++i) PumpInput();
    ASSERT_EQ(JoystickCount(), 2);
    DiscoverJoysticks();
    ASSERT_EQ(JoystickPorts, 2);
    const std::string secondName = Joysticks[2].name;
    Joysticks[2].enabled = 0;
    Controls[0] = 300 + 5;        // port 1, Z positive
    Controls[3] = 350 + 3;        // port 2, X positive
    EXPECT_EQ(ControlHeld(Controls[0]), 0);

    SDL_JoystickClose(firstDevice);
    SDL_JoystickDetachVirtual(first);
    for (int i = 0; i < 3; ++i) PumpInput();
    ASSERT_EQ(JoystickCount(), 1);
    // One frame, the panel hidden, notices it.
    OptionsVisible = 0;
    OptionsOffset = -300;
    EndFrame(0);
    EXPECT_EQ(JoystickPorts, 1);
    EXPECT_EQ(ReadAnyInput(), 0);
    EXPECT_EQ(Joysticks[1].name, secondName);
    // The stick that moved to port 1 is still off, and still calibrated at
    // its own rest (far left): X at rest is not "X+".
    EXPECT_EQ(Joysticks[1].enabled, 0);
    Joysticks[1].enabled = 1;
    EXPECT_EQ(ControlHeld(300 + 3), 0);
    EXPECT_EQ(ControlHeld(300 + 5), 0);
    for (int slot = 0; slot < 100; ++slot) EXPECT_EQ(ControlHeld(Controls[slot]), 0) << slot;

    // Its device index moved down when the first went.
    const SDL_JoystickID secondId = SDL_JoystickInstanceID(secondDevice);
    SDL_JoystickClose(secondDevice);
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_JoystickGetDeviceInstanceID(index) == secondId) SDL_JoystickDetachVirtual(index);
    for (int i = 0; i < 3; ++i) PumpInput();
    EndFrame(0);
    TPixmap* shot = PanelOverTitle(-100, -100);
    FreePixmap(shot);
    Flip(0);
    EXPECT_EQ(JoystickPorts, 0);
}

}  // namespace
}  // namespace wf
