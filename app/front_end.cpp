// The front end: the title screen and the body of the main loop. A panel with
// the score and about tabs slides in from the right; the hints, the start
// prompt, the difficulty list and the game's title share the free area.
// Starting a game happens here, through the game's own play function.
#include <algorithm>
#include <optional>
#include <string>

#include "app/frame.h"
#include "app/screens.h"
#include "app/state.h"
#include "app/title_music.h"
#include "audio/effects.h"
#include "render/common_assets.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/keys.h"
#include "render/services.h"
#include "render/text.h"
#include "render/widgets.h"
#include "scores/score_state.h"
#include "scores/online_service.h"
#include "scores/score_table.h"

namespace wf {

int FrontEndDone = 0;
int ActiveTab = 0;
int SlideStep = 0;
int ClickLatch = 0;
int StartLatch = 0;
int StartHeld = 0;
int EscapeLatch = 0;
int OnlineEnabled = 0;

void ResetFrontEnd() {
    FrontEndDone = 0;
    ActiveTab = 0;
    SlideStep = 0;
    ClickLatch = 0;
    StartLatch = 0;
    StartHeld = 0;
    EscapeLatch = 0;
}

const char* const AboutLines[AboutLineCount] = {
    "A Game by Orlund",
    "orlundsforge.example | weekforge-games.example",
    "",
    "-=-=--=-=-=-=-=-=-=-=-",
    "Instructions",
    "",
    "This is a test engine.",
    "As such, it has no rules.",
    "but it's nice to know",
    "that this will shortly be",
    "another new game.",
    "-=-=--=-=-=-=-=-=-=-=-",
    "",
    "Credits",
    "",
    "Game",
    "Made with KestrelMax",
    "using Orlund's Framework",
    "",
    "Graphics",
    // The faces ship as Play, Comfortaa and RocknRoll One (assets/common/fonts.txt).
    "Font : SVBasicManual by Jonas Hecksher",
    "Font : November by Jonas Hecksher",
    "Font : Blue Highway by Johan Aakerlund",
    "Font : Acknowledge TT by Fontworks Inc.",
    "All other graphics by Orlund",
    "",
    "Sound",
    "Title Music by Orlund",
    "Sound Effects by Orlund",
};

namespace {

// Any of the start controls (start, fire, up, down) of any of the four players.
bool AnyStartControlHeld() {
    static constexpr int kActions[] = {10, 11, 12, 13, 0, 8};
    for (int player = 1; player <= 4; ++player)
        for (int action : kActions)
            if (PlayerControlHeld(action, player)) return true;
    return false;
}

bool PanelRetracted() { return OptionsOffset < -250; }

void StartGame(std::optional<OnePumpScope>& input) {
    input.reset();  // the game and its waits pump for themselves
    PlayEffect(98, 1.5f);
    if (ChannelTable[1] && plat::ChannelPlaying(ChannelTable[1])) {
        plat::StopChannel(ChannelTable[1]);
        ChannelTable[1] = 0;
    }
    StopTitleMusic();
    PlayGame();
    GameState = 0;
    StartTitleMusic();
    // Tab keys pressed during the game are the game's, not a tab switch now.
    for (int key : {int('1'), int('2'), int('3'), int(VK_F1), int(VK_F2), int(VK_F3)}) KeyPresses(key);
    // The game's per-run leftovers go; the difficulty stays the player's choice.
    ScorePopups.clear();
    ScrollX = ScrollY = 0;
    EscapeLatch = 1;
    StartLatch = 1;
    SlideStep = 0;
    input.emplace();
}

// A tab's number key or function key, held or tapped since the last frame:
// a tap shorter than a frame still switches. Both presses are taken every
// frame so that none is left to act later.
bool TabKey(int digit, int functionKey) {
    const bool pressed = (KeyPresses(digit) + KeyPresses(functionKey)) > 0;
    return pressed || KeyHeld(digit) || KeyHeld(functionKey);
}

void SelectTab(int tab) {
    if (ClickLatch) return;
    ActiveTab = tab;
    PlayEffect(98, 2.0f);
    ClickLatch = 1;
}

void DrawTabs(int F, int E) {
    SelectFont(1, 2);
    struct Caption {
        int tab;
        float at;
        const char* text;
    };
    const Caption captions[] = {{0, 0.2f, "1.Hiscore"}, {1, 0.5f, "2.Online"}, {2, 0.8f, "3.About"}};
    for (const Caption& c : captions) {
        if (c.tab == 1 && !OnlineEnabled) continue;
        SetTint(c.tab == ActiveTab ? 255 : 0, c.tab == ActiveTab ? 255 : 0, c.tab == ActiveTab ? 255 : 0, 1.0f);
        // A third of the panel each: the caption shrinks rather than touch its neighbour.
        DrawTextFitted(F + int(c.at * float(E)), 23, c.text, ALIGN_CENTRE, ALIGN_CENTRE, E * 3 / 10);
    }
    SetTint(255, 255, 255, 1.0f);

    // Keys are read every frame, so no press waits for the tab; while a
    // login field is being typed into they are letters, not tab switches.
    const bool mouse = MouseHeld(1) != 0;
    const bool hiscoreKey = TabKey('1', VK_F1), onlineKey = TabKey('2', VK_F2), aboutKey = TabKey('3', VK_F3);
    if (OnlineFieldFocused()) return;
    if (hiscoreKey || (mouse && PointerIn(F, 5, E * 3 / 10, 50))) SelectTab(0);
    if (OnlineEnabled && (onlineKey || (mouse && PointerIn(F + E * 33 / 100, 5, E * 3 / 10, 50)))) SelectTab(1);
    if (aboutKey || (mouse && PointerIn(F + E * 66 / 100, 5, E * 3 / 10, 50))) SelectTab(2);
}

// The tab's title between the tab strip (down to 40) and the table (from 96):
// centred in that gap and shrunk to its height, where the large title font
// centred at 50 would run over the captions.
void DrawTabTitle(int F, int E, const char* title) {
    SelectFont(1, 7);
    const int width = MeasureText(title), height = Height();
    float scale = 1.0f;
    if (width > E - 10) scale = float(E - 10) / float(width);
    if (height > 54) scale = std::min(scale, 54.0f / float(height));
    SetDrawScale(scale, scale);
    DrawString(title, float(F + E / 2) - float(width) * scale / 2, 68.0f - float(height) * scale / 2);
    SetDrawScale(1.0f, 1.0f);
}

void DrawTabContent(int F, int E, int freeWidth) {
    DrawScoreTable(F, E, Difficulty, 0, 0, ActiveTab == 0 ? 1 : 0);
    SetTint(255, 255, 255, 1.0f);
    if (ActiveTab == 0) {
        SetBackdropTarget(1.0f, 0.0f, 0.2f);
        DrawTabTitle(F, E, "Hiscores");
    } else if (ActiveTab == 1) {
        SetBackdropTarget(0.0f, 1.0f, 0.2f);
        DrawTabTitle(F, E, "Online");
        if (OnlineEnabled) OnlineTab(F, E, freeWidth, Difficulty, 0, 0);
    } else {
        DrawTabTitle(F, E, "About");
        SelectFont(1, 2);
        SetBackdropTarget(0.0f, 0.2f, 1.0f);
        for (int i = 1; i <= AboutLineCount; ++i)
            DrawTextFitted(F + E / 2, 20 * i + 95, AboutLines[i - 1], ALIGN_CENTRE, ALIGN_START, E - 16);
    }
}

void DrawHints() {
    const bool narrow = DisplayWidth < 900;
    SelectFont(2, narrow ? 4 : 3);
    // The clock as this frame's EndFrame last read it: blinking needs no fresher one.
    if (Settings[SET_WIDTH] == 800 && uint32_t(LastFrameTime) % 800 < 400) SetTint(255, 255, 0, 1.0f);
    else SetTint(255, 255, 255, 1.0f);
    DrawTextAligned(4, 4, "Hit [Tab] for settings", ALIGN_START, ALIGN_START);
    // Rows at 35, 55 and 75, unless the fonts (larger on small displays) are
    // taller than that: then each row starts below the one before.
    int y = std::max(35, 4 + Height());
    SetTint(180, 255, 180, 1.0f);
    SelectFont(2, narrow ? 3 : 2);
    const int row = std::max(20, Height());
    for (const char* hint : {"Redefine Controls", "Audio Options", "and Hi-Def gaming!"}) {
        DrawTextAligned(4, y, hint, ALIGN_START, ALIGN_START);
        y += row;
    }
}

void StartPrompt(int X, int P, int freeWidth, std::optional<OnePumpScope>& input) {
    const int y = VirtualHeight / 2 + P;
    SelectFixedFont(7);
    if (StartMode == 0) {
        SetTint(255, 255, 255, 1.0f);
        DrawTextFitted(X, y, "Press Start (" + KeyName(Controls[10]) + ") To Begin", ALIGN_CENTRE, ALIGN_CENTRE,
                       freeWidth - 20);
        if (StartHeld && !StartLatch && PanelRetracted() && !OnlineFieldFocused()) {
            MovePointer(float(VirtualWidth), float(VirtualHeight));
            StartGame(input);
        }
        StartHeld = AnyStartControlHeld() ? 1 : 0;
    } else {
        const bool over = PointerIn(X - 200, y - 40, 400, 80) != 0;
        if (over) SetTint(255, 255, 255, 1.0f);
        else SetTint(255, 150, 150, 1.0f);
        if (over && StartHeld && !StartLatch && PanelRetracted() && !OnlineFieldFocused()) StartGame(input);
        DrawTextFitted(X, y, "Click Here to Start", ALIGN_CENTRE, ALIGN_CENTRE, freeWidth - 20);
        StartHeld = MouseHeld(1) ? 1 : 0;
    }
    if (!StartHeld) StartLatch = 0;
}

void DifficultyList(int X, int P) {
    static const char* const kNames[3] = {"Easy", "Medium", "Hard"};
    SelectFont(2, 6);
    // The rows are 50 apart: a font taller than 48 (small displays) is shrunk.
    const float scale = Height() > 48 ? 48.0f / float(Height()) : 1.0f;
    for (int k = 0; k < 3; ++k) {
        const int y = VirtualHeight / 2 - P + 200 + 50 * k;
        SetTint(255, 255, 255, k == Difficulty ? 1.0f : 0.5f);
        SetDrawScale(scale, scale);
        DrawString(kNames[k], float(X - 100), float(y));
        SetDrawScale(1.0f, 1.0f);
        if (MouseHeld(1) && !ClickLatch && PointerIn(X - 100, y, 200, 40)) {
            Difficulty = k;
            PlayEffect(98, 1.0f);
            ClickLatch = 1;
        }
    }
    SetTint(255, 255, 255, 1.0f);
    if (!StartLatch && !OnlineFieldFocused()) {
        if (PlayerControlHeld(0, 1) || PlayerControlHeld(0, 2)) {
            Difficulty = Difficulty <= 0 ? 2 : Difficulty - 1;
            PlayEffect(98, 0.95f);
            StartLatch = 1;
        } else if (PlayerControlHeld(8, 1) || PlayerControlHeld(8, 2)) {
            Difficulty = Difficulty >= 2 ? 0 : Difficulty + 1;
            PlayEffect(98, 1.05f);
            StartLatch = 1;
        }
    }
}

void UpdateClickLatch() {
    const bool anyHeld = MouseHeld(1) || KeyHeld('1') || KeyHeld('2') || KeyHeld('3') || KeyHeld(VK_F1) ||
                         KeyHeld(VK_F2) || KeyHeld(VK_F3);
    if (!anyHeld) ClickLatch = 0;
}

void DrawTitle(int X, int P, int freeWidth) {
    SelectFixedFont(5);
    SetTint(255, 255, 255, 1.0f);
    const TImage* title = Game().titleImage ? Game().titleImage() : nullptr;
    if (title) {
        DrawImageFrame(title, float(X), float(VirtualHeight / 2 + P - title->height / 2), 0);
        return;
    }
    // A game without a title image is named in the title font instead.
    DrawTextFitted(X, VirtualHeight / 2 + P - 150, Game().title1 + " " + Game().title2, ALIGN_CENTRE, ALIGN_CENTRE,
                   freeWidth - 40);
}

}  // namespace

int FrontPanelWidth() { return DisplayWidth > 899 ? 335 : 415; }

void FrontEndFrame() {
    // What the Online tab asked for last frame blocks here, before this
    // frame is drawn and outside its input scope, so the waits can pump.
    if (OnlineEnabled) RunOnlineWork(Difficulty, 0, 0);

    BeginFrame(1);
    ResetRenderState();
    ResetDrawState();
    DrawBackdrop();

    OnlineUser = CleanLoginText(OnlineUser);
    OnlinePassword = CleanLoginText(OnlinePassword);

    const int E = FrontPanelWidth();
    if (SlideStep < 32) ++SlideStep;
    const int F = VirtualWidth + 795 - E - 25 * SlideStep;
    const int X = (VirtualWidth - E) / 2;
    const int P = 800 - 25 * SlideStep;
    const int freeWidth = VirtualWidth - E - 10;
    // EndFrame and the game pump as they need; the frame's own dozens of
    // questions get one answer. A game started below runs outside it.
    std::optional<OnePumpScope> input;
    input.emplace();

    SetTint(0, 0, 0, 0.5f);
    DrawRect(float(F), 5, float(E), float(VirtualHeight - 10));
    SetTint(255, 255, 255, 0.3f);
    DrawRect(float(F), 5, float(E), 35);

    DrawTabs(F, E);
    DrawTabContent(F, E, freeWidth);
    DrawHints();
    StartPrompt(X, P, freeWidth, input);
    DifficultyList(X, P);
    UpdateClickLatch();
    DrawTitle(X, P, freeWidth);
    input.reset();

    EndFrame(1);

    // A press since the last frame leaves even when it is already over; while
    // the latch holds, presses are ignored until Escape is seen up.
    input.emplace();
    const int pressed = KeyPresses(VK_ESCAPE);
    const bool held = KeyHeld(VK_ESCAPE) != 0;
    if ((pressed > 0 || held) && !EscapeLatch) FrontEndDone = 1;
    if (!held) EscapeLatch = 0;
}

}  // namespace wf
