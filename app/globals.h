// The framework's process-wide state: build constants, the settings table,
// display sizes, game state, frame timing, draw budgets and notices. Created
// with its initial values at start-up and kept until the process ends;
// ResetAppGlobals() restores the initial values (tests call it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/display_size.h"
#include "core/frame_counters.h"
#include "core/settings.h"
#include "core/text.h"

namespace wf {

// ---- build constants
constexpr int WeekNumber = 262;
constexpr const char* GameTitle1 = "Quillan's";
constexpr const char* GameTitle2 = "Zandrop";
constexpr int TargetFps = 60;
std::string WindowTitle();     // "#262 : Quillan's Zandrop"
std::string GameFolderName();  // "262/"
// ---- display and game-wide state
extern int GraphicsOpen;
extern int Difficulty;
extern int GameState;
extern int GameStartTime;
extern int StartMode;
extern int OptionsVisible;
extern int OverlayVisible;

// ---- notices
struct Notice {
    int tick = 0;
    std::string txt;
    int c = 0;
};
extern std::vector<Notice> NoticeList;
void ShowNotice(const std::string& text, int kind);

// ---- score pop-ups drawn by EndFrame
struct ScorePopup {
    int value = 0;
    float x = 0, y = 0;
    int tick = 0;
    int r = 255, g = 255, b = 255;
};
extern std::vector<ScorePopup> ScorePopups;
extern float ScrollX, ScrollY;  // the game's scroll offset

void ResetAppGlobals();

}  // namespace wf
