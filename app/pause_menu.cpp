// The pause menu EndFrame opens during a game.
#include "app/screens.h"

namespace wf {

// Not built yet; no game can run, so nothing can be paused: carry on.
int PauseMenu() { return 1; }

}  // namespace wf
