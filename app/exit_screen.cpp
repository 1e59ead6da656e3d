// The exit screen: the only way the program ends. It saves, says goodbye in
// the log and on screen, waits for a fresh input and closes everything.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "render/common_assets.h"
#include "app/display_mode.h"
#include "app/frame.h"
#include "app/state.h"
#include "render/keys.h"
#include "core/log.h"
#include "app/screens.h"
#include "app/setup.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/draw_record.h"
#include "render/services.h"
#include "render/text.h"
#include "scores/stored_scores.h"

namespace wf {

namespace {

struct FarewellLine {
    int offset;
    int r, g, b;
    const char* text;
};

const FarewellLine kFarewell[] = {
    {40, 255, 255, 180, "Why not take the next few minutes to hop back to the site"},
    {80, 255, 255, 180, "where you found this game, and leave a comment."},
    {130, 255, 255, 180, "Good or bad, every little helps."},
    {180, 255, 210, 180, "There are so many wonderful homebrew communities"},
    {220, 255, 210, 180, "and developers out there, who bring you hundreds"},
    {260, 255, 210, 180, "of free games, every month."},
    {320, 255, 255, 180, "Give a little back."},
    {380, 180, 255, 255, "Feedback is King"},
};

// Any key or joystick input, mouse button 1 or 2, Alt+F4 or a close request.
bool AnyInputActive() {
    bool altF4 = KeyHeld(VK_F4) && (KeyHeld(VK_LALT) || KeyHeld(VK_RALT));
    return ReadAnyInput() != 0 || MouseHeld(1) || MouseHeld(2) || altF4 || CloseRequested();
}

// The farewell lines are 40 apart and must end before the right edge: on
// small displays the fonts are loaded larger, so the lines are shrunk, all by
// the same factor, until the longest fits and no line reaches the next.
void SetFarewellScale() {
    int widest = 0;
    for (const FarewellLine& line : kFarewell) widest = std::max(widest, MeasureText(line.text));
    float scale = 1.0f;
    if (widest > 0) scale = std::min(scale, float(VirtualWidth - 80) / float(widest));
    if (Height() > 0) scale = std::min(scale, 38.0f / float(Height()));
    SetDrawScale(scale, scale);
}

void WriteFrameLog() {
    const std::string& path = CurrentLaunchOptions().frameLog;
    if (path.empty()) return;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "frames %lld\nms %lld\n", (long long)g_frameStats.frames, (long long)g_frameStats.totalMs);
        // Headless runs record their drawing: the digest lets two runs of one
        // script be compared call for call.
        if (plat::Active() == plat::Backend::Headless)
            std::fprintf(f, "draw-calls %lld\ndraw-digest %016llx\n", (long long)DigestedCalls(),
                         (unsigned long long)DrawDigest());
        std::fclose(f);
    }
}

}  // namespace

void DrawFarewell() {
    BeginFrame(1);
    ResetDrawState();
    DrawBackdrop();
    DrawImageFrame(LogoImage, 256, 256, 0);
    DrawImageFrame(SiteLogoImage, float(VirtualWidth - 256), 256, 0);
    SelectFont(1, 6);
    SetTint(180, 255, 255);
    DrawTextFitted(VirtualWidth / 2, VirtualHeight / 2, "Thanks for Playing", ALIGN_CENTRE, ALIGN_CENTRE,
                   VirtualWidth - 80);
    SelectFont(2, 5);
    SetFarewellScale();
    for (const FarewellLine& line : kFarewell) {
        SetTint(float(line.r), float(line.g), float(line.b));
        DrawString(line.text, 40, float(VirtualHeight / 2 + line.offset));
    }
    SetDrawScale(1.0f, 1.0f);
}

void ExitScreen() {
    ShowPointer();
    ForgetCrashMarker();
    WriteSetup();
    SaveScores();

    WriteLog("Closing Up");
    WriteLog("");
    WriteLog("Bye!");
    WriteLog("");
    WriteLog("Play again, soon!!");

    DrawFarewell();
    Flip(-1);

    // A program the system asks to end (logout, kill, a service manager)
    // has saved by now and does not wait for a key. Every wait sleeps 1 ms
    // per round and pumps the window's events.
    const uint32_t releaseStart = ClockMs();
    while (!plat::TerminationRequested() && ClockMs() - releaseStart < 2000 && AnyInputActive()) SleepMs(1);
    // Then a fresh press or a close request: whatever is still held from
    // before does not count.
    TakeAllPresses();
    bool joystickWas = JoystickCount() > 0 && ReadAnyInput() != 0;
    // The screen is still, so the window's events are pumped every fourth
    // 1 ms round: a press is still answered within a few milliseconds, and
    // the wait stays under a twentieth of a core (pumping every round took
    // more). A termination request is looked at every round.
    for (int round = 1; !plat::TerminationRequested(); ++round) {
        SleepMs(1);
        if (round % 4 != 0) continue;
        if (TakeAllPresses() > 0 || CloseRequested()) break;
        // Joysticks are polled, not evented: a fresh press is a change.
        if (JoystickCount() > 0) {
            const bool joystick = ReadAnyInput() != 0;
            if (joystick && !joystickWas) break;
            joystickWas = joystick;
        }
    }

    WriteFrameLog();
    CloseDisplay();
    CloseLog();
    plat::Stop();
    std::exit(0);
}

}  // namespace wf
