// Display and frame operations, the drawing state, and the primitives that
// feed the sprite batch: images, rectangles and lines. Sprites queue in a
// fixed array and leave in one platform call per run of texture and blend.
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "render/input_state.h"
#include "render/render_state.h"

namespace wf {

DrawingState g_drawing;
SpriteBatch g_batch;

namespace {

const FrameRect kPlain{0, 0, 1, 1};

// The last angle turned into a sine and cosine: most frames draw many
// sprites at the same few angles (none at all, mostly).
struct Turn {
    float degrees = 0.0f, cs = 1.0f, sn = 0.0f;
};
Turn g_turn;

void UpdateTransform() {
    DrawingState& s = g_drawing;
    const float degrees = s.state.rotation;
    // (not with ==: NaN must not match itself and so always recomputes)
    if (!(std::bit_cast<uint32_t>(degrees) == std::bit_cast<uint32_t>(g_turn.degrees))) {
        const float radians = degrees * (std::numbers::pi_v<float> / 180.0f);
        g_turn = {degrees, std::cos(radians), std::sin(radians)};
    }
    const float cs = g_turn.cs, sn = g_turn.sn;
    // Screen y points down, so this turns clockwise as seen.
    const float a = s.state.sx * cs, b = s.state.sx * sn, c = -s.state.sy * sn, d = s.state.sy * cs;
    s.ab[0] = s.ab[2] = a;
    s.ab[1] = s.ab[3] = b;
    s.cd[0] = s.cd[2] = c;
    s.cd[1] = s.cd[3] = d;
}

// Rounds a value of 0 to 255 to the nearest whole number, halves away from
// zero as lround does, without its call: the difference is exact here.
uint32_t RoundByte(float value) {
    const uint32_t whole = uint32_t(value);
    return whole + (value - float(whole) >= 0.5f ? 1u : 0u);
}

void UpdateColour() {
    DrawingState& s = g_drawing;
    const float alpha = s.state.alpha >= 0.0f ? std::min(s.state.alpha, 1.0f) : 0.0f;  // NaN reads as 0
    const uint32_t a = RoundByte(alpha * 255.0f);
    s.rgba = uint32_t(s.state.r) | uint32_t(s.state.g) << 8 | uint32_t(s.state.b) << 16 | a << 24;
}

void RefreshModes() { g_drawing.modes = plat::DisplayModes(); }

}  // namespace

void RefreshDrawing() {
    UpdateTransform();
    UpdateColour();
    g_drawing.stale = false;
}

// ---------------------------------------------------------------- batching

void FlushDrawing() {
    if (g_batch.quads == 0) return;
    if (g_batch.inPlace) plat::DrawWrittenQuads(g_batch.quads, g_batch.texture, g_drawing.state.blend);
    else plat::DrawQuads(g_batch.vertices, g_batch.quads, g_batch.texture, g_drawing.state.blend);
    g_batch.quads = 0;
    // The space written is used up; the next quad asks for more.
    g_batch.room = 0;
}

void SwitchBatch(plat::TextureId texture) {
    FlushDrawing();
    g_batch.texture = texture;
    if (g_batch.room != 0) return;
    int room = 0;
    plat::Vertex* space = plat::QuadSpace(room);
    g_batch.inPlace = space != nullptr;
    g_batch.vertices = space ? space : g_batch.staging;
    g_batch.room = space ? std::min(room, kBatchQuads) : kBatchQuads;
}

void DiscardBatch() {
    g_batch.quads = 0;
    g_batch.room = 0;
}

void RecordCall(DrawOp op, const void* subject, int frame, float x, float y, float x2, float y2,
                const std::string* text) {
    DrawRecord r;
    r.op = op;
    if (op == DrawOp::Image) r.image = subject;
    if (op == DrawOp::Text) r.font = subject;
    r.frame = frame;
    r.x = x;
    r.y = y;
    r.x2 = x2;
    r.y2 = y2;
    if (text) r.text = *text;
    r.state = g_drawing.state;
    RecordDraw(r);
}

void ResetRenderServices() {
    DiscardBatch();
    ResetDrawRecord();
    g_batch.texture = 0;
    // The epoch only moves on: textures made before the reset count as old.
    const int epoch = g_drawing.displayEpoch;
    g_drawing = DrawingState{};
    g_drawing.displayEpoch = epoch + 1;
    RefreshDrawing();
    ResetInput();
}

// --------------------------------------------------------- display and frame

void SelectBackEnd(int code) { g_drawing.backEnd = code; }
int SelectedBackEnd() { return g_drawing.backEnd; }

int CountDisplayModes() {
    RefreshModes();
    return int(g_drawing.modes.size());
}

plat::DisplayMode GetDisplayMode(int index) {
    if (g_drawing.modes.empty()) RefreshModes();
    if (index < 0 || size_t(index) >= g_drawing.modes.size()) return plat::DisplayMode{};
    return g_drawing.modes[size_t(index)];
}

bool DisplayModeExists(int width, int height, int depth, int hertz) {
    RefreshModes();
    for (const plat::DisplayMode& m : g_drawing.modes) {
        if ((width == 0 || m.width == width) && (height == 0 || m.height == height) &&
            (depth == 0 || m.depth == depth) && (hertz == 0 || m.hertz == hertz))
            return true;
    }
    return false;
}

bool OpenDisplay(int width, int height, int depth, int hertz, int) {
    DiscardBatch();
    SyncDrawRecord();
    ++g_drawing.displayEpoch;
    // The title given to the platform earlier (SetWindowTitle) names the window.
    if (!plat::OpenWindow("", width, height, depth, hertz)) return false;
    SetLogicalSize(float(width), float(height));
    return true;
}

void CloseDisplay() {
    DiscardBatch();
    plat::CloseWindow();
    SyncDrawRecord();
}

bool DisplayIsOpen() { return plat::WindowOpen(); }

void SetLogicalSize(float width, float height) {
    if (!(width > 0) || !(height > 0)) return;
    FlushDrawing();
    g_drawing.logicalW = width;
    g_drawing.logicalH = height;
    plat::SetLogicalSize(width, height);
}

float LogicalWidth() { return g_drawing.logicalW; }
float LogicalHeight() { return g_drawing.logicalH; }

void Cls() {
    if (g_drawRecord.on) RecordCall(DrawOp::Clear, nullptr, 0, 0, 0, 0, 0, nullptr);
    FlushDrawing();
    plat::Clear(0, 0, 0);
}

void Flip(int sync) {
    FlushDrawing();
    if (g_drawRecord.on) RecordCall(DrawOp::Present, nullptr, sync, 0, 0, 0, 0, nullptr);
    EndRecordedFrame();
    plat::Present(sync != 0);
    SyncDrawRecord();
}

void HidePointer() { plat::ShowSystemPointer(false); }
void ShowPointer() { plat::ShowSystemPointer(true); }

// ------------------------------------------------------------ drawing state

void SetColor(int r, int g, int b) {
    g_drawing.state.r = std::clamp(r, 0, 255);
    g_drawing.state.g = std::clamp(g, 0, 255);
    g_drawing.state.b = std::clamp(b, 0, 255);
    g_drawing.stale = true;
}

void GetColor(int& r, int& g, int& b) {
    r = g_drawing.state.r;
    g = g_drawing.state.g;
    b = g_drawing.state.b;
}

void SetAlpha(float alpha) {
    g_drawing.state.alpha = alpha;
    g_drawing.stale = true;
}

float GetDrawAlpha() { return g_drawing.state.alpha; }

void SetBlend(int mode) {
    if (mode < BLEND_MASK || mode > BLEND_SHADE || mode == g_drawing.state.blend) return;
    FlushDrawing();  // queued sprites keep the mode they were drawn with
    g_drawing.state.blend = mode;
}

int GetBlend() { return g_drawing.state.blend; }

void SetDrawScale(float sx, float sy) {
    g_drawing.state.sx = sx;
    g_drawing.state.sy = sy;
    g_drawing.stale = true;
}

void GetDrawScale(float& sx, float& sy) {
    sx = g_drawing.state.sx;
    sy = g_drawing.state.sy;
}

void SetDrawRotation(float degrees) {
    g_drawing.state.rotation = degrees;
    g_drawing.stale = true;
}

float GetDrawRotation() { return g_drawing.state.rotation; }

void ResetRenderState() {
    SetColor(255, 255, 255);
    SetAlpha(1.0f);
    SetBlend(BLEND_ALPHA);
    SetDrawScale(1.0f, 1.0f);
    SetDrawRotation(0.0f);
}

// --------------------------------------------------------------- primitives

void DrawImageFrame(const TImage* image, float x, float y, int frame) {
    if (g_drawRecord.on) [[unlikely]]
        RecordCall(DrawOp::Image, image, frame, x, y, 0, 0, nullptr);
    if (!image || unsigned(frame) >= image->frames.size()) [[unlikely]]
        return;
    const float lx0 = -image->handle_x, ly0 = -image->handle_y;
    EmitQuad(image->texture, x, y, lx0, ly0, lx0 + float(image->width), ly0 + float(image->height),
             image->frames[size_t(frame)]);
}

void DrawRect(float x, float y, float w, float h) {
    if (g_drawRecord.on) [[unlikely]]
        RecordCall(DrawOp::Rect, nullptr, 0, x, y, w, h, nullptr);
    EmitQuad(0, x, y, 0, 0, w, h, kPlain);
}

void DrawLine(float x1, float y1, float x2, float y2) {
    if (g_drawRecord.on) [[unlikely]]
        RecordCall(DrawOp::Line, nullptr, 0, x1, y1, x2, y2, nullptr);
    // A one-pixel-wide band through the centres of the end pixels, reaching
    // half a pixel past each, so both end pixels are covered. Scale and
    // rotation do not apply to lines.
    float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 1e-6f) {
        dx /= length;
        dy /= length;
    } else {
        dx = 1.0f;
        dy = 0.0f;
    }
    const float px = x1 + 0.5f - dx * 0.5f, py = y1 + 0.5f - dy * 0.5f;
    const float qx = x2 + 0.5f + dx * 0.5f, qy = y2 + 0.5f + dy * 0.5f;
    const float nx = -dy * 0.5f, ny = dx * 0.5f;
    if (g_batch.texture != 0 || g_batch.quads == g_batch.room) SwitchBatch(0);
    if (g_drawing.stale) RefreshDrawing();
    const uint32_t rgba = g_drawing.rgba;
    plat::Vertex* v = g_batch.vertices + g_batch.quads * 4;
    ++g_batch.quads;
    v[0] = plat::Vertex{px + nx, py + ny, 0, 0, rgba};
    v[1] = plat::Vertex{qx + nx, qy + ny, 1, 0, rgba};
    v[2] = plat::Vertex{qx - nx, qy - ny, 1, 1, rgba};
    v[3] = plat::Vertex{px - nx, py - ny, 0, 1, rgba};
}

}  // namespace wf
