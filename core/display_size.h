// The open display's sizes and what it can afford: the display size, the
// virtual size the game draws in, and the draw budgets the engine benchmark
// sets. Display lifetime: chosen again whenever a display mode is applied;
// ResetDisplaySize gives the values before any display opened.
#pragma once

#include "core/frame_counters.h"

namespace wf {

extern int DisplayWidth, DisplayHeight;
extern int VirtualWidth, VirtualHeight;
// Budgets by CounterSlot, against the frame's DrawCounters.
extern int DrawLimits[CounterCount];

void ResetDisplaySize();

}  // namespace wf
