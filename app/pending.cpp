// Hooks for the screens that are not built yet: the options panel, the debug
// overlay, screenshots, the music tick and the pause menu. EndFrame calls them
// in their places so the frame's order is already the final one.
#include "app/screens.h"

namespace wf {

void TakeScreenshot() {}
void DrawOptions() {}
void DrawOverlay() {}
void MusicTick() {}
// No game can run yet, so nothing can be paused: carry on.
int PauseMenu() { return 1; }

}  // namespace wf

#include "app/display_mode.h"
#include "app/loading.h"
#include "app/globals.h"

namespace wf {

// Music samples, game images and stored scores load here once they exist.
void LoadMusicSamples() {}
void LoadStoredScores() {}
void LoadGameImages() {}

}  // namespace wf
