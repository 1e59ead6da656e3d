/*
 * Keeps one real display open for the whole test program. The first suite set-up starts the real
 * back end, opens the window and writes five small PNG pictures into a per-process temporary
 * folder. If a step fails, its message goes into a shared file-scope state that every test's SetUp
 * asserts on, so each test shows the reason. Later suites return at once after a successful start.
 * Shot grabs the back buffer when built and frees it when destroyed; At, Lit and Near read and
 * compare its pixels. The global environment closes the display and removes the folder after all
 * tests.
 */
#include "tests/render_x11/window_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "tests/render/png_fixtures.h"

namespace wf::test {

namespace {

// started turns true only after every set-up step succeeds; error keeps the message of the step
// that failed.
struct SuiteState {
    bool started = false;
    std::string error;
    std::string dir;
};

SuiteState g_suite;

bool WritePictures(const std::string& dir) {
    const uint32_t red = Rgba(255, 0, 0), green = Rgba(0, 255, 0), blue = Rgba(0, 0, 255);
    const uint32_t white = Rgba(255, 255, 255), black = Rgba(0, 0, 0), yellow = Rgba(255, 255, 0);
    std::vector<uint32_t> bordered(16, black);
    // In a row-major 4x4 grid, indices 5, 6, 9 and 10 are the middle 2x2, which leaves a one-pixel
    // black edge.
    for (int i : {5, 6, 9, 10}) bordered[size_t(i)] = yellow;
    // The && chain stops at the first failed write and returns false, so the later files are not
    // written.
    return WriteBytes(dir + "/quad.png", EncodePng(8, 8, CellPicture(4, 4, 2, 2, {red, green, blue, white}))) &&
           WriteBytes(dir + "/strip.png", EncodePng(12, 4, CellPicture(4, 4, 3, 1, {red, green, blue}))) &&
           WriteBytes(dir + "/bordered.png", EncodePng(4, 4, bordered)) &&
           WriteBytes(dir + "/edge.png", EncodePng(2, 1, std::vector<uint32_t>{black, white})) &&
           WriteBytes(dir + "/halves.png", EncodePng(2, 1, std::vector<uint32_t>{Rgba(255, 0, 0, 64),
                                                                                   Rgba(255, 0, 0, 192)}));
}

}  // namespace

// At treats a null p_ like an out-of-range point.
Shot::Shot() : p_(GrabPixmap(0, 0, kWidth, kHeight)) {}
Shot::~Shot() { FreePixmap(p_); }

Colour Shot::At(int x, int y) const {
    if (!p_ || x < 0 || y < 0 || x >= p_->width || y >= p_->height) return Colour{-1, -1, -1};
    // Red sits in the low byte, green in the next and blue in the third; the top byte is not read.
    const uint32_t v = p_->pixels[size_t(y) * size_t(p_->width) + size_t(x)];
    return Colour{int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255)};
}

bool Shot::Lit(int x, int y) const {
    const Colour c = At(x, y);
    // A point counts as lit when its channels sum above 24: (8, 8, 8) sums to 24 and is dark,
    // while (9, 8, 8) is lit. The -1s of an unreadable point sum to -3 and count as dark.
    return c.r + c.g + c.b > 24;
}

::testing::AssertionResult Near(Colour got, Colour want, int tolerance) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

void Window::SetUpTestSuite() {
    // Returning here lets every later suite in the program reuse the window the first one opened.
    if (g_suite.started) return;
    plat::StartOptions o;
    o.backend = plat::Backend::Real;
    if (!plat::Start(o)) {
        g_suite.error = "real back end: " + plat::LastError();
        return;
    }
    ResetRenderServices();
    plat::SetWindowTitle(kTitle);
    if (!OpenDisplay(kWidth, kHeight, 0, 60, 0)) {
        g_suite.error = "the window did not open";
        return;
    }
    // The process id keeps the folders of overlapping runs apart.
    g_suite.dir = ::testing::TempDir() + "wf_render_x11_" + std::to_string(::getpid());
    std::filesystem::create_directories(g_suite.dir);
    if (!WritePictures(g_suite.dir)) {
        g_suite.error = "cannot write the test pictures in " + g_suite.dir;
        return;
    }
    g_suite.started = true;
}

void Window::TearDownTestSuite() {}

void Window::SetUp() {
    // A start that failed leaves started false, so each test stops here with the recorded reason.
    ASSERT_TRUE(g_suite.started) << g_suite.error;
    ASSERT_TRUE(DisplayIsOpen());
    SetAutoMidHandle(true);
    ResetRenderState();
    SetFont(nullptr);
    SetLogicalSize(kWidth, kHeight);
    // Clears what the previous test drew, since the window is shared.
    Cls();
}

void Window::TearDown() {
    ResetRenderState();
    // A failed Reopen can leave the display closed, so Flip runs only when it is open.
    if (DisplayIsOpen()) Flip(0);
}

const std::string& Window::Dir() { return g_suite.dir; }

void Window::Fill(int r, int g, int b) {
    // Saves blend, scale and rotation, then draws one solid, unscaled, unrotated rectangle over
    // the logical size and restores them. The colour is set back to white rather than restored.
    const int blend = GetBlend();
    float sx, sy;
    GetDrawScale(sx, sy);
    const float rotation = GetDrawRotation();
    SetDrawScale(1, 1);
    SetDrawRotation(0);
    SetBlend(BLEND_SOLID);
    SetColor(r, g, b);
    DrawRect(0, 0, LogicalWidth(), LogicalHeight());
    SetBlend(blend);
    SetDrawScale(sx, sy);
    SetDrawRotation(rotation);
    SetColor(255, 255, 255);
}

bool Window::Reopen() {
    CloseDisplay();
    return OpenDisplay(kWidth, kHeight, 0, 60, 0);
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string WindowId() {
    // The ^ and $ anchors make xdotool match the exact title; only the first line of its output is
    // read.
    std::FILE* p = ::popen((std::string("xdotool search --name '^") + kTitle + "$' 2>/dev/null").c_str(), "r");
    if (!p) return "";
    char line[64] = {};
    std::string id;
    if (std::fgets(line, sizeof line, p)) id = line;
    ::pclose(p);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

}  // namespace wf::test

// The window stays open for the whole program; it goes when the process ends.
class CloseWindowAtExit : public ::testing::Environment {
public:
    // As a global environment this runs once, after every suite has finished.
    void TearDown() override {
        wf::CloseDisplay();
        wf::plat::Stop();
        std::filesystem::remove_all(wf::test::Window::Dir());
    }
};

// Registered before main runs.
static ::testing::Environment* const g_closeAtExit = ::testing::AddGlobalTestEnvironment(new CloseWindowAtExit);
