// The machine benchmark run at every display opening: how many sprites hold
// the frame rate, turned into the per-frame drawing budgets (and slow-system
// mode for weak machines).
#include <algorithm>
#include <string>

#include "render/common_assets.h"
#include "app/display_mode.h"
#include "app/frame.h"
#include "app/state.h"
#include "app/loading.h"
#include "core/log.h"
#include "render/draw_layer.h"
#include "render/services.h"

namespace wf {

int (*EngineTestFpsProbe)(int spriteCount) = nullptr;
int BestCount = 0;

namespace {

// The side of one icon strip frame.
constexpr float kIconSide = 16.0f;

void StartTestFrame() {
    BeginFrame(1);
    ResetDrawState();
    DrawBackdrop();
}

void DrawLogosAt(float logoX, float logoY, float siteX, float siteY) {
    SetZoom(1.5f);
    DrawImageFrame(LogoImage, logoX, logoY, 0);
    DrawImageFrame(SiteLogoImage, siteX, siteY, 0);
    SetZoom(1.0f);
}

}  // namespace

void RunEngineTest(int targetFps, int spriteScale) {
    OverlayVisible = 0;
    int target = Settings[SET_SLOW_SYSTEM] == 1 ? 30 : targetFps;
    DrawLimits[COUNT_IMAGES] = 500;
    DrawLimits[COUNT_GLOW] = 500;
    DrawLimits[COUNT_PARTICLES] = 250;
    BestCount = 0;
    WriteLog("Starting Engine Test");
    WriteLog("Aiming for " + std::to_string(target) + "," + std::to_string(spriteScale));

    const float vw = float(VirtualWidth), vh = float(VirtualHeight);
    // Intro: the two logos slide in from opposite sides over 30 frames.
    for (int n = 500; n <= 15000; n += 500) {
        StartTestFrame();
        float k = std::clamp(float(n) / 500.0f / 15.0f - 1.0f, -1.0f, 1.0f);
        DrawLogosAt(0.3f * k * vw, 0.3f * vh, vw - 0.3f * k * vw, vh - 0.3f * vh);
        EndFrame(0);
    }

    for (int n = 500; n <= 20000; n += 500) {
        int64_t busyMs = 0;
        for (int frame = 0; frame < 8; ++frame) {
            StartTestFrame();
            DrawLogosAt(0.3f * vw, 0.3f * vh, 0.7f * vw, 0.7f * vh);
            // Invisible but fully processed: black at alpha 0, so only the
            // machine's sprite throughput shows, not what lands on screen.
            for (int i = 0; i <= n; ++i) {
                SetAngle(float(RandomInt(1, 360)));
                SetTint(0, 0, 0, 0.0f);
                SetZoom(float(spriteScale));
                const float x = float(RandomInt(1, VirtualWidth)), y = float(RandomInt(1, VirtualHeight));
                // Without the icon strip a plain quad of the frame's size
                // stands in, so the machine is still measured drawing sprites.
                if (IconStripSharp) DrawImageFrame(IconStripSharp, x, y, 0);
                else DrawRect(x - kIconSide / 2, y - kIconSide / 2, kIconSide, kIconSide);
            }
            EndFrame(0);
            busyMs += FrameTime - FrameWaitTime;
        }
        // The rate the machine could hold at this level: 8 frames over the
        // milliseconds their own work took (each frame's time less its wait
        // for the due time; at least 1 ms in all). SmoothedFps is not used:
        // EndFrame paces to TargetFps whatever the target here, so it only
        // says "60, give or take the jitter of presenting", and a machine
        // holding 60 reads 56 to 59, which would end the test at random and
        // put a fast machine into slow-system mode. A probe, when set, stands
        // in for the machine.
        double fps = EngineTestFpsProbe ? EngineTestFpsProbe(n) : 8000.0 / double(std::max<int64_t>(busyMs, 1));
        int t = target - 2;
        if (fps >= t && n > 500) BestCount = n;
        if (fps <= t && n > 500) break;
    }
    ResetDrawState();
    WriteLog("Test Complete");

    DrawLimits[COUNT_IMAGES] = int(0.4 * BestCount);
    DrawLimits[COUNT_GLOW] = int(0.4 * BestCount);
    DrawLimits[COUNT_PARTICLES] = int(0.2 * BestCount);
    WriteLog("");
    WriteLog("Engine Test Results");
    WriteLog("");
    WriteLog("\tMaximum Sprites Allowed for " + std::to_string(target) + " Frames Per Second");
    WriteLog("\tMain sprites : " + std::to_string(DrawLimits[COUNT_IMAGES]));
    WriteLog("\tGlowy Sprites : " + std::to_string(DrawLimits[COUNT_GLOW]));
    WriteLog("\tParticles : " + std::to_string(DrawLimits[COUNT_PARTICLES]));
    WriteLog("");

    if (DrawLimits[COUNT_IMAGES] < 1000) {
        DrawLimits[COUNT_IMAGES] = 1000;
        target = 30;
        Settings[SET_SLOW_SYSTEM] = 1;
    }
    DrawLimits[COUNT_GLOW] = std::max(DrawLimits[COUNT_GLOW], 500);
    DrawLimits[COUNT_PARTICLES] = std::max(DrawLimits[COUNT_PARTICLES], 250);
    if (target == 30) WriteLog("Settings Overwritten, Set to Default Lower Limits at 30fps.");
    WriteLog("");
    OverlayVisible = 0;
}

}  // namespace wf
