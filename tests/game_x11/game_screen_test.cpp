// A game in full swing in a real window with the built art, at 800x600 (4:3)
// and 1280x720 (16:9): crates on all three belts, the crane bringing a load,
// the hero mid-swing, a freed pet running and debris flying. Read back,
// checked where each object must show, and saved as PNGs for a person to look
// at (in $WF_SHOT_DIR, else the temp folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/frame.h"
#include "app/screens.h"
#include "core/log.h"
#include "core/settings.h"
#include "game/zandrop.h"
#include "tests/support/framework.h"
#include "tests/support/program_folder.h"
#include "tests/support/real_screen.h"

namespace wf {
namespace {

using Size = test::ScreenSize;
const auto& kSizes = test::kFourThreeAndWide;

using test::SizeName;

class GameScreens : public test::RealScreen {
protected:
    void Open(const Size& s) {
        OpenReal(s, "game-screens", zandrop::Description());
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(fs::path(WF_DIST_DIR) / "Files" / "262"))
            fs::create_symlink(entry.path(), game->files() / "262" / entry.path().filename());
        zandrop::LoadGameImages();
        // A busy machine's engine test may choose to draw every other frame;
        // this test is about what one drawn frame holds.
        Settings[SET_SLOW_SYSTEM] = 0;
        ASSERT_NE(zandrop::GameSheet, nullptr) << "the built game sheet is missing:\n"
                                               << test::Slurp(game->files() / "Debug.txt");
        ASSERT_NE(zandrop::HeroSheet, nullptr) << "the built hero sheet is missing";
    }
};

// Distinct colours in a display-pixel box given in virtual coordinates: the
// backdrop alone is a smooth gradient with few colours in a small box, a
// sprite brings many.
int ColoursIn(const TPixmap* p, const Size& s, int vx, int vy, int vw, int vh) {
    const float sx = float(s.width) / float(s.virtualWidth), sy = float(s.height) / float(s.virtualHeight);
    std::set<uint32_t> colours;
    for (int y = int(float(vy) * sy); y < int(float(vy + vh) * sy) && y < p->height; ++y)
        for (int x = int(float(vx) * sx); x < int(float(vx + vw) * sx) && x < p->width; ++x)
            if (x >= 0 && y >= 0) colours.insert(p->pixels[size_t(y) * size_t(p->width) + size_t(x)] & 0xF0F0F0);
    return int(colours.size());
}

TEST_F(GameScreens, AGameInFullSwingShowsEveryKindOfObject) {
    using namespace zandrop;
    for (const Size& s : kSizes) {
        Open(s);
        if (HasFatalFailure()) return;
        StartGame();
        GameState = 1;
        const int w = s.virtualWidth;
        // One crate resting on each belt (the top one empty, so the crane
        // stays busy), and one loaded crate still falling onto the top belt.
        CrateList = {Crate{w / 4, 160, 0, 0, 0, 3},     Crate{w / 2 + 200, 256, 0, 0, 2, 7},
                     Crate{w / 3, 352, 0, 0, 4, 10},    Crate{w - 300, 352, 0, 0, 1, 1},
                     Crate{w - 200, 800, 0, 0, 3, 5},   Crate{w / 2 + 300, 96, 8, 0, 0, 12}};
        FirstCrate = false;
        SpawnTimer = 500;
        PlayerX = w / 2;
        Facing = 1;
        // Half a second of play first, so the backdrop turns to the game's
        // colour; then the hammer goes up over a freed pet and fresh debris.
        for (int frame = 0; frame < 30; ++frame) {
            GameFrame(PlayerInput{});
            EndFrame(0);
        }
        CraneLoad = 2;
        CraneY = 100;
        CraneBusy = true;
        Swing = 9;
        PetList = {FreedPet{w / 2 - 250, 800, 1, 2, 5}};
        for (int piece = 0; piece < 12; ++piece) AddDebris(w / 2 + 120, 790);  // one smashed crate
        for (int frame = 0; frame < 2; ++frame) {
            GameFrame(PlayerInput{});
            EndFrame(0);
        }
        ASSERT_EQ(GameOver, 0);
        TPixmap* shot = GrabPixmap(0, 0, s.width, s.height);
        ASSERT_NE(shot, nullptr);
        std::printf("screen saved to %s\n", test::SaveShot(shot, "game-" + SizeName(s)).c_str());
        // Each belt row, the crane's load, the hero, the pet and the floor
        // crate each bring their own colours.
        for (int row : {6, 9, 12})
            EXPECT_GT(ColoursIn(shot, s, 0, row * 32, w, 32), 6) << "belt row " << row << " at " << SizeName(s);
        EXPECT_GT(ColoursIn(shot, s, CraneX - 16, CraneY + 18, 32, 32), 6) << "crane load at " << SizeName(s);
        EXPECT_GT(ColoursIn(shot, s, PlayerX - 16, 800, 32, 32), 6) << "hero at " << SizeName(s);
        EXPECT_GT(ColoursIn(shot, s, PetList.at(0).x - 48, 800, 64, 32), 4) << "freed pet at " << SizeName(s);
        EXPECT_GT(ColoursIn(shot, s, w - 216, 800, 32, 32), 6) << "floor crate at " << SizeName(s);
        EXPECT_FALSE(DebrisList.empty());
        FreePixmap(shot);
        TearDown();
    }
}

}  // namespace
}  // namespace wf
