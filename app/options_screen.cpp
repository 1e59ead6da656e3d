// The options panel EndFrame draws over any screen.
#include "app/screens.h"

namespace wf {

// Not built yet: the panel draws nothing.
void DrawOptions() {}

}  // namespace wf
