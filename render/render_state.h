// The render layer's own globals: the drawing state with its transform and
// packed colour worked out once per change, the sprite staging batch, and the
// display facts. Process-wide; ResetRenderServices() puts them back.
#pragma once

#include <string>
#include <vector>

#include "render/draw_record.h"
#include "render/services.h"

namespace wf {

// Sprites wait here until the texture or blend changes, the batch is full,
// or something needs the back buffer; then they go out in one draw call.
constexpr int kBatchQuads = 4096;

struct DrawingState {
    DrawState state;                   // as the setters left it
    float a = 1, b = 0, c = 0, d = 1;  // scale then clockwise rotation, as a 2x2 matrix
    uint32_t rgba = 0xffffffffu;       // colour and alpha packed for vertices
    const TImageFont* font = nullptr;  // nullptr: the built-in default font
    bool autoMidHandle = false;
    int backEnd = 0;
    float logicalW = 0, logicalH = 0;
    int displayEpoch = 0;  // counts OpenDisplay calls: textures of older ones are gone
    std::vector<plat::DisplayMode> modes;  // as last listed
};

struct SpriteBatch {
    plat::TextureId texture = 0;
    int quads = 0;
    plat::Vertex vertices[kBatchQuads * 4];
};

extern DrawingState g_drawing;
extern SpriteBatch g_batch;

// Sends what is queued and starts an empty batch for `texture`.
void SwitchBatch(plat::TextureId texture);
// Forgets queued sprites without drawing them (the display is going away).
void DiscardBatch();
// Hands one drawing call, with the current state, to the headless record.
void RecordCall(DrawOp op, const void* subject, int frame, float x, float y, float x2, float y2,
                const std::string* text);
// The font drawing and measuring use: the selected one or the built-in default
// (whose atlas is remade for each display).
const TImageFont* FontInUse();

// Queues one quad whose corners, before scale and rotation, are (lx0, ly0) to
// (lx1, ly1) relative to the drawing position (x, y).
inline void EmitQuad(plat::TextureId texture, float x, float y, float lx0, float ly0, float lx1, float ly1,
                     const FrameRect& uv) {
    if (texture != g_batch.texture || g_batch.quads == kBatchQuads) [[unlikely]]
        SwitchBatch(texture);
    const DrawingState& s = g_drawing;
    const float ax0 = s.a * lx0, ax1 = s.a * lx1, bx0 = s.b * lx0, bx1 = s.b * lx1;
    const float cy0 = s.c * ly0 + x, cy1 = s.c * ly1 + x, dy0 = s.d * ly0 + y, dy1 = s.d * ly1 + y;
    const uint32_t rgba = s.rgba;
    plat::Vertex* v = g_batch.vertices + g_batch.quads * 4;
    ++g_batch.quads;
    v[0] = plat::Vertex{ax0 + cy0, bx0 + dy0, uv.u0, uv.v0, rgba};
    v[1] = plat::Vertex{ax1 + cy0, bx1 + dy0, uv.u1, uv.v0, rgba};
    v[2] = plat::Vertex{ax1 + cy1, bx1 + dy1, uv.u1, uv.v1, rgba};
    v[3] = plat::Vertex{ax0 + cy1, bx0 + dy1, uv.u0, uv.v1, rgba};
}

}  // namespace wf
