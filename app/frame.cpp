// EndFrame: the one place where pacing, input sampling and presenting happen,
// in a fixed order, for whichever screen owns the display.
#include "app/frame.h"

#include <malloc.h>

#include <cmath>

#include <string>

#include "render/common_assets.h"
#include "app/state.h"
#include "render/keys.h"
#include "app/screens.h"
#include "app/setup.h"
#include "audio/music.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/services.h"
#include "render/text.h"
#include "scores/online_service.h"

namespace wf {

FrameStats g_frameStats;
int64_t LastCollectionBytes = 0;
int64_t UsedMemoryBytes = 0;
double FrameDue = 0;
int FrameWaitTime = 0;

void ResetFrameStats() {
    g_frameStats = FrameStats{};
    LastCollectionBytes = 0;
    UsedMemoryBytes = 0;
    FrameDue = 0;
    FrameWaitTime = 0;
}

namespace {

void DrawScorePopups() {
    if (ScorePopups.empty()) return;
    SetFont(FixedFonts[3]);
    size_t kept = 0;
    for (size_t i = 0; i < ScorePopups.size(); ++i) {
        ScorePopup p = ScorePopups[i];
        p.tick -= 1;
        p.y -= 0.25f;
        SetColor(p.r, p.g, p.b);
        SetAlpha(float(p.tick) / 120.0f);
        DrawTextAligned(int(p.x - ScrollX), int(p.y - ScrollY), std::to_string(p.value), 1, 1);
        if (p.tick > 0) ScorePopups[kept++] = p;
    }
    ScorePopups.resize(kept);
    SetAlpha(1.0f);
}

// The framework owns its objects' lifetimes, so there is no collector to run;
// the allocator's own figures stand in for "collected" and "used".
void SampleMemory() {
    struct mallinfo2 info = mallinfo2();
    int64_t used = int64_t(info.uordblks);
    LastCollectionBytes = UsedMemoryBytes > used ? UsedMemoryBytes - used : 0;
    UsedMemoryBytes = used;
}

void DrawNotices() {
    SetDrawScale(1.0f, 1.0f);
    SetFont(FixedFonts[3]);
    float y = float(VirtualHeight - 16);
    size_t kept = 0;
    for (size_t i = 0; i < NoticeList.size(); ++i) {
        Notice& n = NoticeList[i];
        n.tick += 1;
        bool fresh = n.tick < 60;
        if (fresh) SetColor(255, 255, 0);
        else SetColor(0, 0, 0);
        SetAlpha(0.7f);
        DrawRect(0, y, float(MeasureText(n.txt)), float(Height()));
        if (fresh) SetColor(0, 0, 0);
        else SetColor(255, 255, 255);
        SetAlpha(1.0f);
        DrawString(n.txt, 0, y);
        y -= 14;
        if (n.tick < 180) {
            if (kept != i) NoticeList[kept] = std::move(n);
            ++kept;
        }
    }
    NoticeList.resize(kept);
}

// Frames are due on a steady cadence of 1000/TargetFps ms. Measuring the wait
// from the end of the previous present instead would make the frame rate
// depend on how long presenting takes: software OpenGL spends about 7 ms there,
// which alone would pull a light frame down to 46 a second.
void PaceFrame() {
    const double period = 1000.0 / double(TargetFps);
    const uint32_t waitStart = ClockMs();
    double due = std::fmod(FrameDue + period, 4294967296.0);
    // How far the clock is past the due time; wrap-safe, as the clock wraps at 2^32.
    auto lateBy = [&](uint32_t now) {
        const uint32_t dueMs = uint32_t(due);
        return double(int32_t(now - dueMs)) - (due - double(dueMs));
    };
    // Due more than two periods ahead cannot come from this cadence (a
    // schedule never set from the clock, or one from before a wrap): waiting
    // for it could take up to 24 days, so a new cadence starts now.
    if (lateBy(waitStart) < -2.0 * period) due = std::fmod(double(waitStart) + period, 4294967296.0);
    uint32_t now;
    do {
        SleepMs(1);
        now = ClockMs();
    } while (lateBy(now) < 0);
    FrameWaitTime = int(now - waitStart);
    // A frame more than a whole period late starts a new cadence rather than
    // rushing the following frames to catch up.
    FrameDue = lateBy(now) < period ? due : double(now);
}

}  // namespace

int SmoothFps(int previous, int frameTime) {
    // A frame can take 0 ms on a coarse clock (or a wrapped one look negative).
    int divisor = frameTime > 0 ? frameTime : 1;
    return (1000 / divisor + 2 * previous) / 3;
}

int EndFrame(int drawPointer) {
    int result = 0;
    DrawScorePopups();

    // While a login field is edited Tab moves between the fields; left
    // unread here, a press that lands after the form read its keys waits for
    // the form's next frame instead of opening the options panel.
    if (!OnlineFieldFocused() && KeyPresses(VK_TAB)) {
        OptionsVisible = 1 - OptionsVisible;
        WriteSetup();
    }
    if (FrameParity == 1) SampleMemory();

    if (FrameParity == 0 || Settings[SET_SLOW_SYSTEM] == 0) {
        if (KeyPresses(VK_F11)) TakeScreenshot();
        // A press, not a held key: a tap can begin and end while the frame
        // waits. Outside a game the press is left for the screen to read.
        if (GameState == 1 && KeyPresses(VK_ESCAPE)) {
            GameState = 2;
            uint32_t pausedAt = ClockMs();
            result = PauseMenu();
            GameState = 1;
            GameStartTime += int(ClockMs() - pausedAt);
        }
    }

    DrawOptions();

    ResetRenderState();
    SetDrawScale(1.5f, 1.5f);
    SetFont(FixedFonts[1]);
    if (KeyPresses(VK_F12)) OverlayVisible = 1 - OverlayVisible;
    if (OverlayVisible == 1) DrawOverlay();

    SetDrawScale(1.5f, 1.5f);
    // The pointer follows the live position, not last frame's MouseX/MouseY,
    // so it does not trail a frame behind the hand.
    if (drawPointer == 1 || OptionsVisible == 1) {
        const float px = float(int(PointerX())), py = float(int(PointerY()));
        // Without the icon strip a small square marks the pointer, so a
        // mouse-driven screen stays usable.
        if (IconStrip) DrawImageFrame(IconStrip, px + 12, py + 12, 63);
        else DrawRect(px, py, 8, 8);
    }

    // Every frame, on every screen: a joystick pulled out shifts the
    // platform's ports, and a table left as it was would read another device
    // (or a missing one's 0) against the rests it holds.
    SyncJoysticks();
    PrevMouseX = MouseX;
    PrevMouseY = MouseY;
    MouseX = int(PointerX());
    MouseY = int(PointerY());
    MouseHitLeft = MouseClicks(1);
    MouseHitRight = MouseClicks(2);

    PaceFrame();
    UpdateMusic();
    DrawNotices();

    if (!(Settings[SET_SLOW_SYSTEM] == 1 && FrameParity == 1)) Flip(0);

    uint32_t now = ClockMs();
    FrameTime = int(now - uint32_t(LastFrameTime));
    SmoothedFps = SmoothFps(SmoothedFps, FrameTime);
    LastFrameTime = int(now);
    FrameParity = 1 - FrameParity;
    if (g_frameStats.started) {
        ++g_frameStats.frames;
        g_frameStats.totalMs += FrameTime;
    }
    g_frameStats.started = true;

    if (AltF4Presses() || CloseRequested() || plat::TerminationRequested()) ExitScreen();
    return result;
}

}  // namespace wf
