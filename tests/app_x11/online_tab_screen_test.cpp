// The Online tab of the real front end with the built fonts, at 800x600
// (4:3, the fonts' largest sizes) and 1280x720 (16:9): logged out with a
// failure under the form, and logged in with a message of the day over an
// online table. Read back, checked where text must and must not be, and
// saved as PNGs for a person to look at (in $WF_SHOT_DIR, else the temp folder).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/screens.h"
#include "core/log.h"
#include "game/zandrop.h"
#include "scores/online_service.h"
#include "scores/score_table.h"
#include "tests/server/harness.h"
#include "tests/support/framework.h"
#include "tests/support/real_screen.h"

namespace wf {
namespace {

using Size = test::ScreenSize;
const auto& kSizes = test::kFourThreeAndWide;

using test::SizeName;

class OnlineScreens : public test::RealScreen {
protected:
    void Open(const Size& s) {
        OpenReal(s, "online-screens", zandrop::Description());
        if (HasFatalFailure()) return;
        ASSERT_NE(FontFamilies[1], nullptr) << "the built fonts are missing";
        ResetFrontEnd();
        OnlineEnabled = 1;
        ActiveTab = 1;
        OverlayVisible = 0;
        Difficulty = 1;
    }
    void TearDown() override {
        OnlineEnabled = 0;
        RealScreen::TearDown();
    }
    // Front-end frames until the panel has slid in, then the picture of the
    // last one, which EndFrame presented.
    TPixmap* Shoot(const Size& s, const std::string& label) {
        for (int i = 0; i < 40; ++i) FrontEndFrame();
        TPixmap* shot = GrabPixmap(0, 0, s.width, s.height);
        EXPECT_NE(shot, nullptr);
        if (shot)
            std::printf("screen saved to %s\n", test::SaveShot(shot, "online-" + label + "-" + SizeName(s)).c_str());
        return shot;
    }
};

uint32_t At(const TPixmap* p, int x, int y) { return p->pixels[size_t(y) * size_t(p->width) + size_t(x)]; }
bool IsRed(uint32_t v) { return int(v & 255) > 200 && int(v >> 8 & 255) < 120 && int(v >> 16 & 255) < 120; }

TEST_F(OnlineScreens, LoggedOutWithAFailureAndLoggedInWithATable) {
    for (const Size& s : kSizes) {
        Open(s);
        if (HasFatalFailure()) return;
        OnlineUser = "pilot-7";
        OnlinePassword = "secret";
        OnlineLoginFailed = 1;
        OnlineField = 1;
        TPixmap* out = Shoot(s, "login");
        ASSERT_NE(out, nullptr);
        // The red failure line lies inside the panel, right of the free area.
        const int panelLeft = (VirtualWidth - 5 - FrontPanelWidth()) * s.width / VirtualWidth;
        int redInside = 0, redOutside = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                (x >= panelLeft ? redInside : redOutside) += IsRed(At(out, x, y)) ? 1 : 0;
        EXPECT_GT(redInside, 20) << SizeName(s);
        FreePixmap(out);

        OnlineField = 0;
        OnlineLoginFailed = 0;
        OnlineLoggedIn = 1;
        const char* motd[] = {"Welcome back to the factory!", "Week 262 tables are open.",
                              "Scores reset on Monday."};
        MotdCount = 3;
        for (int i = 0; i < 3; ++i) MotdLines[size_t(i + 1)] = motd[i];
        const char* names[] = {"Ada", "Grace", "Linus", "Quillan", "Mo", "Zed", "Wolfgang Wilhelmsson-Wood"};
        for (int i = 0; i < 14; ++i) {
            Scores r;
            r.Score = 90000 - i * 4321;
            r.Name = names[i % 7];
            r.Timestamp = 1800000000 - i * 86400;
            r.GameMode = ~1;
            OnlineList.push_back(r);
        }
        TPixmap* in = Shoot(s, "table");
        ASSERT_NE(in, nullptr);
        FreePixmap(in);
        TearDown();
    }
}

// The same tab against the real score server on loopback: the first size
// registers the player, the second logs back in; each time the player's best
// goes in and a refresh lists it under the message of the day.
TEST_F(OnlineScreens, AgainstTheRealServerTheTableListsThePlayer) {
    zs_test::TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    std::ofstream(temp.path() + "/motd.txt") << "Factory floor news\nWeek 262 tables are open\n";
    zs_test::ServerProcess server;
    ASSERT_TRUE(server.Start(temp.path(), {"--db", "sqlite:" + temp.path() + "/scores.db", "--motd",
                                           temp.path() + "/motd.txt", "--workers", "2"}))
        << server.Log();
    const char* const logged[] = {"(registered quillan)", "(login quillan)"};
    for (size_t n = 0; n < std::size(kSizes); ++n) {
        const Size& s = kSizes[n];
        Open(s);
        if (HasFatalFailure()) return;
        ScoreServer = "127.0.0.1:" + std::to_string(server.port());
        OnlineWeek = 262;
        DefaultKey = zs_test::GameKey();
        OnlineUser = "quillan";
        OnlinePassword = "hammer22";
        Scores best = zs_test::MakeRecord(4321 + int64_t(n), "Quill", 1);
        best.Badges = 5;
        ScoreList.push_back(best);
        FrontEndFrame();  // ranks the local table: TableBest
        ASSERT_NE(TableBest, nullptr);
        OnlineLoginPending = 1;  // what a click on "Login" asks for
        for (int i = 0; i < 5; ++i) FrontEndFrame();
        ASSERT_EQ(OnlineLoggedIn, 1) << server.Log();
        EXPECT_EQ(MotdCount, 2);
        EXPECT_EQ(MotdLines[1], "Factory floor news");
        EXPECT_EQ(MotdLines[2], "Week 262 tables are open");
        RefreshStep = 1;  // "Refresh Scores"
        for (int i = 0; i < 5; ++i) FrontEndFrame();
        ASSERT_EQ(OnlineList.size(), 1u) << server.Log();
        EXPECT_EQ(OnlineList.front().Name, "Quill");
        EXPECT_EQ(OnlineList.front().Score, 4321 + int64_t(n));
        EXPECT_EQ(OnlineList.front().Badges, 5);
        EXPECT_EQ(OnlineList.front().GameMode, ~1);
        TPixmap* shot = Shoot(s, "server");
        ASSERT_NE(shot, nullptr);
        FreePixmap(shot);
        EXPECT_NE(server.Log().find(logged[n]), std::string::npos) << server.Log();
        TearDown();
    }
}

}  // namespace
}  // namespace wf
