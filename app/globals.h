// The framework's process-wide state: build constants, the settings table,
// display sizes, game state, frame timing, draw budgets and notices. Created
// with its initial values at start-up and kept until the process ends;
// ResetAppGlobals() restores the initial values (tests call it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wf {

// ---- build constants
constexpr int WeekNumber = 262;
constexpr const char* GameTitle1 = "Quillan's";
constexpr const char* GameTitle2 = "Zandrop";
constexpr int TargetFps = 60;
std::string WindowTitle();     // "#262 : Quillan's Zandrop"
std::string GameFolderName();  // "262/"
// The last three digits of "000" followed by n: 7 gives "007", 262 "262".
std::string ThreeDigits(int n);

// ---- settings table
enum SettingSlot : int {
    SET_FULLSCREEN = 1,
    SET_WIDESCREEN = 2,
    SET_GFX_ENGINE = 3,
    SET_RES_INDEX = 4,
    SET_WIDTH = 5,
    SET_HEIGHT = 6,
    SET_SLOW_SYSTEM = 7,
    SET_MASTER = 11,
    SET_SOUND = 12,
    SET_MUSIC = 13,
    SET_AUDIO_DRIVER = 14,
};
constexpr int SettingsSize = 100;
extern int32_t Settings[SettingsSize];
void SetDefaultSettings();

// ---- draw budgets
enum CounterSlot : int { COUNT_IMAGES = 1, COUNT_GLOW = 2, COUNT_PARTICLES = 3 };
constexpr int CounterCount = 20;
extern int DrawCounters[CounterCount];
extern int DrawLimits[CounterCount];

// ---- display and game-wide state
extern std::vector<std::string> AudioDriverNames;
extern int DisplayWidth, DisplayHeight;
extern int VirtualWidth, VirtualHeight;
extern int GraphicsOpen;
extern int Difficulty;
extern int GameState;
extern int GameStartTime;
extern int StartMode;
extern int OptionsVisible;
extern int OverlayVisible;
extern int FrameParity;
extern int LastFrameTime;
extern int FrameTime;
extern int SmoothedFps;
extern int MouseX, MouseY;
extern int PrevMouseX, PrevMouseY;
extern int MouseHitLeft, MouseHitRight;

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
