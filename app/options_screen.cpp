// The options panel EndFrame draws over any screen: it slides down on Tab,
// edits the graphics and audio settings, the four players' bindings and the
// joysticks' enable flags, and on "Apply" saves the settings and re-opens the
// display. Its only state is the slide offset (render/widgets.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/display_mode.h"
#include "app/screens.h"
#include "app/setup.h"
#include "app/state.h"
#include "render/common_assets.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/keys.h"
#include "render/services.h"
#include "render/text.h"
#include "render/widgets.h"

namespace wf {

namespace {

constexpr int PanelSlidePerFrame = 32;
constexpr int OffsetOpen = 20;  // where ten steps from hidden come to rest

// True only inside "Apply": re-opening the display runs the engine test,
// whose frames pass through EndFrame and so through this panel.
bool Applying = false;

// This build draws with OpenGL whatever the settings name: the DirectX
// choices are kept (the settings file carries them to a system that has
// them) but say what this one will use instead.
const char* const EngineLabels[3] = {"OpenGL|Optimum", "DirectX 9|OpenGL on this system",
                                     "DirectX 7|OpenGL on this system"};

const char* QualityNote(int height, int& r, int& g, int& b) {
    if (height < 900) {
        r = 255, g = 180, b = 80;
        return "Small (Bit blurry)";
    }
    if (height > 960) {
        r = 180, g = 255, b = 80;
        return "Bigger! (High-Definition!)";
    }
    r = 255, g = 255, b = 80;
    return "Native (Crisp, Clear)";
}

// The slider's pointer cannot reach the track's ends: near them is taken as
// silence or full volume. Also brings a value from a hand-edited file back
// into 0..100.
int SnapVolume(int value) {
    if (value < 6) return 0;
    if (value > 94) return 100;
    return value;
}

// One step through the resolution list, wrapping at both ends. An index that
// is not in the list (nothing matched the requested size) steps to the first
// or the last entry; with no list the size in use stays.
void StepResolution(int direction) {
    if (ResolutionCount < 1) return;
    int32_t index = Settings[SET_RES_INDEX];
    const bool listed = index >= 1 && index <= ResolutionCount;
    if (direction > 0) index = listed && index < ResolutionCount ? index + 1 : 1;
    else index = listed && index > 1 ? index - 1 : ResolutionCount;
    Settings[SET_RES_INDEX] = index;
    Settings[SET_WIDTH] = ResolutionWidths[index];
    Settings[SET_HEIGHT] = ResolutionHeights[index];
}

// The panel is laid out for slot 2 at its 16 pixels. Small displays load it
// larger (for the screens' sake), and then key names outgrow their 48-pixel
// buttons and the quality note runs into the row below: those take the
// small slot 9 instead.
void SelectSmallText() {
    SelectFixedFont(2);
    if (Height() > 18) SelectFixedFont(9);
}

void DrawBackground() {
    SelectFixedFont(2);
    ResetDrawState();
    const float w = float(VirtualWidth);
    SetDrawMode(DRAWMODE_SHADE);
    SetTint(40, 40, 40, 0.8f);
    DrawRect(0, 0, w, float(OptionsOffset + 300));
    SetDrawMode(DRAWMODE_ALPHA);
    SetTint(80, 80, 80, 0.4f);
    DrawRect(0, 0, w, float(OptionsOffset + 298));
    SetTint(180, 255, 180, 1.0f);
    DrawRect(0, float(OptionsOffset + 298), w, 2);
    // The panel is drawn whatever the screen under it has spent of its budget.
    DrawCounters[COUNT_IMAGES] = 0;
    DrawCounters[COUNT_GLOW] = 0;
}

// Saves, then re-opens the display at the chosen settings. Should the new
// mode not open, the one in use before is opened again and saved instead.
void ApplySettings() {
    const int32_t width = DisplayWidth, height = DisplayHeight, index = Settings[SET_RES_INDEX];
    WriteSetup();
    Applying = true;
    bool open = ApplyDisplayMode();
    if (!open) {
        Settings[SET_WIDTH] = width;
        Settings[SET_HEIGHT] = height;
        Settings[SET_RES_INDEX] = index;
        open = ApplyDisplayMode();
        WriteSetup();
    }
    Applying = false;
    if (!open) {
        std::fprintf(stderr, "zandrop: cannot open a %dx%d display: %s\n", DisplayWidth, DisplayHeight,
                     plat::LastError().c_str());
        ExitScreen();
    }
    // Fonts and images were all replaced: nothing selected before is valid.
    SelectFixedFont(2);
}

void DrawGraphicsColumn() {
    const int off = OptionsOffset;
    SetTint(80, 255, 80);
    DrawTextAligned(20, off + 4, "Graphics", ALIGN_START, ALIGN_START);

    OptionSelector(SET_FULLSCREEN, 20, 30, 13, "Windowed", "Fullscreen");

    const int hovered = OptionSelector(SET_WIDESCREEN, 20, 70, 11, "Resolution");
    if (hovered || PointerIn(20, 70 + off, 200, 70)) {
        // Every key is read, so a press of each is used up whichever wins.
        const int next = KeyPresses(VK_RIGHT) + KeyPresses(VK_UP) + MouseHitLeft;
        const int previous = KeyPresses(VK_LEFT) + KeyPresses(VK_DOWN) + MouseHitRight;
        if (next > 0) StepResolution(+1);
        if (previous > 0) StepResolution(-1);
    }

    SetZoom(1);
    SetTint(80, 255, 80);
    DrawTextAligned(20, off + 108,
                    std::to_string(Settings[SET_WIDTH]) + "x" + std::to_string(Settings[SET_HEIGHT]),
                    ALIGN_START, ALIGN_START);
    int r, g, b;
    const char* note = QualityNote(Settings[SET_HEIGHT], r, g, b);
    SelectSmallText();
    SetTint(float(r), float(g), float(b));
    DrawTextAligned(80, off + 128, note, ALIGN_START, ALIGN_START);

    SelectFixedFont(2);
    SetTint(80, 255, 80);
    OptionSelector(SET_SLOW_SYSTEM, 20, 146, 18, "Draw all Frames|Decent System", "Frameskip|Slow System");
    OptionSelector(SET_GFX_ENGINE, 20, 184, 18, EngineLabels[0], EngineLabels[1], EngineLabels[2]);

    SetZoom(1);
    SelectFixedFont(2);
    const int boxW = MeasureText("Apply") + 4, boxH = Height() + 4;
    if (PointerIn(18, off + 258, boxW, boxH)) {
        SetTint(0, 120, 0, 0.5f);
        DrawRect(18, float(off + 258), float(boxW), float(boxH));
        SetAlpha(1.0f);
        if (MouseHitLeft != 0) {
            MouseHitLeft = 0;
            OptionsVisible = 0;
            ApplySettings();
        }
    }
    SetTint(80, 255, 80, 1.0f);
    DrawTextAligned(20, OptionsOffset + 260, "Apply", ALIGN_START, ALIGN_START);
}

// A direction pad on the left and four face buttons in a diamond on the
// right, for each of four players: action, offset from the pad's corner, tint.
struct PadButton {
    int action, dx, dy, r, g, b;
};
constexpr PadButton Pad[8] = {
    {0, 50, 0, 80, 255, 80},    {3, 0, 50, 80, 255, 80},    {5, 100, 50, 80, 255, 80},
    {8, 50, 50, 80, 255, 80},   {13, 190, 0, 255, 255, 80}, {12, 155, 30, 80, 80, 255},
    {11, 225, 30, 255, 80, 80}, {10, 190, 60, 80, 255, 80},
};

void DrawBindings() {
    SelectSmallText();
    for (int player = 1; player <= 4; ++player) {
        const int x = player <= 2 ? 250 : 650;
        const int y = OptionsOffset + 10 + (player % 2 == 0 ? 150 : 0);
        const int base = (player - 1) * 20;
        for (const PadButton& button : Pad) {
            SetTint(float(button.r), float(button.g), float(button.b));
            KeyBindButton(base + button.action, x + button.dx, y + button.dy);
        }
    }
}

void DrawAudioColumn() {
    const int x = VirtualWidth - 280;
    const int off = OptionsOffset;
    // An index past the driver list (none listed, or a file from another
    // machine) stands for the first driver.
    const int32_t drivers = int32_t(std::min<size_t>(AudioDriverNames.size(), 6));
    if (Settings[SET_AUDIO_DRIVER] < 0 || Settings[SET_AUDIO_DRIVER] >= std::max(drivers, 1))
        Settings[SET_AUDIO_DRIVER] = 0;
    SetTint(80, 255, 80);
    OptionSelector(SET_AUDIO_DRIVER, x, 20, 24, "AUDIO");

    SetZoom(1);
    SelectFixedFont(2);
    SetTint(255, 180, 180);
    DrawTextAligned(x, off + 50, "Changes require a Restart", ALIGN_START, ALIGN_START);

    Settings[SET_MASTER] = SnapVolume(OptionSlider(Settings[SET_MASTER], x, off + 70, "Master Volume"));
    Settings[SET_SOUND] = SnapVolume(OptionSlider(Settings[SET_SOUND], x, off + 120, "Sounds"));
    Settings[SET_MUSIC] = SnapVolume(OptionSlider(Settings[SET_MUSIC], x, off + 170, "Music"));

    SetZoom(1);
    for (int port = 1; port <= JoystickPorts; ++port) {
        JoystickInfo& joy = Joysticks[port];
        const int y = off + 230 + (port - 1) * 15;
        if (JoystickButtonHeld(0, port - 1)) SetTint(255, 255, 80);
        else SetTint(80, 255, 80);
        SetAlpha(joy.enabled == 1 ? 1.0f : 0.2f);
        if (PointerIn(x, y, MeasureText(joy.name), 14) && MouseHitLeft != 0) {
            MouseHitLeft = 0;
            joy.enabled = joy.enabled == 1 ? 0 : 1;
        }
        DrawTextAligned(x, y, joy.name, ALIGN_START, ALIGN_START);
    }
    SetAlpha(1.0f);
}

}  // namespace

void DrawOptions() {
    // The engine test that "Apply" runs draws its own frames; the panel keeps
    // out of them (and cannot apply again from inside).
    if (Applying) return;
    if (OptionsVisible == 1 && OptionsOffset < 0) OptionsOffset = std::min(OptionsOffset + PanelSlidePerFrame, OffsetOpen);
    if (OptionsVisible == 0 && OptionsOffset > OptionsOffsetHidden)
        OptionsOffset = std::max(OptionsOffset - PanelSlidePerFrame, OptionsOffsetHidden);
    if (OptionsOffset <= OptionsOffsetHidden) return;

    // Only a panel that shows takes the presses: taken on every frame they
    // would be lost to the screen, as EndFrame samples over them. Presses
    // since EndFrame sampled are added to those it sampled rather than
    // replacing them, so none falls between the two.
    MouseHitLeft += MouseClicks(1);
    MouseHitRight += MouseClicks(2);

    DrawBackground();
    DrawGraphicsColumn();
    // "Apply" closes the panel and may have re-opened the display; the rest
    // still draws this frame, on the new display.
    if (StartMode == 0) DrawBindings();
    DrawAudioColumn();
}

}  // namespace wf
