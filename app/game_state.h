// Game lifetime: the state of the game being played, its start time and
// difficulty, the score pop-ups EndFrame draws and the scroll offset.
// ResetGameState (app/state.h) runs when a game starts (PlayGame).
#pragma once

#include <vector>

namespace wf {

extern int Difficulty;
extern int GameState;
extern int GameStartTime;

struct ScorePopup {
    int value = 0;
    float x = 0, y = 0;
    int tick = 0;
    int r = 255, g = 255, b = 255;
};
extern std::vector<ScorePopup> ScorePopups;
extern float ScrollX, ScrollY;  // the game's scroll offset

}  // namespace wf
