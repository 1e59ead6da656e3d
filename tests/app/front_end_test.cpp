// The front end driven by headless scripts: tabs and their latches, the
// difficulty list, starting a game through the game's seam, and the latches
// that keep a held start or Escape from acting again when a game ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens.h"
#include "scores/online_service.h"
#include "audio/effects.h"
#include "platform/testing.h"
#include "render/keys.h"
#include "render/text.h"
#include "game/zandrop.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

// What the test game saw: how often it ran and the state it ran in.
struct GameLog {
    int games = 0;
    int stateSeen = -1;
    int difficultySeen = -1;
    uint32_t endsAt = 0;  // the game lasts until this clock reading
};
GameLog g_gameLog;

// A game that lasts until g_gameLog.endsAt without calling EndFrame, as if
// the player had spent that long in it.
void TestGame() {
    ++g_gameLog.games;
    g_gameLog.stateSeen = GameState;
    g_gameLog.difficultySeen = Difficulty;
    while (int32_t(ClockMs() - g_gameLog.endsAt) < 0) SleepMs(1);
}

class FrontEndTest : public test::HeadlessScreen {
protected:
    void Start(const std::string& script, int displayWidth = 800, int displayHeight = 600) {
        ASSERT_TRUE(OpenScreen(script, displayWidth, displayHeight, 1280, 960));
        OverlayVisible = 0;
        Difficulty = 1;
        ResetFrontEnd();
        g_gameLog = GameLog{};
        GameDescription game;
        game.week = 262;
        game.title1 = "Quillan's";
        game.title2 = "Zandrop";
        game.playOneGame = &TestGame;
        SetGame(game);
    }
    void TearDown() override {
        SetGame(zandrop::Description());  // as every test program starts
        test::HeadlessScreen::TearDown();
    }
    // Front-end frames until the clock passes `ms` (or the front end is left).
    void RunUntil(uint32_t ms) {
        while (int32_t(ClockMs() - ms) < 0 && !FrontEndDone) FrontEndFrame();
    }
    std::vector<std::string> TextsDrawn() {
        std::vector<std::string> out;
        for (const DrawRecord& r : test::Recorded(DrawOp::Text, LastFrameDraws())) out.push_back(r.text);
        return out;
    }
};

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

TEST_F(FrontEndTest, TabKeysTappedBetweenFramesStillSwitch) {
    // Down and up 2 ms apart, well inside one frame: '3', then F1.
    Start("300 down 51\n302 up 51\n800 down 112\n802 up 112\n");
    RunUntil(600);
    EXPECT_EQ(ActiveTab, 2);
    RunUntil(1100);
    EXPECT_EQ(ActiveTab, 0);
}

TEST_F(FrontEndTest, HeldThreeSwitchesOnceAndOneReturnsToTheScores) {
    // '3' held for a second; '1' pressed while it is still held; all up; then '1'.
    Start("100 down 51\n600 down 49\n700 up 49\n1200 up 51\n1500 down 49\n1600 up 49\n");
    EffectBank[98] = 5;  // any sound: the switches are counted by their rate
    RunUntil(150);
    EXPECT_EQ(ActiveTab, 2);
    EXPECT_FLOAT_EQ(BackdropTarget[2], 1.0f);  // About's blue
    while (int32_t(ClockMs() - 1150) < 0) {
        FrontEndFrame();
        ASSERT_EQ(ActiveTab, 2) << "at " << ClockMs();
        ASSERT_EQ(ClickLatch, 1) << "at " << ClockMs();
    }
    RunUntil(1450);
    EXPECT_EQ(ClickLatch, 0);
    EXPECT_EQ(ActiveTab, 2);
    RunUntil(1700);
    EXPECT_EQ(ActiveTab, 0);
    EXPECT_FLOAT_EQ(BackdropTarget[0], 1.0f);  // Hiscore's red
    EXPECT_FLOAT_EQ(BackdropTarget[2], 0.2f);
    int switches = 0;
    for (const plat::AudioCall& call : plat::AudioCalls())
        if (call.op == plat::AudioOp::SetRate && call.value == 2.0f) ++switches;
    EXPECT_EQ(switches, 2) << "one switch to About, one back to the scores";
}

TEST_F(FrontEndTest, TwoAndF2DoNothingAndTheOnlineCaptionIsAbsent) {
    Start("100 down 50\n300 up 50\n500 down 113\n700 up 113\n");
    RunUntil(800);
    EXPECT_EQ(ActiveTab, 0);
    const auto texts = TextsDrawn();
    EXPECT_TRUE(Contains(texts, "1.Hiscore"));
    EXPECT_TRUE(Contains(texts, "3.About"));
    EXPECT_FALSE(Contains(texts, "2.Online"));
}

TEST_F(FrontEndTest, UpAndDownWrapAndMoveOncePerPress) {
    struct Case {
        int from;
        int key;
        int expected;
    } cases[] = {
        {0, VK_UP, 2}, {1, VK_UP, 0}, {2, VK_DOWN, 0}, {0, VK_DOWN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        // Held for a whole second: one step, not sixty.
        Start("200 down " + std::to_string(c.key) + "\n1200 up " + std::to_string(c.key) + "\n");
        Difficulty = c.from;
        RunUntil(1400);
        EXPECT_EQ(Difficulty, c.expected);
        EXPECT_EQ(g_gameLog.games, 0) << "up and down do not start a game";
        TearDown();
    }
}

TEST_F(FrontEndTest, StartControlPlaysTheGameThroughTheSeam) {
    Start("500 down 90\n600 up 90\n");
    Difficulty = 2;
    g_gameLog.endsAt = 2000;
    RunUntil(2200);
    EXPECT_EQ(g_gameLog.games, 1);
    EXPECT_EQ(g_gameLog.stateSeen, 1);
    EXPECT_EQ(g_gameLog.difficultySeen, 2);
    EXPECT_EQ(Difficulty, 2) << "the choice survives the game";
    EXPECT_EQ(GameState, 0);
    EXPECT_LT(SlideStep, 32) << "the panel slides in again";
}

TEST_F(FrontEndTest, StartIsRefusedWhileTheOptionsPanelIsOpenOrSliding) {
    for (int offset : {0, -100, -250}) {
        SCOPED_TRACE(offset);
        Start("200 down 90\n700 up 90\n");
        // Open, or opening from part way: the panel keeps sliding out over
        // the frames, and no start gets through meanwhile.
        OptionsVisible = 1;
        OptionsOffset = offset;
        RunUntil(900);
        EXPECT_EQ(g_gameLog.games, 0);
        TearDown();
    }
    Start("200 down 90\n700 up 90\n");
    OptionsOffset = -251;
    g_gameLog.endsAt = 800;
    RunUntil(900);
    EXPECT_EQ(g_gameLog.games, 1);
}

TEST_F(FrontEndTest, StartHeldWhenAGameEndsDoesNotStartAnother) {
    // Z held from 200 through the game's end at 2000 until 3000; pressed again at 3500.
    Start("200 down 90\n3000 up 90\n3500 down 90\n3600 up 90\n");
    g_gameLog.endsAt = 2000;
    RunUntil(3400);
    EXPECT_EQ(g_gameLog.games, 1);
    RunUntil(3700);
    EXPECT_EQ(g_gameLog.games, 2);
}

TEST_F(FrontEndTest, EscapeHeldAtTheEndOfAGameDoesNotQuitAFreshOneDoes) {
    Start("200 down 90\n300 up 90\n1500 down 27\n2500 up 27\n3000 down 27\n3100 up 27\n");
    g_gameLog.endsAt = 2000;
    RunUntil(2900);
    EXPECT_EQ(g_gameLog.games, 1);
    EXPECT_EQ(FrontEndDone, 0);
    RunUntil(3200);
    EXPECT_EQ(FrontEndDone, 1);
}

TEST_F(FrontEndTest, TabHintBlinksOnlyWithTheWidthSettingAt800) {
    for (int width : {800, 1024}) {
        SCOPED_TRACE(width);
        Start("");
        Settings[SET_WIDTH] = width;
        int yellow = 0, white = 0;
        while (ClockMs() < 2000) {
            FrontEndFrame();
            for (const DrawRecord& r : test::Recorded(DrawOp::Text, LastFrameDraws()))
                if (r.text == "Hit [Tab] for settings") (r.state.b == 0 ? yellow : white) += 1;
        }
        if (width == 800) {
            EXPECT_GT(yellow, 20);
            EXPECT_GT(white, 20);
        } else {
            EXPECT_EQ(yellow, 0);
            EXPECT_GT(white, 60);
        }
        TearDown();
    }
}

TEST(FrontPanel, WidthFollowsTheDisplayWidth) {
    struct Case {
        int displayWidth, panel;
    } cases[] = {{640, 415}, {800, 415}, {899, 415}, {900, 335}, {1280, 335}, {1920, 335}};
    for (const Case& c : cases) {
        DisplayWidth = c.displayWidth;
        EXPECT_EQ(FrontPanelWidth(), c.panel) << c.displayWidth;
    }
}

TEST(FrontPanel, AboutTableCreditsTheShippedFontsInOrder) {
    EXPECT_STREQ(AboutLines[0], "A Game by Orlund");
    EXPECT_NE(std::string(AboutLines[1]).find(" | "), std::string::npos);
    const char* faces[] = {"SVBasicManual", "November", "Blue Highway", "Acknowledge TT"};
    for (int i = 0; i < 4; ++i) {
        const std::string line = AboutLines[20 + i];
        EXPECT_EQ(line.rfind(std::string("Font : ") + faces[i] + " by ", 0), 0u) << line;
    }
    EXPECT_STREQ(AboutLines[28], "Sound Effects by Orlund");
}

TEST(FrontPanel, LoginFieldsLoseTheCharactersTheServerCannotTake) {
    EXPECT_EQ(CleanLoginText("a*b\"c'd-e+f&g?h{i}j[k]l~m#n\\o/p:q;r"), "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p_q_r");
    EXPECT_EQ(CleanLoginText("Plain Name 42"), "Plain Name 42");
}

}  // namespace
}  // namespace wf
