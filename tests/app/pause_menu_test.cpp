// The pause menu as EndFrame opens it during a game: the opening press does
// not close it, the choices and their latches, and paused time kept out of
// the game's play time.
#include <gtest/gtest.h>

#include <string>

#include "app/screens.h"
#include "render/keys.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

class PauseMenuTest : public test::HeadlessScreen {
protected:
    void Start(const std::string& script) {
        ASSERT_TRUE(OpenScreen(script, 800, 600, 1280, 960));
        OverlayVisible = 0;
        GameState = 1;
        GameStartTime = int(ClockMs());
    }
    // Game frames until EndFrame returns the menu's result (or the clock passes `limit`).
    int PlayUntilPaused(uint32_t limit = 20000) {
        int result = 0;
        while (result == 0 && ClockMs() < limit) result = EndFrame(0);
        return result;
    }
};

TEST_F(PauseMenuTest, TheOpeningPressDoesNotCloseItAFreshEscapeContinues) {
    // Escape held from 100 to 600: the menu opens and waits; the press at 1500 continues.
    Start("100 down 27\n600 up 27\n1500 down 27\n1550 up 27\n");
    const int result = PlayUntilPaused();
    EXPECT_EQ(result, 1);
    EXPECT_GE(ClockMs(), 1550u) << "left before the second press";
    EXPECT_LT(ClockMs(), 1700u);
    EXPECT_EQ(GameState, 1);
}

TEST_F(PauseMenuTest, ChoicesLatchAndWrap) {
    struct Case {
        const char* what;
        std::string keys;  // after the menu opened at 100-150
        int expected;
    } cases[] = {
        {"Space on Continue", "1000 down 32\n1050 up 32\n", 1},
        {"Escape on Continue", "1000 down 27\n1050 up 27\n", 1},
        {"Down, then Space", "1000 down 40\n1050 up 40\n1200 down 32\n1250 up 32\n", 99},
        {"Down, then Escape", "1000 down 40\n1050 up 40\n1200 down 27\n1250 up 27\n", 99},
        {"Up from Continue wraps to Quit", "1000 down 38\n1050 up 38\n1200 down 90\n1250 up 90\n", 99},
        {"Down held a second moves once", "1000 down 40\n2000 up 40\n2200 down 32\n2250 up 32\n", 99},
        {"Down twice comes back to Continue", "1000 down 40\n1050 up 40\n1200 down 40\n1250 up 40\n1400 down 32\n1450 up 32\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start("100 down 27\n150 up 27\n" + c.keys);
        EXPECT_EQ(PlayUntilPaused(), c.expected);
        TearDown();
    }
    // Down held from the game into the menu: the latch starts set, so it does not move.
    Start("50 down 40\n100 down 27\n150 up 27\n1000 up 40\n1200 down 27\n1250 up 27\n");
    EXPECT_EQ(PlayUntilPaused(), 1);
}

TEST_F(PauseMenuTest, TimeInTheMenuIsNotPlayTime) {
    Start("1000 down 27\n1050 up 27\n6000 down 27\n6050 up 27\n");
    const int startedAt = GameStartTime;
    ASSERT_EQ(PlayUntilPaused(), 1);
    // About 1 s was played; the 5 s in the menu moved the start time on by as much.
    const int played = int(ClockMs()) - GameStartTime;
    EXPECT_GT(played, 900);
    EXPECT_LT(played, 1200);
    EXPECT_GT(GameStartTime - startedAt, 4900);
}

}  // namespace
}  // namespace wf
