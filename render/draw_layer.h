// The framework's drawing layer over the render services: draw modes and a
// short way to set the drawing state, sprites from top-left positions under
// the per-frame budgets (DrawCounters/DrawLimits), glowing sprites, the frame
// start, the striped backdrop with its colour glide, and frame skipping.
#pragma once

#include "render/services.h"

namespace wf {

enum DrawMode : int { DRAWMODE_SOLID = 0, DRAWMODE_ALPHA = 1, DRAWMODE_SHADE = 2, DRAWMODE_LIGHT = 3 };

// Backdrop colour factors: the current one glides towards the target, one
// sixteenth of the way per DrawBackdrop. Both start at (1.0, 0.0, 0.2);
// ResetDrawLayer restores them.
extern float BackdropColor[3];
extern float BackdropTarget[3];
void SetBackdropTarget(float red, float green, float blue);
void ResetDrawLayer();

void SetDrawMode(int mode);  // any value outside 0-3 changes nothing
// r, g, b clamped to 0..255 and truncated; alpha clamped to 0..1. Without
// alpha the current alpha stays.
void SetTint(float r, float g, float b);
void SetTint(float r, float g, float b, float alpha);
void SetZoom(float x);  // scale (x, x)
void SetZoom(float x, float y);
void SetAngle(float degrees);
// Rotation 0, scale (1, 1), colour white, alpha 1, DRAWMODE_ALPHA.
void ResetDrawState();

// True on frames that draw no sprites: frame skipping on (SET_SLOW_SYSTEM 1)
// and FrameParity 1, or any frameskip value other than 0 and 1.
bool SkipThisFrame();

// Draws one frame with its top-left corner at (x, y) under the current
// scale, when counter `counter` is still below its limit (and counts it).
// A null image, or a counter outside 0-19, draws and counts nothing.
void DrawSprite(const TImage* image, int x, int y, int frame, int counter);
// The sprite (counted as COUNT_IMAGES) and over it an additive copy of the
// same frame of `glow` (or of `image` when glow is null), enlarged by
// glowZoom about the sprite's centre, at alpha x glowAlpha (COUNT_GLOW).
// Leaves scale, alpha and blend as they were.
void DrawGlowSprite(const TImage* image, int x, int y, int frame, const TImage* glow,
                    float glowZoom, float glowAlpha);

// clear 1 clears the screen; then counters 1 to 10 restart at 0.
void BeginFrame(int clear);

// Wide diagonal bands over the whole virtual screen in the backdrop colour,
// each one colour step brighter than the one before.
void DrawBackdrop();

}  // namespace wf
