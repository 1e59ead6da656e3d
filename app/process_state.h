// Process lifetime: what the game handed over about itself, the framework's
// build constants, the screen toggles and the notices. Set at start-up and
// kept until the process ends; ResetProcessState (app/state.h) gives the
// start values back, all but the game's description, which the game's main
// hands over once. The settings table (core/settings.h), the controls
// (render/controls.h) and the settings file's state (app/setup.h) belong to
// this group too.
#pragma once

#include <string>
#include <vector>

namespace wf {

// What the game is, handed to Main by the game's own main: the framework
// declares none of the game's functions.
struct GameDescription {
    int week = 0;
    std::string title1, title2;  // "Quillan's", "Zandrop"
    std::string tagline;
    // Loads the game's own images; runs whenever a display opens, after the
    // framework's shared assets.
    void (*loadImages)() = nullptr;
    // Plays one game from its start to its end; null while the game has none.
    void (*playOneGame)() = nullptr;
    // The title image the front end shows (mid-handled); null or returning
    // null: the title is written out instead.
    const struct TImage* (*titleImage)() = nullptr;
};
// The description in force; empty until SetGame.
const GameDescription& Game();
void SetGame(const GameDescription& game);

constexpr int TargetFps = 60;
std::string WindowTitle();     // "#262 : Quillan's Zandrop"
std::string GameFolderName();  // "262/"

extern int StartMode;
extern int OptionsVisible;
extern int OverlayVisible;

struct Notice {
    int tick = 0;
    std::string txt;
    int c = 0;
};
extern std::vector<Notice> NoticeList;
void ShowNotice(const std::string& text, int kind);

}  // namespace wf
