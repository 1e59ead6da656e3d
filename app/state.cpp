/*
 * Keeps the framework's shared globals and the current game's description, and resets each
 * lifetime group by calling the reset functions of the folders that own the tables. ResetAll runs
 * the groups in process, display, game and frame order, then resets the platform records. PlayGame
 * clears the game group but keeps Difficulty. It then sets GameState to 1, stamps the start time
 * from ClockMs and runs the game's playOneGame callback if one is set.
 */
#include "app/state.h"

#include "app/display_mode.h"
#include "app/frame.h"
#include "app/loading.h"
#include "app/setup.h"
#include "audio/effects.h"
#include "platform/audio_state.h"
#include "platform/platform.h"
#include "render/common_assets.h"
#include "render/controls.h"
#include "render/draw_layer.h"
#include "render/services.h"
#include "render/widgets.h"
#include "scores/online_service.h"
#include "scores/score_state.h"

namespace wf {

namespace {
// No reset function writes this; only SetGame replaces it, so a game keeps its description across
// ResetAll.
GameDescription g_game;
}

// ---------------------------------------------------------------- process

int StartMode;
int OptionsVisible;
int OverlayVisible;
std::vector<Notice> NoticeList;

const GameDescription& Game() { return g_game; }
void SetGame(const GameDescription& game) { g_game = game; }

std::string WindowTitle() {
    // For week 7 with titles "Zan" and "Drop", this gives "#7 : Zan Drop".
    return "#" + std::to_string(g_game.week) + " : " + g_game.title1 + " " + g_game.title2;
}

std::string GameFolderName() { return ThreeDigits(g_game.week) + "/"; }

// The list only grows here; ResetProcessState is what empties it.
void ShowNotice(const std::string& text, int kind) { NoticeList.push_back(Notice{0, text, kind}); }

void ResetProcessState() {
    SetDefaultSettings();
    AudioDriverNames.clear();
    ResetJoysticks();
    SetDefaultControls();
    ResetSetupState();
    StartMode = 0;
    OptionsVisible = 0;
    // The overlay starts shown, unlike the other toggles, which start at 0.
    OverlayVisible = 1;
    NoticeList.clear();
    ResetEffects();
    ResetWidgets();
    EngineTestFpsProbe = nullptr;
    ResetScoreState();
    ResetOnlineState();
}

// ---------------------------------------------------------------- display

int GraphicsOpen;

void ResetDisplayState() {
    ResetDisplaySize();
    GraphicsOpen = 0;
    ResetDisplayModeState();
    ResetCommonAssets();
    ResetRenderServices();  // input tables included
    ResetDrawLayer();
}

// ------------------------------------------------------------------- game

int Difficulty;
int GameState;
int GameStartTime;
std::vector<ScorePopup> ScorePopups;
float ScrollX, ScrollY;

void ResetGameState() {
    Difficulty = 0;
    GameState = 0;
    GameStartTime = 0;
    ScorePopups.clear();
    ScrollX = ScrollY = 0;
}

void PlayGame() {
    // The difficulty is the player's choice on the front end, not a per-run counter.
    const int difficulty = Difficulty;
    ResetGameState();
    Difficulty = difficulty;
    GameState = 1;
    // ClockMs is narrowed to int here.
    GameStartTime = int(ClockMs());
    if (g_game.playOneGame) g_game.playOneGame();
}

// ------------------------------------------------------------------ frame

void ResetFrameState() {
    ResetFrameCounters();
    ResetFrameStats();
}

void ResetAll() {
    ResetProcessState();
    ResetDisplayState();
    ResetGameState();
    ResetFrameState();
    plat::ResetAudio();
    plat::ResetTermination();
}

}  // namespace wf
