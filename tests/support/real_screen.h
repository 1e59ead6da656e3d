// A real window of a chosen size with the built shared assets loaded and no
// splash, for the tests that photograph screens under Xvfb; torn down after
// each size so the next opens afresh.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/process_state.h"
#include "core/log.h"
#include "game/zandrop.h"
#include "tests/support/framework.h"

namespace wf::test {

struct ScreenSize {
    int width, height, virtualWidth, virtualHeight;
};

inline std::string SizeName(const ScreenSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// 4:3 and 16:9, each drawn over its own virtual size: the pair most screen
// pictures are taken at.
inline constexpr ScreenSize kFourThreeAndWide[] = {{800, 600, 1280, 960}, {1280, 720, 1600, 900}};

class RealScreen : public ::testing::Test {
protected:
    std::unique_ptr<ScratchGame> game;

    void OpenReal(const ScreenSize& s, const std::string& name, const GameDescription& description) {
        // Set first: the scratch folder's game folder is named by its week.
        SetGame(description);
        game = std::make_unique<ScratchGame>(name, true);
        plat::StartOptions o;
        o.backend = plat::Backend::Real;
        ASSERT_TRUE(plat::Start(o)) << plat::LastError();
        ResetAll();
        SetGame(description);
        OpenLog((game->files() / "Debug.txt").string());
        ASSERT_TRUE(OpenDisplay(s.width, s.height, 0, 60, 0));
        DisplayWidth = s.width;
        DisplayHeight = s.height;
        VirtualWidth = s.virtualWidth;
        VirtualHeight = s.virtualHeight;
        SetLogicalSize(float(s.virtualWidth), float(s.virtualHeight));
        GraphicsOpen = 1;  // no splash
        LoadCommonObjects();
    }
    void TearDown() override {
        CloseDisplay();
        CloseLog();
        plat::Stop();
        SetGame(zandrop::Description());  // as every test program starts
        game.reset();
    }
};

}  // namespace wf::test
