// Control codes: names, held tests over keys and joystick elements, and the
// any-input reader used when rebinding, driven by headless scripted keys.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/framework.h"
#include "platform/platform.h"
#include "render/controls.h"
#include "render/services.h"

namespace wf {
namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { Start(""); }
    void TearDown() override {
        ResetJoysticks();
        plat::Stop();
    }
    void Start(const std::string& script) {
        ASSERT_TRUE(test::StartHeadless(script));
    }
    // Lets the virtual clock reach `ms` and takes the events due by then.
    void RunTo(int ms) {
        const int now = static_cast<int>(ClockMs());
        if (ms > now) SleepMs(ms - now);
        PumpInput();
    }
    // One enabled joystick on port 1 whose readings (all 0 on the headless
    // back end) are compared against the given rest values.
    void PlugJoystick(float restY, float restX, bool hat) {
        JoystickPorts = 1;
        Joysticks[1] = JoystickInfo{};
        Joysticks[1].rest[plat::AXIS_Y] = restY;
        Joysticks[1].rest[plat::AXIS_X] = restX;
        Joysticks[1].enabled = 1;
        Joysticks[1].hasHat = hat ? 1 : 0;
        Joysticks[1].buttonMask = 0x7FFFF;
    }
};

TEST(KeyNameTest, NamesKeysAndJoystickElements) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {1, "Left Mousebutton"}, {8, "Backspace"}, {13, "Return"},  {32, "Space"},  {37, "Left"},
        {47, "Help"},            {48, "0"},        {57, "9"},       {65, "A"},      {90, "Z"},
        {96, "0"},               {105, "9"},       {106, "*"},      {112, "F1"},    {123, "F12"},
        {144, "NumLock"},        {164, "LAlt"},    {175, "Volume Up"}, {186, ";"},  {192, "'"},
        {220, "\\"},             {222, "#"},       {223, "`"},      {226, "\\"},
        // Codes outside the table are named by their joystick element.
        {300, "Y-"},             {301, "Y+"},      {303, "X+"},     {311, "R+"},    {320, "Up"},
        {323, "Left"},           {325, "Right"},   {328, "Down"},   {330, "0"},     {348, "18"},
        {351, "Y+"},             {480, "0"},       {0, "Y-"},       {4, "Z-"},      {124, "-6"},
        {312, "-18"},            {321, "-9"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << "code " << c.code;
}

TEST(JoystickRulesTest, AxisDirectionsLeaveTheDeadZoneAroundRest) {
    struct Case {
        int element;
        float value, rest;
        bool held;
    };
    const Case cases[] = {
        {0, -0.31f, 0.0f, true},  {0, -0.29f, 0.0f, false}, {1, 0.31f, 0.0f, true}, {1, 0.29f, 0.0f, false},
        {1, -1.0f, 0.0f, false},  {2, 0.0f, 0.5f, true},    {3, 0.0f, -0.5f, true}, {11, 1.0f, 0.8f, false},
        {10, -1.0f, 0.0f, true},  {12, -1.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AxisElementHeld(c.element, c.value, c.rest), c.held)
            << "element " << c.element << " value " << c.value << " rest " << c.rest;
    }
}

TEST(JoystickRulesTest, HatRangesOverlapSoDiagonalsHoldTwoDirections) {
    struct Case {
        float hat;
        bool up, right, down, left;
    };
    const Case cases[] = {
        {-1.0f, false, false, false, false}, {0.0f, true, false, false, false},  {0.125f, true, true, false, false},
        {0.25f, false, true, false, false},  {0.375f, false, true, true, false}, {0.5f, false, false, true, false},
        {0.625f, false, false, true, true},  {0.75f, false, false, false, true}, {0.875f, true, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HatElementHeld(HatUp, c.hat), c.up) << c.hat;
        EXPECT_EQ(HatElementHeld(HatRight, c.hat), c.right) << c.hat;
        EXPECT_EQ(HatElementHeld(HatDown, c.hat), c.down) << c.hat;
        EXPECT_EQ(HatElementHeld(HatLeft, c.hat), c.left) << c.hat;
    }
    EXPECT_FALSE(HatElementHeld(21, 0.0f));
}

TEST_F(ControlsTest, KeysBelowTenAndAbove254AreNeverHeld) {
    Start("5 down 9\n5 down 65\n5 down 8\n5 down 255\n");
    RunTo(10);
    EXPECT_EQ(KeyHeld(9), 1);
    EXPECT_EQ(ControlHeld(9), 0);
    EXPECT_EQ(ControlHeld(8), 0);
    EXPECT_EQ(ControlHeld(255), 0);
    EXPECT_EQ(ControlHeld(65), 1);
    EXPECT_EQ(ControlHeld(66), 0);
    EXPECT_EQ(ControlHeld(0), 0);
    EXPECT_EQ(ControlHeld(-65), 0);
    EXPECT_EQ(ControlHeld(INT_MAX), 0);
    Controls[(2 - 1) * 20 + 10] = 65;
    EXPECT_EQ(PlayerControlHeld(10, 2), 1);
    EXPECT_EQ(PlayerControlHeld(10, 1), 0);  // player 1's slot 10 holds Z
    EXPECT_EQ(PlayerControlHeld(10, 9), 0);  // past the table
}

TEST_F(ControlsTest, AnyInputGivesTheLowestHeldKeyButNothingWhileF11OrF12IsDown) {
    // One scan of the keys polls 255 times and so moves the virtual clock
    // about 260 ms: the events are spaced well apart.
    Start("100 down 66\n100 down 65\n1000 down 123\n2000 up 123\n3000 down 122\n"
          "4000 up 122\n4000 up 65\n4000 up 66\n");
    RunTo(101);
    EXPECT_EQ(ReadAnyInput(), 65);
    RunTo(1001);
    EXPECT_EQ(ReadAnyInput(), 0);
    RunTo(2001);
    EXPECT_EQ(ReadAnyInput(), 65);
    RunTo(3001);
    EXPECT_EQ(ReadAnyInput(), 0);
    RunTo(4001);
    EXPECT_EQ(ReadAnyInput(), 0);
}

TEST_F(ControlsTest, JoystickCodesFollowThePortTableAndItsEnableFlag) {
    // All readings are 0: with Y resting at 0.5 the stick counts as pushed up
    // (Y-), with X resting at -0.5 as pushed right (X+).
    PlugJoystick(0.5f, -0.5f, false);
    EXPECT_EQ(ControlHeld(300), 1);
    EXPECT_EQ(ControlHeld(301), 0);
    EXPECT_EQ(ControlHeld(303), 1);
    EXPECT_EQ(ControlHeld(304), 0);  // Z rests at 0
    EXPECT_EQ(ControlHeld(330), 0);  // no button is down
    EXPECT_EQ(ControlHeld(350), 0);  // port 2 is not present
    EXPECT_EQ(ReadAnyInput(), 300);

    Joysticks[1].rest[plat::AXIS_Y] = 0.0f;
    EXPECT_EQ(ReadAnyInput(), 303);

    Joysticks[1].enabled = 0;
    EXPECT_EQ(ControlHeld(303), 0);
    EXPECT_EQ(ReadAnyInput(), 0);
}

TEST_F(ControlsTest, HatIsReadOnlyWhenThePortHasOne) {
    // The headless machine has no device, so the hat reads 0, which a hat
    // would mean as "up": ignored on a port without a hat, up on one with it.
    PlugJoystick(0, 0, false);
    for (int code : {320, 323, 325, 328}) EXPECT_EQ(ControlHeld(code), 0) << code;
    EXPECT_EQ(ReadAnyInput(), 0);
    PlugJoystick(0, 0, true);
    EXPECT_EQ(ControlHeld(320), 1);
    for (int code : {323, 325, 328}) EXPECT_EQ(ControlHeld(code), 0) << code;
    EXPECT_EQ(ReadAnyInput(), 320);
}

TEST_F(ControlsTest, DiscoveryCountsNoJoysticksHeadless) {
    PlugJoystick(0.5f, 0, false);
    DiscoverJoysticks();
    EXPECT_EQ(JoystickPorts, 0);
    EXPECT_EQ(ControlHeld(300), 0);
}

}  // namespace
}  // namespace wf
