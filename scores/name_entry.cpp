#include "scores/name_entry.h"

#include "core/display_size.h"
#include "platform/platform.h"
#include "render/common_assets.h"
#include "render/draw_layer.h"
#include "render/keys.h"
#include "render/services.h"
#include "render/text.h"
#include "scores/score_state.h"

namespace wf {

namespace {

bool EndKeysHeld() { return KeyHeld(VK_ESCAPE) || KeyHeld(VK_RETURN) || MouseHeld(1); }

// Typed characters and fresh presses are dropped; what is held stays held,
// so the wait that follows really waits for the release.
void ForgetPresses() {
    ForgetTyped();
    KeyPresses(VK_RETURN);
    KeyPresses(VK_BACKSPACE);
    KeyPresses(VK_ESCAPE);
    MouseClicks(1);
}

void WaitForRelease() {
    // KeyHeld and MouseHeld pump the events on every round.
    while (EndKeysHeld() && !plat::TerminationRequested()) SleepMs(1);
    ForgetPresses();
}

}  // namespace

std::string EditText(const std::string& text) {
    std::string out = text;
    const int c = NextTypedChar();
    // Names are written one byte per character.
    if (c >= 32 && c <= 255) out += char(c);
    for (int hits = KeyPresses(VK_BACKSPACE); hits > 0 && !out.empty(); --hits) out.pop_back();
    return out;
}

void EnterName(FrameEnd endFrame) {
    ForgetPresses();
    WaitForRelease();
    while (!plat::TerminationRequested()) {
        BeginFrame(1);
        ResetDrawState();
        DrawBackdrop();
        PlayerName = EditText(PlayerName);
        SelectFixedFont(6);
        SetTint(0, 255, 0);
        DrawTextAligned(VirtualWidth / 2, VirtualHeight / 2 - 100, "Enter Your Name", ALIGN_CENTRE, ALIGN_CENTRE);
        SelectFixedFont(5);
        SetTint(255, 255, 255);
        // Centred on the name alone: the cursor hangs to the right and the
        // name does not jump as it blinks.
        const int left = VirtualWidth / 2 - MeasureText(PlayerName) / 2;
        const std::string cursor = ClockMs() % 600 < 300 ? "_" : " ";
        DrawTextAligned(left, VirtualHeight / 2, PlayerName + cursor, ALIGN_START, ALIGN_CENTRE);
        const bool done = KeyPresses(VK_RETURN) > 0 || MouseHeld(1) || KeyHeld(VK_ESCAPE);
        if (endFrame) endFrame(0);
        else Flip(-1);
        if (done) break;
    }
    SeedRandom(ClockMs());
    WaitForRelease();
}

}  // namespace wf
