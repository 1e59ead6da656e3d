// What one frame counts and samples: the draw counters checked against the
// budgets, the frame's parity and times, and the pointer as EndFrame sampled
// it. Frame lifetime: rewritten by every EndFrame; ResetFrameCounters puts
// back the values of a first frame.
#pragma once

namespace wf {

enum CounterSlot : int { COUNT_IMAGES = 1, COUNT_GLOW = 2, COUNT_PARTICLES = 3 };
constexpr int CounterCount = 20;
extern int DrawCounters[CounterCount];

extern int FrameParity;
extern int LastFrameTime;
extern int FrameTime;
extern int SmoothedFps;

extern int MouseX, MouseY;
extern int PrevMouseX, PrevMouseY;
extern int MouseHitLeft, MouseHitRight;

void ResetFrameCounters();

}  // namespace wf
