// The Online tab in the front end, driven by headless scripts against the
// headless machine's canned score server: the form and its fields, a login
// that reaches the message of the day and the online table, and a server
// that never answers, after which the failure shows and the game goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/screens.h"
#include "platform/testing.h"
#include "scores/online_service.h"
#include "tests/support/framework.h"

namespace wf {
namespace {

std::vector<std::string> g_contactingTexts;

void RecordContacting() {
    DrawContactingFrame();
    for (const DrawRecord& r : test::Recorded(DrawOp::Text, LastFrameDraws())) g_contactingTexts.push_back(r.text);
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t.find(text) != std::string::npos) return true;
    return false;
}

// The panel at rest on an 800-wide display: E = 415, F = 1280 - 5 - 415.
constexpr int kCentre = 860 + 415 / 2;
const std::string kOpenTab = "300 press 50\n";  // "2"
const std::string kClickLogin = "1000 mouse " + std::to_string(kCentre) + " 448\n1100 mousedown 1\n1130 mouseup 1\n";

class OnlineTab : public test::HeadlessScreen {
protected:
    std::filesystem::path net = std::filesystem::temp_directory_path() /
                                ("wf-online-net-" + std::to_string(::getpid()) + ".txt");
    void Start(const std::string& script, const std::string& netText) {
        std::ofstream(net, std::ios::binary) << netText;
        plat::StartOptions o;
        o.backend = plat::Backend::Headless;
        o.inputText = script;
        o.maxMs = 1 << 30;
        o.netFile = net.string();
        ASSERT_TRUE(plat::Start(o)) << plat::LastError();
        ResetAll();
        ASSERT_TRUE(OpenDisplay(800, 600, 0, 60, 0));
        SetLogicalSize(1280, 960);
        DisplayWidth = 800;
        DisplayHeight = 600;
        VirtualWidth = 1280;
        VirtualHeight = 960;
        LastFrameTime = int(ClockMs());
        OverlayVisible = 0;
        Difficulty = 1;
        ResetFrontEnd();
        OnlineEnabled = 1;
        ScoreServer = "scores.test";
        OnlineWeek = 262;
        OnlineContacting = &RecordContacting;
        g_contactingTexts.clear();
    }
    void TearDown() override {
        OnlineEnabled = 0;
        ScoreServer.clear();
        OnlineContacting = nullptr;
        std::filesystem::remove(net);
        test::HeadlessScreen::TearDown();
    }
    void RunUntil(uint32_t ms) {
        while (int32_t(ClockMs() - ms) < 0 && !FrontEndDone) FrontEndFrame();
    }
    std::vector<std::string> TextsDrawn() {
        std::vector<std::string> out;
        for (const DrawRecord& r : test::Recorded(DrawOp::Text, LastFrameDraws())) out.push_back(r.text);
        return out;
    }
};

TEST_F(OnlineTab, LoginReachesTheMessageOfTheDayAndTheTable) {
    Start(kOpenTab + kClickLogin,
          "host scores.test:80\n"
          "  request GET //enscore/login.php?week=262&input=\n"
          "  answer HTTP/1.0 200 OK\n  answer\n  answer Welcome!|Hello pilot\n  answer   Second line\n"
          "host scores.test:80\n"
          "  request GET //enscore/tables/262/1.txt HTTP/1.0\\nHost: scores.test\\nUser-Agent: KestrelThttp/1.0\\n\\n\\r\\n\n"
          "  answer HTTP/1.0 200 OK\n  answer\n  answer 900|Zed|0|1700000000|0|1|0|0\n  answer 1|2|3\n");
    OnlineUser = "pilot";
    OnlinePassword = "secret";
    RunUntil(900);
    EXPECT_EQ(ActiveTab, 1);
    EXPECT_TRUE(Has(TextsDrawn(), "2.Online"));
    EXPECT_TRUE(Has(TextsDrawn(), "If you're new.."));
    EXPECT_TRUE(Has(TextsDrawn(), "Username"));
    RunUntil(3000);
    EXPECT_EQ(OnlineLoggedIn, 1);
    EXPECT_TRUE(Has(g_contactingTexts, "Contacting the score server..."));
    ASSERT_EQ(OnlineList.size(), 1u);
    EXPECT_EQ(OnlineList.front().Name, "Zed");
    EXPECT_EQ(OnlineList.front().GameMode, ~1);
    const std::vector<std::string> texts = TextsDrawn();
    EXPECT_TRUE(Has(texts, "Hello pilot"));
    EXPECT_TRUE(Has(texts, "Second line"));
    EXPECT_TRUE(Has(texts, "Refresh Scores"));
    EXPECT_TRUE(Has(texts, "Zed"));
    EXPECT_FALSE(Has(texts, "Username"));
    EXPECT_EQ(RefreshStep, 0);
    EXPECT_EQ(plat::HeadlessNetRecord().size(), 2u);  // login and table: no score to submit
}

TEST_F(OnlineTab, SilentServerShowsTheFailureAndTheFrontEndGoesOn) {
    Start(kOpenTab + kClickLogin + "9000 press 51\n", "silent scores.test:80\n");
    OnlineUser = "pilot";
    OnlinePassword = "secret";
    RunUntil(1050);
    const uint32_t before = ClockMs();
    RunUntil(1300);  // the login runs within these frames
    EXPECT_EQ(OnlineLoginFailed, 1);
    EXPECT_GE(ClockMs() - before, 3000u);  // the exchange's bound was spent, in virtual time
    EXPECT_LT(ClockMs() - before, 15000u);
    RunUntil(ClockMs() + 200);
    EXPECT_TRUE(Has(TextsDrawn(), "WRONG PASSWORD"));
    EXPECT_TRUE(Has(g_contactingTexts, "Contacting the score server..."));
    RunUntil(std::max<uint32_t>(ClockMs(), 9000) + 300);
    EXPECT_EQ(ActiveTab, 2);  // "3" still switches: the front end is alive
    EXPECT_EQ(FrontEndDone, 0);
}

TEST_F(OnlineTab, WindowCloseDuringARequestEndsTheWait) {
    Start("1200 close\n", "silent scores.test:80\n");
    OnlineUser = "pilot";
    OnlinePassword = "secret";
    SleepMs(1000 - int(ClockMs()));
    OnlineLoginPending = 1;
    RunOnlineWork(1, 0, 0);
    EXPECT_TRUE(plat::TerminationRequested());  // EndFrame takes it to the exit screen
    EXPECT_LT(ClockMs(), 2000u);                // not the five seconds a silent server costs
    EXPECT_EQ(OnlineLoginFailed, 1);
}

TEST_F(OnlineTab, FieldsTakeTypingAndKeepTheFrontEndKeys) {
    const std::string userBox = std::to_string(kCentre) + " 329\n";
    Start(kOpenTab + "600 mouse " + userBox + "650 mousedown 1\n670 mouseup 1\n800 type ab-c\n"
                     "900 press 51\n1000 press 9\n1100 type pw\n1200 press 40\n1300 press 38\n1400 press 13\n"
                     "1500 press 51\n",
          "refuse scores.test:80\n");
    RunUntil(750);
    EXPECT_EQ(OnlineField, 1);
    EXPECT_TRUE(OnlineFieldFocused());
    RunUntil(950);
    EXPECT_EQ(ActiveTab, 1);  // "3" pressed while a field is edited is not a tab switch
    RunUntil(1050);
    EXPECT_EQ(OnlineField, 2);  // Tab: user name to password
    EXPECT_EQ(OptionsVisible, 0);  // ... and the options panel stays shut
    RunUntil(1250);
    EXPECT_EQ(OnlineField, 2);  // Down from the password goes nowhere
    RunUntil(1350);
    EXPECT_EQ(OnlineField, 1);  // Up: back to the user name
    RunUntil(1450);
    EXPECT_EQ(OnlineField, 0);  // Return ends editing
    EXPECT_EQ(OnlineUser, "ab_c");
    EXPECT_EQ(OnlinePassword, "pw");
    RunUntil(1600);
    EXPECT_EQ(ActiveTab, 2);  // with no field in focus "3" switches again
}

// The press can land between the form reading its keys and EndFrame; it
// must still move to the password, not open the options panel.
TEST_F(OnlineTab, TabLandingAfterTheFormReadItsKeysStillMovesFields) {
    Start(kOpenTab + "600 mouse " + std::to_string(kCentre) + " 329\n650 mousedown 1\n670 mouseup 1\n"
                     "1000 down 9\n1200 up 9\n",
          "refuse scores.test:80\n");
    RunUntil(990);
    ASSERT_EQ(OnlineField, 1);
    SleepMs(int(1005 - ClockMs()));
    EndFrame(1);  // the press is pumped here first
    EXPECT_EQ(OptionsVisible, 0);
    FrontEndFrame();
    EXPECT_EQ(OnlineField, 2);
    EXPECT_EQ(OptionsVisible, 0);
    RunUntil(1300);
    EXPECT_EQ(OnlineField, 2);
    EXPECT_EQ(OptionsVisible, 0);
}

TEST_F(OnlineTab, ShortNameIsRefusedWithoutContactingTheServer) {
    Start(kOpenTab + kClickLogin, "refuse scores.test:80\n");
    OnlineUser = "abc";
    OnlinePassword = "secret";
    RunUntil(1500);
    EXPECT_EQ(OnlineLoginFailed, 1);
    EXPECT_TRUE(Has(TextsDrawn(), "USERNAME TOO SHORT"));
    EXPECT_TRUE(g_contactingTexts.empty());
}

}  // namespace
}  // namespace wf
