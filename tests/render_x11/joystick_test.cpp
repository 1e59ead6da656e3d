// Joysticks on the real back end, through SDL's virtual joystick standing in
// for a device: discovery, the six axes, buttons, the hat as a fraction of a
// turn, and the controls read through them.
#include <SDL.h>

#include "render/controls.h"
#include "tests/render_x11/window_fixture.h"

using namespace wf;
using namespace wf::test;

namespace {

class Joystick : public Window {
protected:
    SDL_Joystick* device = nullptr;
    int index = -1;
    void SetUp() override {
        Window::SetUp();
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 12, 1);
        ASSERT_GE(index, 0) << SDL_GetError();
        device = SDL_JoystickOpen(index);
        ASSERT_NE(device, nullptr) << SDL_GetError();
        Settle();
        ASSERT_EQ(JoystickCount(), 1);
    }
    void TearDown() override {
        SDL_JoystickClose(device);
        SDL_JoystickDetachVirtual(index);
        Settle();
        Window::TearDown();
    }
    // Lets the platform see the device's new state.
    static void Settle() {
        for (int i = 0; i < 3; ++i) PumpInput();
    }
    void Hat(Uint8 value) {
        SDL_JoystickSetVirtualHat(device, 0, value);
        Settle();
    }
};

}  // namespace

TEST_F(Joystick, AxesButtonsAndName) {
    EXPECT_FALSE(JoystickName(0).empty());
    EXPECT_EQ(JoystickButtonMask(0), (1u << 12) - 1);
    const int axes[6] = {plat::AXIS_X, plat::AXIS_Y, plat::AXIS_Z, plat::AXIS_R, plat::AXIS_U, plat::AXIS_V};
    for (int a = 0; a < 6; ++a) {
        SDL_JoystickSetVirtualAxis(device, a, a % 2 ? -32768 : 32767);
        Settle();
        EXPECT_NEAR(JoystickAxis(0, axes[a]), a % 2 ? -1.0f : 1.0f, 0.001f) << "axis " << a;
    }
    SDL_JoystickSetVirtualButton(device, 3, 1);
    Settle();
    EXPECT_EQ(JoystickButtonHeld(3, 0), 1);
    EXPECT_EQ(JoystickButtonHeld(2, 0), 0);
    // A port with no device reads nothing.
    EXPECT_EQ(JoystickButtonHeld(3, 1), 0);
    EXPECT_FLOAT_EQ(wf::JoystickAxis(1, plat::AXIS_X), 0.0f);
    EXPECT_FLOAT_EQ(JoystickHat(1), 0.0f);
}

TEST_F(Joystick, HatIsAFractionOfATurnClockwiseFromUp) {
    struct Case {
        Uint8 hat;
        float turn;
    } cases[] = {
        {SDL_HAT_CENTERED, -1.0f},  {SDL_HAT_UP, 0.0f},      {SDL_HAT_RIGHTUP, 0.125f}, {SDL_HAT_RIGHT, 0.25f},
        {SDL_HAT_RIGHTDOWN, 0.375f}, {SDL_HAT_DOWN, 0.5f},   {SDL_HAT_LEFTDOWN, 0.625f}, {SDL_HAT_LEFT, 0.75f},
        {SDL_HAT_LEFTUP, 0.875f},
    };
    for (const Case& c : cases) {
        Hat(c.hat);
        EXPECT_FLOAT_EQ(JoystickHat(0), c.turn) << int(c.hat);
    }
}

TEST_F(Joystick, ControlsReadThroughTheJoystick) {
    Hat(SDL_HAT_CENTERED);
    DiscoverJoysticks();  // rest positions taken now: axes at 0, hat centred
    Hat(SDL_HAT_RIGHTUP);
    // A diagonal holds both of its directions.
    EXPECT_EQ(ControlHeld(300 + 20), 1);  // port 1, hat up
    EXPECT_EQ(ControlHeld(300 + 25), 1);  // hat right
    EXPECT_EQ(ControlHeld(300 + 28), 0);  // hat down
    Hat(SDL_HAT_CENTERED);
    SDL_JoystickSetVirtualButton(device, 5, 1);
    Settle();
    EXPECT_EQ(ControlHeld(300 + 30 + 5), 1);
    EXPECT_EQ(ReadAnyInput(), 300 + 30 + 5);
    SDL_JoystickSetVirtualButton(device, 5, 0);
    SDL_JoystickSetVirtualAxis(device, 0, -32768);  // X pushed left
    Settle();
    EXPECT_EQ(ControlHeld(300 + 2), 1);
    EXPECT_EQ(ReadAnyInput(), 300 + 2);
    EXPECT_EQ(KeyName(300 + 2), "X-");
}

TEST_F(Joystick, ADeviceWithoutAHatReadsZeroAndHasNoHatDirections) {
    const int bare = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 0);
    ASSERT_GE(bare, 0) << SDL_GetError();
    SDL_Joystick* second = SDL_JoystickOpen(bare);
    ASSERT_NE(second, nullptr) << SDL_GetError();
    Settle();
    ASSERT_EQ(JoystickCount(), 2);
    Hat(SDL_HAT_CENTERED);
    EXPECT_FLOAT_EQ(JoystickHat(0), -1.0f);
    EXPECT_FLOAT_EQ(JoystickHat(1), 0.0f);
    DiscoverJoysticks();
    EXPECT_EQ(Joysticks[1].hasHat, 1);
    EXPECT_EQ(Joysticks[2].hasHat, 0);
    // Its 0 is not "up": nothing of port 2 holds and nothing is read.
    EXPECT_EQ(ControlHeld(350 + 20), 0);
    EXPECT_EQ(ReadAnyInput(), 0);
    SDL_JoystickClose(second);
    SDL_JoystickDetachVirtual(bare);
    Settle();
}
