// Typing a name after a game: the offered name, typing and Backspace, control
// characters, and the waits for keys still held from the game, driven by
// scripted input on the headless back end.
#include <gtest/gtest.h>

#include <string>

#include "render/keys.h"
#include "scores/name_entry.h"
#include "scores/score_state.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

int g_frames = 0;
uint32_t g_firstFrameMs = 0;

// Stands in for EndFrame: presents and paces at about 60 frames a second.
int TestFrameEnd(int) {
    if (g_frames++ == 0) g_firstFrameMs = ClockMs();
    Flip(0);
    SleepMs(16);
    return 0;
}

class NameEntry : public test::HeadlessScreen {
protected:
    void Start(const std::string& script) {
        ASSERT_TRUE(OpenScreen(script));
        g_frames = 0;
        g_firstFrameMs = 0;
    }
};

TEST_F(NameEntry, ReturnAtOnceKeepsTheOfferedName) {
    Start("100 press 13\n");
    PlayerName = "Ada";
    EnterName(&TestFrameEnd);
    EXPECT_EQ(PlayerName, "Ada");
    EXPECT_GE(g_frames, 1);
    bool prompt = false, name = false;
    for (const DrawRecord& r : test::Recorded(DrawOp::Text, LastFrameDraws())) {
        prompt = prompt || (r.text == "Enter Your Name" && r.state.g == 255 && r.state.r == 0);
        name = name || r.text == "Ada_" || r.text == "Ada ";
    }
    EXPECT_TRUE(prompt);
    EXPECT_TRUE(name);
}

TEST_F(NameEntry, TypingBackspaceAndControlCharacters) {
    // Backspace on one character empties the name, a second does nothing;
    // a tab typed is not part of a name.
    Start("50 press 8\n120 press 8\n200 type H\t\n260 type i!\n400 press 13\n");
    PlayerName = "X";
    EnterName(&TestFrameEnd);
    EXPECT_EQ(PlayerName, "Hi!");
}

TEST_F(NameEntry, EditTextTakesOneCharacterAndEachBackspace) {
    Start("5 type abc\n5 press 8\n40 press 8\n");
    SleepMs(100);
    PumpInput();
    // Both Backspaces are counted; "a" arrives this frame, "b" and "c" wait.
    EXPECT_EQ(EditText("xyz"), "xy");
    EXPECT_EQ(EditText(""), "b");
    EXPECT_EQ(EditText("q"), "qc");
    EXPECT_EQ(EditText("q"), "q");
}

TEST_F(NameEntry, KeysHeldFromTheGameAreWaitedOut) {
    // Return and Escape are still down when the prompt starts: it waits for
    // their release, then the "Z" and the fresh Return count. The mouse
    // button that ends it is waited out before leaving.
    Start("0 down 13\n0 down 27\n300 up 13\n500 up 27\n600 type Z\n700 mousedown 1\n1200 mouseup 1\n");
    PlayerName = "";
    EnterName(&TestFrameEnd);
    EXPECT_GE(g_firstFrameMs, 500u) << "no frame before both keys were up";
    EXPECT_EQ(PlayerName, "Z");
    EXPECT_GE(ClockMs(), 1200u) << "returned while the button was still down";
    EXPECT_EQ(MouseHeld(1), 0);
}

TEST_F(NameEntry, TerminationEndsThePrompt) {
    Start("0 down 13\n200 term\n");
    PlayerName = "Kept";
    EnterName(&TestFrameEnd);
    EXPECT_EQ(PlayerName, "Kept");
    EXPECT_EQ(g_frames, 0);
}

}  // namespace
}  // namespace wf
