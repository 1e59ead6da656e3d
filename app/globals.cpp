/*
 * Defines the game-wide variables that app/globals.h declares. Builds the window title and game
 * folder name from the build constants, queues notices at tick zero, and ResetAppGlobals puts
 * every value back to its start-up state.
 */
#include "app/globals.h"

#include <algorithm>

namespace wf {


int GraphicsOpen;
int Difficulty;
int GameState;
int GameStartTime;
int StartMode;
int OptionsVisible;
int OverlayVisible;
std::vector<Notice> NoticeList;
std::vector<ScorePopup> ScorePopups;
float ScrollX, ScrollY;

std::string WindowTitle() {
    return "#" + std::to_string(WeekNumber) + " : " + GameTitle1 + " " + GameTitle2;
}

std::string GameFolderName() { return ThreeDigits(WeekNumber) + "/"; }

void ShowNotice(const std::string& text, int kind) {
    NoticeList.push_back(Notice{0, text, kind});
}

void ResetAppGlobals() {
    SetDefaultSettings();
    ResetDisplaySize();
    ResetFrameCounters();
    AudioDriverNames.clear();
    GraphicsOpen = 0;
    Difficulty = 0;
    GameState = 0;
    GameStartTime = 0;
    StartMode = 0;
    OptionsVisible = 0;
    // Unlike the other flags, the overlay is shown after a reset.
    OverlayVisible = 1;
    NoticeList.clear();
    ScorePopups.clear();
    ScrollX = ScrollY = 0;
}

}  // namespace wf
