// Quillan's Zandrop as the framework sees it: its description, with the
// functions the framework calls back, and one game from set-up to the score
// record.
#pragma once

#include "app/process_state.h"
#include "game/objects.h"

namespace zandrop {

wf::GameDescription Description();

// The display's game media: the engine benchmark (60 frames a second, sprite
// scale 2), the music samples, then the five images; each missing or unusable
// image, and each missing sound the game plays, is one log line.
void LoadGameImages();

// One whole game: set-up, frames until it is over, the pause, the name entry
// and the score record (saved at once).
void PlayGame();

// Set-up of a game: seeds Rand/Rnd from the clock and resets every object.
void StartGame();
// A frame up to its EndFrame: every object's step, the display, the end
// conditions (GameOver 1 on a hammered TNT crate or the third pet shipped)
// and the test notice on the digit 1.
void GameFrame(const PlayerInput& input);
// The heads-up display: counters in boxes over the factory.
void DrawHud();
// The 1.5 s between the last frame and the name entry; a termination ends it.
void PauseAfterGame();
// "Game Over" in the middle of the screen, between two Flips.
void DrawGameOver();

}  // namespace zandrop
