#include "render/draw_layer.h"

#include <algorithm>
#include <cmath>

#include "core/display_size.h"
#include "core/settings.h"

namespace wf {

float BackdropColor[3] = {1.0f, 0.0f, 0.2f};
float BackdropTarget[3] = {1.0f, 0.0f, 0.2f};

void SetBackdropTarget(float red, float green, float blue) {
    BackdropTarget[0] = red;
    BackdropTarget[1] = green;
    BackdropTarget[2] = blue;
}

void ResetDrawLayer() {
    BackdropColor[0] = BackdropTarget[0] = 1.0f;
    BackdropColor[1] = BackdropTarget[1] = 0.0f;
    BackdropColor[2] = BackdropTarget[2] = 0.2f;
}

// ------------------------------------------------------------ drawing state

void SetDrawMode(int mode) {
    switch (mode) {
        case DRAWMODE_SOLID: SetBlend(BLEND_SOLID); break;
        case DRAWMODE_ALPHA: SetBlend(BLEND_ALPHA); break;
        case DRAWMODE_SHADE: SetBlend(BLEND_SHADE); break;
        case DRAWMODE_LIGHT: SetBlend(BLEND_LIGHT); break;
        default: break;
    }
}

namespace {

// NaN would otherwise survive the clamp and make the integer cast undefined.
float ClampFloat(float value, float lo, float hi) {
    if (std::isnan(value)) return lo;
    return std::clamp(value, lo, hi);
}

int ColorPart(float value) { return static_cast<int>(ClampFloat(value, 0.0f, 255.0f)); }

}  // namespace

void SetTint(float r, float g, float b) { SetColor(ColorPart(r), ColorPart(g), ColorPart(b)); }

void SetTint(float r, float g, float b, float alpha) {
    SetTint(r, g, b);
    SetAlpha(ClampFloat(alpha, 0.0f, 1.0f));
}

void SetZoom(float x) { SetDrawScale(x, x); }
void SetZoom(float x, float y) { SetDrawScale(x, y); }
void SetAngle(float degrees) { SetDrawRotation(degrees); }

void ResetDrawState() {
    SetDrawRotation(0);
    SetDrawScale(1, 1);
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetDrawMode(DRAWMODE_ALPHA);
}

// ------------------------------------------------------------------ sprites

bool SkipThisFrame() {
    const int32_t frameskip = Settings[SET_SLOW_SYSTEM];
    if (frameskip == 0) return false;
    if (frameskip == 1) return FrameParity == 1;
    return true;
}

namespace {

bool ValidCounter(int counter) { return counter >= 0 && counter < CounterCount; }

// Takes one unit of a counter's budget; false when it is spent.
bool TakeBudget(int counter) {
    if (DrawCounters[counter] >= DrawLimits[counter]) return false;
    ++DrawCounters[counter];
    return true;
}

}  // namespace

// Every call takes its share of the budget, image or not: a screen whose
// images failed to load then keeps the counts, and the limits, it was tuned with.
void DrawSprite(const TImage* image, int x, int y, int frame, int counter) {
    if (SkipThisFrame()) return;
    if (!ValidCounter(counter)) return;
    float sx = 1, sy = 1;
    GetDrawScale(sx, sy);
    if (!TakeBudget(counter) || !image) return;
    // Images are centre-handled, so the centre goes half the scaled size in.
    DrawImageFrame(image, x + image->width * sx / 2, y + image->height * sy / 2, frame);
}

void DrawGlowSprite(const TImage* image, int x, int y, int frame, const TImage* glow,
                    float glowZoom, float glowAlpha) {
    if (SkipThisFrame()) return;
    if (!image) {
        // Nothing to draw, nor a body to centre the glow on; both are still counted.
        TakeBudget(COUNT_IMAGES);
        TakeBudget(COUNT_GLOW);
        return;
    }
    float sx = 1, sy = 1;
    GetDrawScale(sx, sy);
    const float alpha = GetDrawAlpha();
    const int blend = GetBlend();

    DrawSprite(image, x, y, frame, COUNT_IMAGES);

    SetDrawScale(glowZoom * sx, glowZoom * sy);
    SetAlpha(alpha * glowAlpha);
    SetDrawMode(DRAWMODE_LIGHT);
    if (TakeBudget(COUNT_GLOW)) {
        DrawImageFrame(glow ? glow : image, x + image->width * sx / 2, y + image->height * sy / 2, frame);
    }
    SetDrawScale(sx, sy);
    SetAlpha(alpha);
    SetBlend(blend);
}

void BeginFrame(int clear) {
    if (clear == 1) Cls();
    for (int i = 1; i <= 10; ++i) DrawCounters[i] = 0;
}

// ----------------------------------------------------------------- backdrop

void DrawBackdrop() {
    ResetDrawState();
    for (int i = 0; i < 3; ++i) {
        BackdropColor[i] -= (BackdropColor[i] - BackdropTarget[i]) / 16;
        if (std::fabs(BackdropColor[i] - BackdropTarget[i]) < 0.005f) BackdropColor[i] = BackdropTarget[i];
    }
    float t = 25;
    SetAngle(-45);
    for (int y = 0; y <= VirtualHeight; y += 10) {
        t += 1;
        SetTint(t * BackdropColor[0], t * BackdropColor[1], t * BackdropColor[2]);
        DrawRect(-100, 3.0f * y, static_cast<float>(VirtualWidth + 1800), 30);
    }
    ResetDrawState();
}

}  // namespace wf
