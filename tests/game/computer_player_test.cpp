// A small computer player that reads the game's state each frame and plays
// whole games through the real frame (GameFrame and EndFrame) on every
// difficulty: first with care (smash pets, push TNT away), then carelessly,
// so that every game reaches its end. The rules' invariants are checked on
// every frame on the way.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/frame.h"
#include "game/zandrop.h"
#include "tests/support/framework.h"

namespace zandrop {
namespace {

// Careful: smash pet crates within reach, push TNT crates toward the side
// they already lie on, and never swing with TNT in reach. Careless: swing at
// whatever is nearest.
PlayerInput ChooseInput(bool careful) {
    PlayerInput in;
    const Crate* nearest = nullptr;
    bool tntInReach = false;
    for (const Crate& c : CrateList) {
        if (c.y != FloorY) continue;
        if (c.has == 4 && std::abs(c.x - PlayerX) < 64) tntInReach = true;
        if (!nearest || std::abs(c.x - PlayerX) < std::abs(nearest->x - PlayerX)) nearest = &c;
    }
    if (!nearest) return in;
    const int dx = nearest->x - PlayerX;
    if (careful && nearest->has == 4) {
        (dx > 0 ? in.right : in.left) = true;
        return in;
    }
    if (std::abs(dx) < 40 && !(careful && tntInReach)) {
        in.action = true;
        return in;
    }
    (dx > 0 ? in.right : in.left) = true;
    return in;
}

void CheckInvariants() {
    ASSERT_EQ(GameScore, TntShipped + PetsRescued - PetsShipped);
    ASSERT_GE(Swing, 0);
    ASSERT_LE(Swing, 14);
    ASSERT_GE(PlayerX, 10);
    ASSERT_LE(PlayerX, wf::VirtualWidth - 10);
    for (const Crate& c : CrateList) {
        ASSERT_TRUE(c.oy == 0 || c.oy == 8) << c.oy;
        ASSERT_GE(c.has, 0);
        ASSERT_LE(c.has, 4);
        ASSERT_LE(c.y, FloorY);
        ASSERT_GE(c.x, -34);
        ASSERT_LE(c.x, wf::VirtualWidth + 34);
    }
    for (const FreedPet& p : PetList) ASSERT_TRUE(p.n >= 0 && p.n <= 3 && p.ns >= 0 && p.ns < 16);
    ASSERT_LE(DebrisList.size(), 12u * 40u);
}

class ComputerPlayer : public wf::test::HeadlessScreen, public ::testing::WithParamInterface<int> {};

TEST_P(ComputerPlayer, PlaysAWholeGameToItsEnd) {
    ASSERT_TRUE(OpenScreen());
    wf::Difficulty = GetParam();
    wf::GameState = 1;
    StartGame();
    constexpr int kCarefulFrames = 6000;
    int frame = 0, spawned = 0;
    for (; GameOver == 0 && frame < 60000; ++frame) {
        const size_t before = CrateList.size();
        GameFrame(ChooseInput(frame < kCarefulFrames));
        if (CrateList.size() > before) ++spawned;
        ASSERT_NO_FATAL_FAILURE(CheckInvariants()) << "frame " << frame;
        if (wf::EndFrame(0) == 99) GameOver = 99;
    }
    EXPECT_EQ(GameOver, 1) << "after " << frame << " frames";
    EXPECT_GT(frame, 2000) << "a whole game runs thousands of frames";
    // The careful part did play: pets freed and TNT shipped.
    EXPECT_GT(PetsRescued, 0);
    EXPECT_GT(TntShipped, 0);
    EXPECT_TRUE(TntHit || PetsShipped == 3);
    std::printf("difficulty %d: %d frames, %d tnt shipped, %d rescued, %d pets shipped%s\n", GetParam(), frame,
                TntShipped, PetsRescued, PetsShipped, TntHit ? ", TNT hammered" : "");
}

INSTANTIATE_TEST_SUITE_P(EveryDifficulty, ComputerPlayer, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace zandrop
