/*
 * Defines the display globals and their pre-display values: 800x600 display, 1280x960 virtual, and
 * budgets of 50,000 for images and glow, every other slot 0.
 */
#include "core/display_size.h"

#include <algorithm>
#include <iterator>

namespace wf {

int DisplayWidth, DisplayHeight;
int VirtualWidth, VirtualHeight;
int DrawLimits[CounterCount];

void ResetDisplaySize() {
    DisplayWidth = 800;
    DisplayHeight = 600;
    VirtualWidth = 1280;
    VirtualHeight = 960;
    std::fill(std::begin(DrawLimits), std::end(DrawLimits), 0);
    DrawLimits[COUNT_IMAGES] = 50000;
    DrawLimits[COUNT_GLOW] = 50000;
}

}  // namespace wf
