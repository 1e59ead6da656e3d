// The per-frame routine every screen ends its frames with, and the figures it
// keeps about the frames it has seen.
#pragma once

#include <cstdint>

namespace wf {

// Shared end-of-frame work: pop-ups, options toggle, pause, overlay, pointer,
// input sampling, pacing, notices, presenting, timing and the way out.
// Returns the pause menu's result when it ran during this frame, else 0.
int EndFrame(int drawPointer);

// The next SmoothedFps after a frame of `frameTime` ms; 0 ms counts as 1 ms.
int SmoothFps(int previous, int frameTime);

// Frame timing kept for tools and tests that check the pacing.
struct FrameStats {
    int64_t frames = 0;
    int64_t totalMs = 0;
    bool started = false;  // the first frame after a reset only starts the count
};
extern FrameStats g_frameStats;

// What the allocator reports every second frame, shown by the overlay.
extern int64_t LastCollectionBytes;
extern int64_t UsedMemoryBytes;
// When the current frame is due (ms on ClockMs' scale, with fractions).
extern double FrameDue;
// How long the last frame waited for its due time: FrameTime minus this is
// what the frame's own work took.
extern int FrameWaitTime;

void ResetFrameStats();

}  // namespace wf
