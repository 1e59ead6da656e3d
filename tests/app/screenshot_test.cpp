// Screenshots: the file name from the game's title and the local date and
// time, the PNG written into "Files/", and a failed write that says so.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/screens.h"
#include "core/log.h"
#include "game/zandrop.h"
#include "tests/support/framework.h"

namespace fs = std::filesystem;

namespace wf {
namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each row pairs an input with the name it must become. Apostrophes, colons, '#', commas,
// backticks, dots, both slashes, '|', '*', '?' and double quotes are dropped. Spaces, parentheses
// and underscores are kept, and an empty name stays empty.
TEST(SafeFileName, DropsEveryCharacterAFileNameCannotCarry) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Quillan's Zandrop", "Quillans Zandrop"},
        {"14:05:33", "140533"},
        {"#a'b,c`d.e\\f/g:h|i*j?k\"l", "abcdefghijkl"},
        {"plain name (1)_x", "plain name (1)_x"},
        {"", ""},
    };
    // Streaming the input into the failure message shows which row failed, since every row runs
    // through the same assertion.
    for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.in), c.out) << c.in;
}

// Each test gets a scratch game folder and a headless platform with a fixed clock string, so the
// screenshot name is known in advance.
class ScreenshotTest : public ::testing::Test {
protected:
    std::unique_ptr<test::ScratchGame> game;
    void SetUp() override {
        game = std::make_unique<test::ScratchGame>("shot");
        ASSERT_TRUE(test::StartHeadless("", 1 << 30, "2026-12-07 14:05:33"));
        SetGame(zandrop::Description());
        ASSERT_TRUE(OpenDisplay(800, 600, 0, 60, 0));
        SetLogicalSize(1280, 960);
        // These globals are set to match the display and logical sizes just opened; the first test
        // expects the PNG at the display size, 800 by 600, not the logical 1280 by 960.
        DisplayWidth = 800;
        DisplayHeight = 600;
        VirtualWidth = 1280;
        VirtualHeight = 960;
        // The log goes into the game's files folder, where the tests read it back after closing
        // it.
        OpenLog((game->files() / "Debug.txt").string());
    }
    void TearDown() override {
        // Teardown releases things in reverse order of SetUp: the log, then the display, then the
        // platform.
        CloseLog();
        CloseDisplay();
        plat::Stop();
        SetGame(zandrop::Description());  // as every test program starts
        game.reset();
    }
    // This is the game title without its apostrophe, then "Screenshot_", the clock's date and its
    // time with the colons dropped (14:05:33 becomes 140533), and ".png".
    const std::string kName = "Quillans Zandrop (Screenshot_07 Dec 2026_140533).png";
};

TEST_F(ScreenshotTest, WritesThePngNamedAfterTheGameAndTheDeterministicClock) {
    TakeScreenshot();
    const fs::path file = game->files() / kName;
    ASSERT_TRUE(fs::exists(file)) << "nothing at " << file;
    // A PNG of the display's size.
    png_image image{};
    // The libpng simplified API needs the version field set before begin_read, or the read fails.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.string().c_str()));
    EXPECT_EQ(image.width, 800u);
    EXPECT_EQ(image.height, 600u);
    // This frees the state that begin_read allocated; no pixels were read because only the size is
    // checked.
    png_image_free(&image);
    CloseLog();
    // Reading the log as bytes keeps the "\r\n" endings, so the CRLF-and-tab line sequence can be
    // matched exactly. The count 1 here stands against 0 in the failed-write test.
    const std::string log = Slurp(game->files() / "Debug.txt");
    EXPECT_NE(log.find("\r\n\tScreenshot\r\n\tGrabbing Screenshot\r\n\tSaving Screenshot : " + kName +
                       "\r\n\tSaved Screenshot 1\r\n\r\n"),
              std::string::npos)
        << log;
    // The ASSERT guards back(), which must not be called on an empty list.
    ASSERT_FALSE(NoticeList.empty());
    EXPECT_EQ(NoticeList.back().txt, "Saved Screenshot");
    // The message was on screen while the file was written.
    bool said = false;
    // Only text draws of the last frame are scanned; said stays true once any of them matches.
    for (const DrawRecord& r : test::Recorded(DrawOp::Text, LastFrameDraws())) said = said || r.text == "Saving Screenshot";
    EXPECT_TRUE(said);
}

TEST_F(ScreenshotTest, AFailedWriteLogsZeroAndSaysNotSaved) {
    // A folder where the file should go: the write cannot replace it.
    fs::create_directory(game->files() / kName);
    TakeScreenshot();
    // The folder must still be there afterwards, so the failed write did not remove or replace it.
    EXPECT_TRUE(fs::is_directory(game->files() / kName));
    CloseLog();
    const std::string log = Slurp(game->files() / "Debug.txt");
    EXPECT_NE(log.find("\tSaved Screenshot 0\r\n"), std::string::npos) << log;
    ASSERT_FALSE(NoticeList.empty());
    EXPECT_EQ(NoticeList.back().txt, "Screenshot not saved");
}

TEST_F(ScreenshotTest, F11InAFrameTakesOneAndTheFrameGoesOn) {
    // The fixture's platform is stopped so it can be restarted with a scripted input line for the
    // headless backend.
    plat::Stop();
    plat::StartOptions o;
    o.backend = plat::Backend::Headless;
    o.dateEpoch = "2026-12-07 14:05:33";
    o.inputText = "20 press 122\n";
    ASSERT_TRUE(plat::Start(o)) << plat::LastError();
    ASSERT_TRUE(OpenDisplay(800, 600, 0, 60, 0));
    SetLogicalSize(1280, 960);
    OverlayVisible = 0;
    for (int frame = 0; frame < 5; ++frame) EndFrame(0);
    EXPECT_TRUE(fs::exists(game->files() / kName));
    int shots = 0;
    // Every .png in the folder is counted, so a second screenshot under any name would also fail
    // the test.
    for (const auto& entry : fs::directory_iterator(game->files()))
        shots += entry.path().extension() == ".png" ? 1 : 0;
    EXPECT_EQ(shots, 1);
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

class OverlayTest : public test::HeadlessScreen {};

// Comparing (y, text) pairs as a vector checks the order of the text draws, their exact rows and
// that no extra text was drawn. The counters for c from 1 to 3 give 10/1000, 20/2000 and 30/3000.
TEST_F(OverlayTest, ShowsTheFrameRateMemoryAndDrawCountsAgainstTheirLimits) {
    ASSERT_TRUE(OpenScreen());
    SmoothedFps = 59;
    LastCollectionBytes = 1234;
    UsedMemoryBytes = 567890;
    for (int c = 1; c <= 3; ++c) {
        DrawCounters[c] = 10 * c;
        DrawLimits[c] = 1000 * c;
    }
    DrawOverlay();
    std::vector<std::pair<float, std::string>> rows;
    for (const DrawRecord& r : test::Recorded(DrawOp::Text)) rows.emplace_back(r.y, r.text);
    const std::vector<std::pair<float, std::string>> expected = {
        {2, "59"},
        {40, "Collection : 1234"},
        {60, "Used Memory : 567890"},
        {80, "Drawn Images : 10/1000"},
        {100, "Drawn Glow : 20/2000"},
        {120, "Drawn Particles : 30/3000"},
        {150, "Hit F12 to remove this"},
    };
    EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace wf
