// The framework's state grouped by how long it lives, with one reset per
// group: process (app/process_state.h), display (app/display_state.h), game
// (app/game_state.h) and frame (core/frame_counters.h, app/frame.h). Each
// table stays in the folder that uses it; these resets are the only lists of
// who resets what.
#pragma once

#include "app/display_state.h"
#include "app/game_state.h"
#include "app/process_state.h"
#include "core/frame_counters.h"
#include "core/settings.h"
#include "core/text.h"

namespace wf {

// Settings, audio drivers, controls, joysticks, the settings file's state,
// toggles, notices, sound-effect slots, the options panel's slide and the
// engine benchmark's probe. The game's description stays.
void ResetProcessState();
// Display and virtual size, draw budgets, resolution list, shared asset
// handles, drawing state with the input tables, backdrop colours.
void ResetDisplayState();
// Game state, start time, difficulty, pop-ups and scroll.
void ResetGameState();
// Draw counters, frame parity and times, the sampled pointer, frame stats.
void ResetFrameState();
// Every group, then the platform's audio record and termination flag: what a
// test needs to start from a clean framework.
void ResetAll();

// Starts one game: resets the game group, then plays the game's own function
// (nothing when the game has none).
void PlayGame();

}  // namespace wf
