// The high-score table on the real back end with the built fonts and icons:
// 30 records, one picked, in the 335- and 415-pixel panels side by side, read
// back, checked at a few telling places and saved as a PNG for a person to
// look at (in $WF_SHOT_DIR, by default the temp folder).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "render/text.h"
#include "scores/date_time.h"
#include "scores/score_table.h"
#include "tests/render/png_fixtures.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

using L = ScoreTableLayout;
constexpr int kWidth = 1280, kHeight = 960;

struct Rgb {
    int r, g, b;
};

Rgb At(const TPixmap* p, int x, int y) {
    const uint32_t v = p->pixels[size_t(y) * size_t(p->width) + size_t(x)];
    return Rgb{int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255)};
}

// Sixteen 64x64 badges: coloured discs, frame 15 a grey ring.
std::string BadgeSheet() {
    std::vector<uint32_t> px(256 * 256, test::Rgba(0, 0, 0));
    for (int f = 0; f < 16; ++f)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const double d = std::hypot(x - 31.5, y - 31.5);
                const bool on = f == 15 ? (d < 30 && d > 22) : d < 30;
                if (!on) continue;
                const uint32_t c = f == 15 ? test::Rgba(160, 160, 160)
                                           : test::Rgba(80 + f * 11, 255 - f * 12, 60 + (f * 37) % 190);
                px[size_t((f / 4) * 64 + y) * 256 + size_t((f % 4) * 64 + x)] = c;
            }
    return test::EncodePng(256, 256, px);
}

class ScoreTableScreen : public ::testing::Test {
protected:
    std::unique_ptr<test::ScratchGame> game;
    void SetUp() override {
        game = std::make_unique<test::ScratchGame>("scoretable", true);
        plat::StartOptions o;
        o.backend = plat::Backend::Real;
        ASSERT_TRUE(plat::Start(o)) << plat::LastError();
        ResetAll();
        OpenLog((game->files() / "Debug.txt").string());
        ASSERT_TRUE(OpenDisplay(kWidth, kHeight, 0, 60, 0));
        DisplayWidth = kWidth;
        DisplayHeight = kHeight;
        VirtualWidth = kWidth;
        VirtualHeight = kHeight;
        SetLogicalSize(kWidth, kHeight);
        GraphicsOpen = 1;  // no splash
        LoadCommonObjects();
        ASSERT_NE(FontFamilies[1], nullptr) << "the built fonts are missing";
        FreeImage(BadgeStrip);
        BadgeStrip = LoadImageStripFromMemory(BadgeSheet(), 64, 64, 0, 16, IMG_MASKED | IMG_FILTERED);
        ASSERT_NE(BadgeStrip, nullptr);
    }
    void TearDown() override {
        CloseDisplay();
        CloseLog();
        plat::Stop();
        game.reset();
    }
};

TEST_F(ScoreTableScreen, ThirtyRecordsOnePickedAtBothWidths) {
    const char* names[] = {"Ada",          "Grace Hopper", "Linus",       "Wolfgang Wilhelmsson-Wood",
                           "Mo",           "Quillan",      "WWWWWWWWWWWWWWWWWWWWWWWWWWWW", "Zed"};
    ScoreList.clear();
    for (int i = 0; i < 30; ++i) {
        Scores r;
        r.Score = (i * 7919) % 50000 + (i == 3 ? 987654321 : 0);
        r.Timestamp = TimestampOf(2026, 12 - i / 8, 28 - i % 8, 9 + i % 12, (i * 7) % 60, (i * 13) % 60);
        r.Name = names[i % 8];
        r.GameMode = 1;
        r.Badges = 0b1010110101;
        r.Best[30] = i == 3 ? 1 : 0;
        ScoreList.push_back(r);
    }
    const int left = 60, right = 560;
    DrawScoreTable(left, 335, 1, 0, 0, 0);
    PickedRecord = TableSlots[1];  // the long name with the big score
    ASSERT_EQ(PickedRecord->Name, "Wolfgang Wilhelmsson-Wood");
    MouseX = right + 100;
    MouseY = L::ListTop + 4 * L::ListRow + 8;  // hovering place 5 of the wide panel
    MouseHitLeft = 0;

    BeginFrame(1);
    ResetDrawState();
    DrawBackdrop();
    DrawScoreTable(left, 335, 1, 0, 0, 1);
    DrawScoreTable(right, 415, 1, 0, 0, 1);
    FlushDrawing();
    TPixmap* shot = GrabPixmap(0, 0, kWidth, kHeight);
    ASSERT_NE(shot, nullptr);
    std::printf("screen saved to %s\n", test::SaveShot(shot, "score-table").c_str());

    // Outside the panels the backdrop shows; inside they are darkened.
    const Rgb outside = At(shot, 20, 500);
    const Rgb inside = At(shot, left + 3, L::Bottom - 3);
    EXPECT_LT(inside.r, outside.r);
    // Each panel's ranked list holds bright text; nothing spills to the right
    // of either panel.
    auto bright = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb c = At(shot, x, y);
                n += c.r > 200 && c.g > 200 ? 1 : 0;
            }
        return n;
    };
    for (int x : {left, right}) EXPECT_GT(bright(x, L::ListTop, x + 300, L::ListTop + 25 * L::ListRow), 500);
    EXPECT_EQ(bright(left + 336, L::ListTop, right - 1, L::ListTop + 25 * L::ListRow), 0);
    EXPECT_EQ(bright(right + 416, L::ListTop, kWidth, L::ListTop + 25 * L::ListRow), 0);
    // The details box: the picked record's badges, earned ones in colour.
    const float badge = 64 * 0.28f;
    const float firstBadge = left + (335 - 14 * 20 - badge) / 2;
    const Rgb earned = At(shot, int(firstBadge + badge / 2), int(L::DetailsTop + 66 + badge / 2));
    EXPECT_GT(earned.g, 150);
    FreePixmap(shot);
    Flip(0);
}

}  // namespace
}  // namespace wf
