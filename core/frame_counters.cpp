/*
 * Defines the per-frame globals; ResetFrameCounters sets every counter, time, parity and pointer
 * field to zero.
 */
#include "core/frame_counters.h"

#include <algorithm>
#include <iterator>

namespace wf {

int DrawCounters[CounterCount];
int FrameParity;
int LastFrameTime;
int FrameTime;
int SmoothedFps;
int MouseX, MouseY;
int PrevMouseX, PrevMouseY;
int MouseHitLeft, MouseHitRight;

void ResetFrameCounters() {
    std::fill(std::begin(DrawCounters), std::end(DrawCounters), 0);
    FrameParity = 0;
    LastFrameTime = 0;
    FrameTime = 0;
    SmoothedFps = 0;
    MouseX = MouseY = PrevMouseX = PrevMouseY = 0;
    MouseHitLeft = MouseHitRight = 0;
}

}  // namespace wf
