#include "app/globals.h"

#include <algorithm>

namespace wf {

int32_t Settings[SettingsSize];
int DrawCounters[CounterCount];
int DrawLimits[CounterCount];

std::vector<std::string> AudioDriverNames;
int DisplayWidth, DisplayHeight;
int VirtualWidth, VirtualHeight;
int GraphicsOpen;
int Difficulty;
int GameState;
int GameStartTime;
int StartMode;
int OptionsVisible;
int OverlayVisible;
int FrameParity;
int LastFrameTime;
int FrameTime;
int SmoothedFps;
int MouseX, MouseY;
int PrevMouseX, PrevMouseY;
int MouseHitLeft, MouseHitRight;
std::vector<Notice> NoticeList;
std::vector<ScorePopup> ScorePopups;
float ScrollX, ScrollY;

std::string WindowTitle() {
    return "#" + std::to_string(WeekNumber) + " : " + GameTitle1 + " " + GameTitle2;
}

std::string ThreeDigits(int n) {
    const std::string digits = "000" + std::to_string(n);
    return digits.substr(digits.size() - 3);
}

std::string GameFolderName() { return ThreeDigits(WeekNumber) + "/"; }

void SetDefaultSettings() {
    std::fill(std::begin(Settings), std::end(Settings), 0);
    Settings[SET_WIDTH] = 800;
    Settings[SET_HEIGHT] = 600;
    Settings[SET_MASTER] = 50;
    Settings[SET_SOUND] = 50;
    Settings[SET_MUSIC] = 50;
}

void ShowNotice(const std::string& text, int kind) {
    NoticeList.push_back(Notice{0, text, kind});
}

void ResetAppGlobals() {
    SetDefaultSettings();
    std::fill(std::begin(DrawCounters), std::end(DrawCounters), 0);
    std::fill(std::begin(DrawLimits), std::end(DrawLimits), 0);
    DrawLimits[COUNT_IMAGES] = 50000;
    DrawLimits[COUNT_GLOW] = 50000;
    AudioDriverNames.clear();
    DisplayWidth = 800;
    DisplayHeight = 600;
    VirtualWidth = 1280;
    VirtualHeight = 960;
    GraphicsOpen = 0;
    Difficulty = 0;
    GameState = 0;
    GameStartTime = 0;
    StartMode = 0;
    OptionsVisible = 0;
    OverlayVisible = 1;
    FrameParity = 0;
    LastFrameTime = 0;
    FrameTime = 0;
    SmoothedFps = 0;
    MouseX = MouseY = PrevMouseX = PrevMouseY = 0;
    MouseHitLeft = MouseHitRight = 0;
    NoticeList.clear();
    ScorePopups.clear();
    ScrollX = ScrollY = 0;
}

}  // namespace wf
