// The debug overlay EndFrame draws while OverlayVisible is 1.
#include "app/screens.h"

namespace wf {

// Not built yet: the overlay draws nothing.
void DrawOverlay() {}

}  // namespace wf
