// The factory's rules, driven through the game's own steps on the headless
// back end: crates falling, landing, riding, dropping through hatches and
// wrapping; the crane's choice; spawning by difficulty; the hammer's reach
// and timing; pushing and shipping; and the two ways a game ends.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/zandrop.h"
#include "platform/testing.h"
#include "tests/support/framework.h"

namespace zandrop {
namespace {

using wf::DrawOp;
using wf::test::Recorded;

class Factory : public wf::test::HeadlessScreen {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenScreen());
        wf::Difficulty = 1;
        StartGame();
        // Every effect the game plays gets a recognisable sound id, so the
        // audio record says which effect played.
        for (int n = 1; n < wf::EffectBankSize; ++n) wf::EffectBank[n] = wf::plat::SoundId(1000 + n);
        wf::plat::ClearAudioCalls();
        sheet = wf::test::FakeStrip(32);
        hero = wf::test::FakeStrip(32);
        GameSheet = &sheet;
        HeroSheet = &hero;
    }
    void TearDown() override {
        GameSheet = HeroSheet = nullptr;
        wf::ResetEffects();
        HeadlessScreen::TearDown();
    }
    // The effects played since the last call, in order.
    std::vector<int> Effects() {
        std::vector<int> out;
        for (const wf::plat::AudioCall& c : wf::plat::AudioCalls())
            if (c.op == wf::plat::AudioOp::CueSound) out.push_back(int(c.sound) - 1000);
        wf::plat::ClearAudioCalls();
        return out;
    }
    static Crate At(int x, int y, int has, int oy = 0) {
        Crate c;
        c.x = x;
        c.y = y;
        c.has = has;
        c.oy = oy;
        return c;
    }
    // One hammer frame as the game runs it: the player's step, then the floor.
    void PlayerFrame(PlayerInput input = {}) {
        PlayerStep(input);
        HammerAndPush();
    }
    wf::TImage sheet, hero;
};

TEST_F(Factory, ANewCrateFallsEightAFrameSettlesAt160AndRidesLeft) {
    CrateList = {At(300, -32, 0, 8)};
    // (frames run, y, x) along the way: falling straight, landing on the top
    // belt in frame 24, then two to the left per frame.
    const struct { int frames, y, x; } kPath[] = {{1, -24, 300}, {10, 48, 300}, {23, 152, 300},
                                                  {24, 160, 298}, {25, 160, 296}, {74, 160, 198}};
    int done = 0;
    for (const auto& p : kPath) {
        for (; done < p.frames; ++done) CrateStep();
        SCOPED_TRACE(p.frames);
        ASSERT_EQ(CrateList.size(), 1u);
        EXPECT_EQ(CrateList[0].y, p.y);
        EXPECT_EQ(CrateList[0].x, p.x);
    }
    EXPECT_EQ(CrateList[0].oy, 0);
    // Settling on the top belt stops the fall before the landing test: silent.
    EXPECT_TRUE(Effects().empty());
}

TEST_F(Factory, AnEmptyCrateRidesOverTheHatchALoadedOneFallsOneBeltLower) {
    for (int has : {0, 2, 4}) {
        SCOPED_TRACE(has);
        CrateList = {At(560, 160, has)};  // column 17, just right of the hatch at 16
        for (int i = 0; i < 60; ++i) CrateStep();
        ASSERT_EQ(CrateList.size(), 1u);
        const Crate& c = CrateList[0];
        if (has == 0) {
            EXPECT_EQ(c.y, 160);
            EXPECT_EQ(c.x, 560 - 120);
            EXPECT_TRUE(Effects().empty());
        } else {
            // On the right-moving belt at row 9 (drawn at 288), resting on it.
            EXPECT_EQ(c.y, 256);
            EXPECT_EQ(c.oy, 0);
            EXPECT_EQ(Effects(), std::vector<int>{3});
            const int x = c.x;
            CrateStep();
            EXPECT_EQ(CrateList[0].x, x + 2);
        }
    }
}

TEST_F(Factory, ACrateLeavingABeltRowReentersOnTheOtherSideOfTheSameRow) {
    const int vw = wf::VirtualWidth;
    // (y of the row, x, frames, x after): left belts wrap past -32, the
    // right belt past VirtualWidth + 32.
    const struct { int y, x, frames, after; } kCases[] = {
        {160, -30, 1, -32}, {160, -30, 2, -34 + vw + 64}, {352, -31, 1, -33 + vw + 64},
        {256, vw + 30, 1, vw + 32}, {256, vw + 30, 2, vw + 34 - vw - 64}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.x);
        CrateList = {At(k.x, k.y, 1)};
        for (int i = 0; i < k.frames; ++i) CrateStep();
        ASSERT_EQ(CrateList.size(), 1u);
        EXPECT_EQ(CrateList[0].x, k.after);
        EXPECT_EQ(CrateList[0].y, k.y);
    }
}

TEST_F(Factory, TheCraneServesTheEmptyCrateLaterInTheList) {
    CrateList = {At(300, 160, 0), At(900, 160, 0), At(600, 160, 4)};
    CrateStep();
    EXPECT_TRUE(CraneBusy);
    EXPECT_EQ(CraneTargetX, 898 - 16);
    // The crane above its target at the bottom of its run drops its load into
    // that crate alone.
    CraneX = CraneTargetX;
    CraneY = 128;
    CraneLoad = 3;
    CraneStep();
    EXPECT_EQ(DropNow, 3);
    EXPECT_EQ(CraneLoad, 0);
    CrateStep();
    EXPECT_EQ(CrateList[0].has, 0);
    EXPECT_EQ(CrateList[1].has, 3);
    // With no empty crate left, the crane heads back to the middle.
    CrateList.erase(CrateList.begin());
    CrateStep();
    EXPECT_FALSE(CraneBusy);
    EXPECT_EQ(CraneTargetX, wf::VirtualWidth / 2);
}

TEST_F(Factory, OneLoadFillsOneCrateEvenWithTwoUnderTheHook) {
    CrateList = {At(500, 160, 0), At(504, 160, 0)};
    CraneX = 490;
    DropNow = 2;
    CrateStep();
    EXPECT_EQ(CrateList[0].has + CrateList[1].has, 2);
    EXPECT_EQ(DropNow, 0);
}

TEST_F(Factory, AnEmptyCraneRisesPicksALoadAndLowersIt) {
    CraneBusy = true;
    int steps = 0;
    while (CraneLoad == 0 && steps < 200) CraneStep(), ++steps;
    // From 64 up two a frame until above -64, where it takes its load.
    EXPECT_EQ(steps, 65);
    EXPECT_EQ(CraneY, -64);  // -66 at the pick, then two back down
    ASSERT_GE(CraneLoad, 1);
    ASSERT_LE(CraneLoad, 4);
    const std::vector<int> played = Effects();
    ASSERT_EQ(played.size(), 1u);
    if (CraneLoad == 4) {
        EXPECT_EQ(played[0], 2);
    } else {
        EXPECT_EQ(played[0] / 10, CraneLoad);
    }
}

TEST_F(Factory, SpawnIntervalsFollowTheDifficultyAndNeverFallBelow150) {
    for (int difficulty : {0, 1, 2}) {
        SCOPED_TRACE(difficulty);
        wf::Difficulty = difficulty;
        ResetObjects();
        std::vector<int> spawnFrames;
        for (int frame = 1; frame <= 9000; ++frame) {
            const size_t before = CrateList.size();
            SpawnCrates();
            if (CrateList.size() > before) spawnFrames.push_back(frame);
        }
        ASSERT_GE(spawnFrames.size(), 9u);
        EXPECT_EQ(spawnFrames[0], 120);
        const int start = StartInterval(difficulty);
        for (size_t i = 1; i < spawnFrames.size(); ++i) {
            const int expected = std::max(150, start - difficulty * 10 * int(i - 1));
            ASSERT_EQ(spawnFrames[i] - spawnFrames[i - 1], expected) << "gap " << i;
        }
        const Crate& c = CrateList.back();
        EXPECT_EQ(c.y, -32);
        EXPECT_EQ(c.oy, 8);
        EXPECT_EQ(c.has, 0);
        EXPECT_GE(c.x, 100);
        EXPECT_LE(c.x, wf::VirtualWidth - 132);
    }
    EXPECT_EQ(StartInterval(0), 1000);
    EXPECT_EQ(StartInterval(1), 600);
    EXPECT_EQ(StartInterval(2), 400);
}

TEST_F(Factory, WhenNoCrateIsLeftTheNextOneComesAtOnceButNotBeforeTheFirst) {
    SpawnCrates();
    EXPECT_TRUE(CrateList.empty());  // the first waits for its 120 frames
    for (int i = 1; i < 120; ++i) SpawnCrates();
    ASSERT_EQ(CrateList.size(), 1u);
    SpawnCrates();
    EXPECT_EQ(CrateList.size(), 1u);  // the timer is running again
    CrateList.clear();
    SpawnCrates();
    EXPECT_EQ(CrateList.size(), 1u);
    EXPECT_EQ(SpawnTimer, 590);  // the spawn restarted the timer
}

TEST_F(Factory, TheHammerHitsFromSwingTick7WithinFortySevenPixels) {
    // (offset of the crate from the player, whether a swing smashes it)
    const struct { int offset; bool hit; } kCases[] = {{0, true}, {47, true}, {-47, true}, {48, false}, {-48, false}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.offset);
        ResetObjects();
        Effects();
        CrateList = {At(PlayerX + k.offset, FloorY, 1)};
        PlayerFrame({false, false, true});
        int smashedAt = 0;
        for (int frame = 2; frame <= 20 && smashedAt == 0; ++frame) {
            PlayerFrame();
            if (CrateList.empty()) smashedAt = frame;
            if (frame < 7) {
                EXPECT_FALSE(CrateList.empty()) << "swing tick " << frame;
            }
        }
        if (!k.hit) {
            EXPECT_EQ(smashedAt, 0);
            EXPECT_EQ(Swing, 0);  // the swing ran out at 15
            continue;
        }
        EXPECT_EQ(smashedAt, 7);
        EXPECT_EQ(Swing, 0);  // a hit ends the swing
        EXPECT_EQ(PetsRescued, 1);
        ASSERT_EQ(PetList.size(), 1u);
        EXPECT_EQ(PetList[0].n, 1);
        EXPECT_EQ(PetList[0].x, PlayerX + k.offset);
        EXPECT_TRUE(PetList[0].xs == 2 || PetList[0].xs == -2);
        EXPECT_EQ(DebrisList.size(), 12u);
        EXPECT_EQ(Effects(), (std::vector<int>{8, 14, 9}));
    }
}

TEST_F(Factory, APetCrateAndATntCrateAreNeverSmashedInOneFrame) {
    for (bool tntFirst : {true, false}) {
        SCOPED_TRACE(tntFirst);
        ResetObjects();
        const Crate tnt = At(PlayerX + 10, FloorY, 4), pet = At(PlayerX - 10, FloorY, 2);
        CrateList = tntFirst ? std::vector<Crate>{tnt, pet} : std::vector<Crate>{pet, tnt};
        PlayerFrame({false, false, true});
        for (int i = 0; i < 6; ++i) PlayerFrame();
        ASSERT_EQ(CrateList.size(), 1u);
        EXPECT_EQ(CrateList[0].has, 4);
        EXPECT_FALSE(TntHit);
        EXPECT_EQ(PetsRescued, 1);
        // The next swing finds only the TNT.
        PlayerFrame({false, false, true});
        for (int i = 0; i < 6; ++i) PlayerFrame();
        EXPECT_TRUE(CrateList.empty());
        EXPECT_TRUE(TntHit);
    }
}

TEST_F(Factory, AFloorCrateStaysUntilPushedAndIsShippedPastTheEdge) {
    // (load, which counter ships it, its effect)
    const struct { int has; int* counter; int effect; } kCases[] = {{4, &TntShipped, 5}, {1, &PetsShipped, 6}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.has);
        ResetObjects();
        PlayerX = 120;
        CrateList = {At(90, FloorY, k.has)};
        for (int i = 0; i < 30; ++i) CrateStep();
        EXPECT_EQ(CrateList[0].x, 90);  // the floor does not move crates
        EXPECT_EQ(CrateList[0].y, FloorY);
        Effects();
        int frames = 0;
        while (!CrateList.empty() && frames < 100) {
            PlayerFrame({true, false, false});
            CrateStep();
            ++frames;
        }
        EXPECT_TRUE(CrateList.empty());
        EXPECT_EQ(*k.counter, 1);
        std::vector<int> played = Effects();
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played.back(), k.effect);
        EXPECT_EQ(played.front(), 7);  // the push
    }
}

TEST_F(Factory, ACrateOutsideTheGridIsNeverReadFromIt) {
    // A virtual width wider than the grid's 100 columns: a crate out there
    // rests where it is instead of reading a cell that does not exist.
    wf::VirtualWidth = 4000;
    // Column 109, falling onto the right belt of row 9; and one far below
    // the grid's last row.
    CrateList = {At(3500, 250, 0, 8), At(2000, 5000, 1, 8)};
    for (int i = 0; i < 3; ++i) CrateStep();
    ASSERT_EQ(CrateList.size(), 2u);
    EXPECT_EQ(CrateList[0].oy, 0);
    EXPECT_EQ(CrateList[0].y, 258);
    EXPECT_EQ(CrateList[0].x, 3506);  // the belt row still carries it
    EXPECT_EQ(CrateList[1].y, 5024);  // nothing below to land on
    EXPECT_EQ(CrateList[1].x, 2000);
}

TEST_F(Factory, TheThirdPetShippedEndsTheGameInThatFrame) {
    // (pets shipped before, pet crates leaving this frame, game over after)
    const struct { int before, leaving, over; } kCases[] = {{2, 1, 1}, {1, 1, 0}, {2, 2, 1}, {0, 3, 1}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(testing::Message() << k.before << " + " << k.leaving);
        ResetObjects();
        PetsShipped = k.before;
        for (int i = 0; i < k.leaving; ++i) CrateList.push_back(At(-1 - i, FloorY, 1 + i));
        SpawnTimer = 500;
        GameFrame({});
        EXPECT_EQ(PetsShipped, k.before + k.leaving);
        EXPECT_EQ(GameOver, k.over);
        EXPECT_EQ(GameScore, -(k.before + k.leaving));
    }
}

TEST_F(Factory, AHammeredTntCrateFlashesTheScreenAndEndsTheGame) {
    CrateList = {At(PlayerX + 20, FloorY, 4)};
    SpawnTimer = 500;
    GameFrame({false, false, true});
    for (int i = 0; i < 5; ++i) {
        GameFrame({});
        ASSERT_EQ(GameOver, 0);
    }
    GameFrame({});
    EXPECT_EQ(GameOver, 1);
    const std::vector<wf::DrawRecord> rects = Recorded(DrawOp::Rect);
    ASSERT_FALSE(rects.empty());
    const wf::DrawRecord& flash = rects.back();
    EXPECT_EQ(flash.x2, float(wf::VirtualWidth));
    EXPECT_EQ(flash.y2, float(wf::VirtualHeight));
    EXPECT_EQ(flash.state.r + flash.state.g + flash.state.b, 3 * 255);
    EXPECT_FLOAT_EQ(flash.state.alpha, 0.8f);
}

TEST_F(Factory, GameOverIsDrawnAsAWhiteHaloADarkRimAndAYellowFace) {
    DrawGameOver();
    // The second Flip closed the frame that holds the text.
    const std::vector<wf::DrawRecord> texts = Recorded(DrawOp::Text, wf::LastFrameDraws());
    ASSERT_EQ(texts.size(), 49u + 25u + 1u);
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].text, "Game Over");
    EXPECT_EQ(texts[0].state.r + texts[0].state.g + texts[0].state.b, 3 * 255);
    EXPECT_EQ(texts[49].state.r, 8);
    const wf::DrawRecord& face = texts.back();
    EXPECT_EQ(face.state.r, 255);
    EXPECT_EQ(face.state.g, 255);
    EXPECT_EQ(face.state.b, 0);
}

TEST_F(Factory, AFrameDrawsTheHudBeltsFloorAndPlayer) {
    GameFrame({});
    const std::vector<wf::DrawRecord> texts = Recorded(DrawOp::Text);
    std::map<std::string, int> seen;
    for (const auto& t : texts) ++seen[t.text];
    for (const char* label : {"TNT Shipped", "Pets Shipped", "Pets Rescued", "Score"})
        EXPECT_EQ(seen[label], 2) << label;  // shadow and face
    // Belts: three rows of columns 0 to VirtualWidth / 32.
    int belts = 0, player = 0;
    for (const auto& r : Recorded(DrawOp::Image)) {
        if (r.image == &sheet && r.frame >= 32 && r.frame < 64) ++belts;
        if (r.image == &hero && r.frame < 24) ++player;
    }
    EXPECT_EQ(belts, 3 * (wf::VirtualWidth / 32 + 1));
    EXPECT_EQ(player, 1);
    // The floor: thirteen bands, lighter at the top.
    int bands = 0;
    for (const auto& r : Recorded(DrawOp::Rect))
        if (r.y >= 832 && r.y2 == 10) ++bands;
    EXPECT_EQ(bands, 13);
}

}  // namespace
}  // namespace zandrop

namespace zandrop {
namespace {

// The pause after a game lasts 1.5 s of the clock and ends at once when the
// program is asked to end.
TEST(PauseAfterAGame, LastsOneAndAHalfSecondsUnlessTheProgramIsAskedToEnd) {
    ASSERT_TRUE(wf::test::StartHeadless());
    PauseAfterGame();
    EXPECT_GE(wf::ClockMs(), 1500u);
    EXPECT_LT(wf::ClockMs(), 1600u);
    wf::plat::Stop();

    ASSERT_TRUE(wf::test::StartHeadless("300 term\n"));
    PauseAfterGame();
    EXPECT_LT(wf::ClockMs(), 400u);
    wf::plat::Stop();
}

// The same seeded game twice, once with the digit 1 tapped: the notice shows
// and the factory ends in exactly the same state.
class TestNotice : public wf::test::HeadlessScreen {
protected:
    std::string Play(const std::string& script, int& notices) {
        EXPECT_TRUE(OpenScreen(script));
        wf::Difficulty = 1;
        StartGame();
        for (int frame = 1; frame <= 150; ++frame) {
            RunTo(frame * 16);
            GameFrame(PlayerInput{});
        }
        notices = 0;
        for (const wf::Notice& n : wf::NoticeList) notices += n.txt == "This is a Test Comment" && n.c == 1;
        std::string state = std::to_string(CraneX) + "," + std::to_string(CraneY) + "," +
                            std::to_string(SpawnTimer) + "," + std::to_string(PlayerX) + ";";
        for (const Crate& c : CrateList) state += std::to_string(c.x) + "," + std::to_string(c.y) + ";";
        HeadlessScreen::TearDown();
        return state;
    }
};

TEST_F(TestNotice, TheDigitOneShowsTheTestNoticeWithoutTouchingPlay) {
    int tapped = 0, untouched = 0;
    const std::string withKey = Play("500 press 49\n", tapped);
    const std::string without = Play("", untouched);
    EXPECT_EQ(tapped, 1);
    EXPECT_EQ(untouched, 0);
    EXPECT_EQ(withKey, without);
    EXPECT_NE(without.find(';'), without.size() - 1) << "no crate had arrived to compare";
}

}  // namespace
}  // namespace zandrop
