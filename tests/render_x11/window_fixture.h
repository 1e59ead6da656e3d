// One real window (SDL2 + Mesa's software OpenGL under a private Xvfb) shared
// by every test of this program, the test pictures written as PNG files, and
// pixel reading helpers over GrabPixmap.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "render/services.h"

namespace wf::test {

constexpr int kWidth = 320, kHeight = 240;
constexpr const char* kTitle = "wf render x11";

struct Colour {
    int r, g, b;
};

// The back buffer, top row first; read before Flip, which leaves it undefined.
class Shot {
public:
    Shot();
    ~Shot();
    Colour At(int x, int y) const;
    bool Lit(int x, int y) const;  // anything brighter than near-black
    const TPixmap* pixmap() const { return p_; }

private:
    TPixmap* p_;
};

::testing::AssertionResult Near(Colour got, Colour want, int tolerance = 3);

class Window : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // The folder holding this run's PNG files: quad.png (8x8: red, green /
    // blue, white quarters), strip.png (three 4x4 cells: red, green, blue),
    // bordered.png (4x4: black edge, yellow middle), edge.png (2x1: black,
    // white), halves.png (2x1 red: alpha 64, alpha 192).
    static const std::string& Dir();
    static std::string Path(const char* name) { return Dir() + "/" + name; }

protected:
    void SetUp() override;
    void TearDown() override;
    // Fills the whole screen with one colour, replacing what was there.
    static void Fill(int r, int g, int b);
    // Reopens the display (tests that need a fresh context).
    static bool Reopen();
};

// The X window id of the test window, for xdotool; empty when not found.
std::string WindowId();
// One pixel of the test window as the X server holds it (what a player sees,
// not the back buffer); -1s when the window cannot be read.
Colour OnScreen(int x, int y);
// Runs a shell command; true when it exits with 0.
bool Shell(const std::string& command);

}  // namespace wf::test
