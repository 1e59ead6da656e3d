// Real input through the X server (typed with xdotool): keys by Windows
// virtual-key code, typed characters, the pointer in logical coordinates,
// buttons, SIGTERM arriving as a close request, and absent joysticks.
#include <csignal>
#include <functional>

#include "tests/render_x11/window_fixture.h"

using namespace wf;
using namespace wf::test;

namespace {

class Events : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        if (HasFatalFailure()) return;
        if (!Shell("command -v xdotool >/dev/null")) GTEST_SKIP() << "xdotool is not installed";
        id_ = WindowId();
        ASSERT_FALSE(id_.empty()) << "the test window is not known to the X server";
        // Without a window manager nothing gets the focus unless asked.
        ASSERT_TRUE(Shell("xdotool windowfocus --sync " + id_));
        Drain();
    }
    void Drain() {
        std::vector<plat::Event> ignored;
        for (int i = 0; i < 20; ++i) {
            plat::PollEvents(ignored);
            plat::SleepMs(5);
        }
    }
    // Polls for up to two seconds until `done` holds for the events so far.
    std::vector<plat::Event> PollUntil(const std::function<bool(const std::vector<plat::Event>&)>& done) {
        std::vector<plat::Event> events;
        const uint32_t start = plat::ClockMs();
        while (!done(events) && plat::ClockMs() - start < 2000) {
            plat::PollEvents(events);
            plat::SleepMs(5);
        }
        return events;
    }
    static int Count(const std::vector<plat::Event>& events, plat::EventType type, int code = -1) {
        int n = 0;
        for (const plat::Event& e : events) n += e.type == type && (code < 0 || e.code == code);
        return n;
    }
    static std::string Typed(const std::vector<plat::Event>& events) {
        std::string s;
        for (const plat::Event& e : events)
            if (e.type == plat::EventType::Text) s += char(e.ch);
        return s;
    }
    std::string id_;
};

}  // namespace

TEST_F(Events, KeysArriveAsVirtualKeyCodesWithTheirCharacters) {
    ASSERT_TRUE(Shell("xdotool key --delay 20 a shift+b Return BackSpace F11 Left Escape"));
    auto events = PollUntil([](const auto& e) { return Count(e, plat::EventType::KeyUp, 27) > 0; });
    const struct {
        int code;
        const char* key;
    } keys[] = {{65, "a"}, {66, "b"}, {160, "left shift"}, {13, "Return"},
                {8, "BackSpace"}, {122, "F11"}, {37, "Left"}, {27, "Escape"}};
    for (const auto& k : keys) {
        EXPECT_EQ(Count(events, plat::EventType::KeyDown, k.code), 1) << k.key;
        EXPECT_EQ(Count(events, plat::EventType::KeyUp, k.code), 1) << k.key;
    }
    // Typed characters in order, with the control characters of Return,
    // Backspace and Escape among them.
    EXPECT_EQ(Typed(events), std::string("aB\r\b\x1b"));
}

TEST_F(Events, PointerPositionsAreLogicalAndButtonsAreNumbered) {
    SetLogicalSize(kWidth / 2.0f, kHeight / 2.0f);
    ASSERT_TRUE(Shell("xdotool mousemove --window " + id_ + " --sync 100 60"));
    auto moved = PollUntil([](const auto& e) { return Count(e, plat::EventType::MouseMove) > 0; });
    ASSERT_GT(Count(moved, plat::EventType::MouseMove), 0);
    EXPECT_FLOAT_EQ(moved.back().x, 50.0f);
    EXPECT_FLOAT_EQ(moved.back().y, 30.0f);

    ASSERT_TRUE(Shell("xdotool click 1 click 3 click 2"));
    auto clicks = PollUntil([](const auto& e) { return Count(e, plat::EventType::MouseUp) >= 3; });
    for (int button : {1, 2, 3}) {
        EXPECT_EQ(Count(clicks, plat::EventType::MouseDown, button), 1) << button;
        EXPECT_EQ(Count(clicks, plat::EventType::MouseUp, button), 1) << button;
    }

    plat::WarpPointer(20, 110);  // logical: window pixels (40, 220)
    auto warped = PollUntil([](const auto& e) { return Count(e, plat::EventType::MouseMove) > 0; });
    ASSERT_GT(Count(warped, plat::EventType::MouseMove), 0);
    EXPECT_NEAR(warped.back().x, 20.0f, 0.5f);
    EXPECT_NEAR(warped.back().y, 110.0f, 0.5f);
}

// SIGTERM and SIGINT reach the program's own handler, not SDL's: a close
// request would only bring up the exit screen and its wait for a key.
TEST_F(Events, TerminationSignalsAreTheProgramsNotACloseRequest) {
    plat::InstallTerminationHandler();
    for (int sig : {SIGTERM, SIGINT}) {
        plat::ResetTermination();
        std::raise(sig);
        EXPECT_TRUE(plat::TerminationRequested()) << sig;
        std::vector<plat::Event> events;
        const uint32_t start = plat::ClockMs();
        while (plat::ClockMs() - start < 200) {
            plat::PollEvents(events);
            plat::SleepMs(5);
        }
        EXPECT_EQ(Count(events, plat::EventType::Close), 0) << sig;
    }
    plat::ResetTermination();
}

namespace {
class Machine : public Window {};
}  // namespace

TEST_F(Machine, AbsentJoystickPortsReadNothing) {
    const int absent = plat::JoystickCount();  // the first port past those present
    EXPECT_EQ(plat::JoystickName(absent), "");
    EXPECT_EQ(plat::JoystickButtonMask(absent), 0u);
    EXPECT_FALSE(plat::JoystickButtonHeld(0, absent));
    for (int axis = plat::AXIS_X; axis <= plat::AXIS_V; ++axis) EXPECT_EQ(plat::JoystickAxis(absent, axis), 0.0f);
    EXPECT_EQ(plat::JoystickHat(absent), 0.0f);
    EXPECT_EQ(plat::JoystickAxis(-1, plat::AXIS_X), 0.0f);
}

TEST_F(Machine, DisplayModesClockAndSleep) {
    // The private X server has one 1280x1024 screen of 24-bit colour in 32-bit pixels.
    ASSERT_GE(CountDisplayModes(), 1);
    EXPECT_TRUE(DisplayModeExists(1280, 1024, 32, 0));
    EXPECT_FALSE(DisplayModeExists(1280, 1024, 16, 0));
    EXPECT_EQ(GetDisplayMode(CountDisplayModes()).width, 0);  // past the list
    const uint32_t before = plat::ClockMs();
    plat::SleepMs(30);
    const uint32_t slept = plat::ClockMs() - before;
    EXPECT_GE(slept, 30u);
    EXPECT_LT(slept, 1000u);
}
