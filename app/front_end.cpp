// The title screen, for now: backdrop, title and start prompt. Escape leaves
// for the exit screen, unless it is still held from a game that just ended.
#include "render/common_assets.h"
#include "app/frame.h"
#include "app/state.h"
#include "render/keys.h"
#include "app/screens.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/services.h"
#include "render/text.h"

namespace wf {

int FrontEndDone = 0;

namespace {
int EscapeLatch = 0;
}

void ResetFrontEnd() {
    FrontEndDone = 0;
    EscapeLatch = 0;
}

void FrontEndFrame() {
    BeginFrame(1);
    ResetDrawState();
    DrawBackdrop();

    int centreX = VirtualWidth / 2;
    SetTint(255, 255, 255, 1.0f);
    SelectFont(3, 8);
    DrawTextAligned(centreX, VirtualHeight / 3, Game().title1 + " " + Game().title2, 1, 1);
    SetFont(FixedFonts[7]);
    DrawTextAligned(centreX, VirtualHeight / 2, "Press Start (" + KeyName(Controls[10]) + ") To Begin", 1, 1);

    EndFrame(1);

    // A press since the last frame leaves even when it is already over; while
    // the latch holds, presses are ignored until Escape is seen up.
    const int pressed = KeyPresses(VK_ESCAPE);
    const bool held = KeyHeld(VK_ESCAPE) != 0;
    if ((pressed > 0 || held) && !EscapeLatch) FrontEndDone = 1;
    if (!held) EscapeLatch = 0;
}

}  // namespace wf
