// The headless back end as the render services see it: a virtual clock that
// no loop can stall, scripted input, and the close request that ends every run.
#include <gtest/gtest.h>

#include "tests/support/framework.h"
#include "render/services.h"
#include "render/input_state.h"

using namespace wf;

namespace {

class Headless : public ::testing::Test {
protected:
    void StartWith(const std::string& script, int64_t maxMs = -1) {
        ASSERT_TRUE(test::StartHeadless(script, maxMs));
    }
    void TearDown() override { plat::Stop(); }
    // Polls until the virtual clock has passed `ms`.
    void RunUntil(uint32_t ms) {
        while (ClockMs() < ms) PumpInput();
    }
};

}  // namespace

TEST_F(Headless, ClockAdvancesOnReadsPollsAndSleeps) {
    StartWith("");
    uint32_t a = ClockMs();
    uint32_t b = ClockMs();
    EXPECT_EQ(b, a + 1);
    SleepMs(100);
    EXPECT_EQ(ClockMs(), b + 101);
    PumpInput();
    EXPECT_EQ(ClockMs(), b + 103);
}

TEST_F(Headless, PressCountsSurviveUntilAsked) {
    // Two full presses before anyone asks count 2; a press and release still counts 1.
    StartWith("10 press 65\n50 press 65\n100 press 66\n");
    RunUntil(200);
    EXPECT_EQ(KeyPresses(65), 2);
    EXPECT_EQ(KeyPresses(65), 0);
    EXPECT_EQ(KeyPresses(66), 1);
    EXPECT_EQ(KeyHeld(65), 0);
}

// Alt is 164 (left) or 165 (right), F4 is 115. The chord counts when both
// came to be down together, however briefly, and only then.
TEST_F(Headless, AltF4CountsTheChordAsTheKeysArrive) {
    struct Case {
        const char* what;
        const char* script;
        int presses;
    } cases[] = {
        {"F4 tapped with left Alt held, all within 4 ms", "10 down 164\n11 down 115\n13 up 115\n14 up 164\n", 1},
        {"F4 tapped with right Alt held", "10 down 165\n50 down 115\n52 up 115\n", 1},
        {"Alt tapped with F4 held", "10 down 115\n50 down 164\n52 up 164\n", 1},
        {"two taps of F4 under one Alt", "10 down 164\n11 press 115\n40 press 115\n", 2},
        {"the second Alt joins a chord already made", "10 down 164\n11 down 115\n12 down 165\n", 1},
        {"Alt released before F4", "10 press 164\n50 press 115\n", 0},
        {"F4 alone", "10 press 115\n", 0},
        {"F4 with another key held", "10 down 162\n11 press 115\n", 0},
    };
    for (const Case& c : cases) {
        StartWith(c.script);
        RunUntil(100);
        EXPECT_EQ(AltF4Presses(), c.presses) << c.what;
        EXPECT_EQ(AltF4Presses(), 0) << c.what << ": cleared by the call";
    }
    StartWith("10 down 164\n11 press 115\n");
    RunUntil(100);
    ClearKeys();
    EXPECT_EQ(AltF4Presses(), 0);
}

TEST_F(Headless, AbsentJoystickPortsReadZero) {
    StartWith("");
    ASSERT_EQ(JoystickCount(), 0);
    for (int port : {-1, 0, 3, 255}) {
        EXPECT_EQ(JoystickName(port), "") << port;
        EXPECT_EQ(JoystickButtonMask(port), 0u) << port;
        EXPECT_EQ(JoystickButtonHeld(0, port), 0) << port;
        for (int axis = plat::AXIS_X; axis <= plat::AXIS_V; ++axis) EXPECT_EQ(JoystickAxis(port, axis), 0.0f) << port;
        EXPECT_EQ(JoystickHat(port), 0.0f) << port;
    }
}

TEST_F(Headless, HeldKeysAndMouse) {
    StartWith("10 down 37\n10 mouse 300 200\n10 mousedown 1\n");
    RunUntil(20);
    EXPECT_EQ(KeyHeld(37), 1);
    EXPECT_EQ(MouseHeld(1), 1);
    EXPECT_EQ(MouseClicks(1), 1);
    EXPECT_EQ(MouseClicks(1), 0);
    EXPECT_FLOAT_EQ(PointerX(), 300.0f);
    EXPECT_FLOAT_EQ(PointerY(), 200.0f);
    EXPECT_EQ(KeyHeld(0), 0);
    EXPECT_EQ(KeyHeld(999), 0);
    EXPECT_EQ(MouseHeld(7), 0);
}

TEST_F(Headless, TypedRingKeepsOrderAndDropsOverflow) {
    std::string script = "10 type hello\n";
    script += "20 type " + std::string(300, 'x') + "\n";
    StartWith(script);
    RunUntil(30);
    std::string got;
    while (int c = NextTypedChar()) got += char(c);
    // The ring holds 256 characters; the rest of the burst is dropped.
    ASSERT_EQ(got.size(), 256u);
    EXPECT_EQ(got.substr(0, 5), "hello");
    ClearKeys();
    EXPECT_EQ(NextTypedChar(), 0);
}

TEST_F(Headless, TypedRingWrapsAroundInOrder) {
    StartWith("10 type " + std::string(200, 'a') + "\n1000 type " + std::string(99, 'b') + "c\n");
    RunUntil(20);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(NextTypedChar(), 'a');  // each read polls: 200 ms pass
    RunUntil(1010);
    std::string got;
    while (int c = NextTypedChar()) got += char(c);
    EXPECT_EQ(got, std::string(99, 'b') + "c");
}

TEST_F(Headless, CloseIsRequestedOnEveryPollFromTheDeadline) {
    StartWith("10 down 65\n", 500);
    RunUntil(400);
    EXPECT_EQ(CloseRequested(), 0);
    RunUntil(501);
    EXPECT_EQ(CloseRequested(), 1);
    EXPECT_EQ(CloseRequested(), 1);  // asked again on the next poll
}

TEST_F(Headless, WithoutDeadlineCloseComesOneSecondAfterTheLastEvent) {
    StartWith("2000 down 65\n");
    RunUntil(2990);
    EXPECT_EQ(CloseRequested(), 0);
    RunUntil(3001);
    EXPECT_EQ(CloseRequested(), 1);
}

TEST_F(Headless, MalformedScriptRefusesToStart) {
    plat::StartOptions o;
    o.backend = plat::Backend::Headless;
    o.inputText = "10 down 65\n20 fly\n";
    EXPECT_FALSE(plat::Start(o));
    EXPECT_NE(plat::LastError().find("line 2"), std::string::npos) << plat::LastError();
    EXPECT_EQ(plat::Active(), plat::Backend::None);
}

TEST_F(Headless, ClockCanStartAnywhereAndScriptsCountFromTheStart) {
    plat::StartOptions o;
    o.backend = plat::Backend::Headless;
    o.inputText = "10 press 65\n20 term\n";
    o.clockStartMs = 4294967296u - 5u;
    ASSERT_TRUE(plat::Start(o));
    ResetAll();
    EXPECT_EQ(ClockMs(), 4294967291u);
    SleepMs(10);
    EXPECT_EQ(ClockMs(), 6u);  // wrapped
    EXPECT_EQ(KeyPresses(65), 1);
    EXPECT_FALSE(plat::TerminationRequested());
    SleepMs(10);
    PumpInput();
    // "term" is no input event: it reaches the program as a signal would.
    EXPECT_TRUE(plat::TerminationRequested());
    EXPECT_FALSE(CloseRequested());
    plat::ResetTermination();
}
