// Display lifetime: whether graphics were ever opened, on top of the sizes
// and budgets of core/display_size.h, the resolution list (app/display_mode.h),
// the shared asset handles (render/common_assets.h) and the drawing state
// (render/render_state.h). ApplyDisplayMode sets each of them again when it
// opens a display; ResetDisplayState (app/state.h) gives the values before
// any display opened.
#pragma once

#include "core/display_size.h"

namespace wf {

// 1 once the common assets were loaded for a display.
extern int GraphicsOpen;

}  // namespace wf
