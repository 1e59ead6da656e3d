// The pause menu EndFrame opens during a game: the game's last frame,
// wobbling under a scatter of titles, with "Continue" and "Quit".
#include <cmath>

#include "app/frame.h"
#include "app/screens.h"
#include "app/state.h"
#include "platform/platform.h"
#include "render/common_assets.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/keys.h"
#include "render/services.h"
#include "render/text.h"

namespace wf {

namespace {

constexpr uint32_t kScatterSeed = 37171650;
constexpr float kDegrees = 3.14159265358979f / 180.0f;

// Waits, sleeping and pumping, until Escape is up; a termination ends the wait
// (the next EndFrame takes the program through the exit screen).
void WaitForEscapeUp() {
    while (KeyHeld(VK_ESCAPE) && !plat::TerminationRequested()) SleepMs(1);
    KeyPresses(VK_ESCAPE);
}

bool AnyPlayerHeld(std::initializer_list<int> actions) {
    for (int player = 1; player <= 4; ++player)
        for (int action : actions)
            if (PlayerControlHeld(action, player)) return true;
    return false;
}

// The fixed seed makes the scatter the same pattern every frame: it only
// turns with the rotation.
void Scatter(int first, int last, float rotation, const std::string& title) {
    for (int c = first; c <= last; ++c) {
        SetDrawRotation(rotation + 2.0f * float(c));
        const int r = 50 * RandomInt(1, 5), g = 50 * RandomInt(1, 5), b = 50 * RandomInt(1, 5);
        SetColor(r, g, b);
        SetAlpha(0.4f);
        const int x = RandomInt(0, VirtualWidth), y = RandomInt(0, VirtualHeight);
        DrawTextAligned(x, y, title, ALIGN_CENTRE, ALIGN_CENTRE);
    }
    SetDrawRotation(0);
}

}  // namespace

int PauseMenu() {
    WaitForEscapeUp();

    TImage* snapshot = CreateBlankImage(DisplayWidth, DisplayHeight, 1, IMG_DYNAMIC);
    if (snapshot) {
        snapshot->handle_x = float(snapshot->width) / 2;
        snapshot->handle_y = float(snapshot->height) / 2;
        CaptureToImage(snapshot, 0, 0);
    }
    // The snapshot holds window pixels; drawn in virtual ones it would cover
    // only part of the screen on a display smaller than the virtual size.
    const float fit = DisplayWidth > 0 ? float(VirtualWidth) / float(DisplayWidth) : 1.0f;
    const std::string title = WindowTitle();

    int selected = 0;
    int latch = 1;
    float phase = 0, rotation = 0;
    int result = 0;
    while (result == 0) {
        BeginFrame(1);
        ResetRenderState();
        SetBlend(BLEND_ALPHA);

        phase += 0.4f;
        rotation += 0.1f;
        SelectFixedFont(7);
        SetDrawScale(fit * (std::sin(1.3f * phase * kDegrees) * 0.5f + 1.5f),
                     fit * (std::sin(phase * kDegrees) * 0.5f + 1.5f));
        SetDrawRotation(rotation);
        if (snapshot) DrawImageFrame(snapshot, float(VirtualWidth) / 2, float(VirtualHeight) / 2, 0);
        SetDrawScale(1, 1);

        SeedRandom(kScatterSeed);
        Scatter(1, 140, rotation, title);

        SetDrawRotation(0);
        SetDrawScale(1, 1);
        SetColor(0, 0, 0);
        SetAlpha(0.5f);
        const int boxX = int(0.1f * float(VirtualWidth)), boxY = int(0.375f * float(VirtualHeight));
        const int boxW = VirtualWidth / 6, boxH = VirtualHeight / 4;
        DrawRect(float(boxX), float(boxY), float(boxW), float(boxH));
        SetAlpha(1.0f);

        const bool up = AnyPlayerHeld({0}) || KeyHeld(VK_UP);
        const bool down = AnyPlayerHeld({8}) || KeyHeld(VK_DOWN);
        const bool fire = AnyPlayerHeld({10, 11}) || KeyHeld(VK_SPACE);
        if (up && !latch) --selected, latch = 1;
        if (down && !latch) ++selected, latch = 1;
        if (!fire && !up && !down) latch = 0;
        if (selected < 0) selected = 1;
        if (selected > 1) selected = 0;

        SelectFixedFont(7);
        static const char* const kItems[2] = {"Continue", "Quit"};
        int y = boxY + 60;
        for (int item = 0; item < 2; ++item, y += 60) {
            const bool on = item == selected;
            if (on) SetColor(255, 255, 0);
            else SetColor(255, 255, 255);
            // The selected item stands 20 further right: it shrinks to stay in the box.
            const int x = boxX + 10 + (on ? 20 : 0);
            DrawTextFitted(x, y, kItems[item], ALIGN_START, ALIGN_START, boxX + boxW - 4 - x);
        }
        if (fire && !latch) {
            result = selected == 0 ? 1 : 99;
            latch = 1;
        }
        SetColor(255, 255, 255);

        Scatter(141, 180, rotation, title);
        SetColor(255, 255, 255);
        SetAlpha(1.0f);

        EndFrame(1);
        if (KeyPresses(VK_ESCAPE) > 0 || KeyHeld(VK_ESCAPE)) result = selected == 1 ? 99 : 1;
        // A program asked to end leaves the menu; the game's next EndFrame closes it.
        if (plat::TerminationRequested()) result = result ? result : 1;
    }

    SeedRandom(ClockMs());
    WaitForEscapeUp();
    FreeImage(snapshot);
    return result;
}

}  // namespace wf
