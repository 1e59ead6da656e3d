// The render layer's own globals: the drawing state with its transform and
// packed colour worked out once per change, the sprite staging batch, and the
// display facts. Process-wide; ResetRenderServices() puts them back.
#pragma once

#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/draw_record.h"
#include "render/services.h"

namespace wf {

// Sprites wait here until the texture or blend changes, the batch is full,
// or something needs the back buffer; then they go out in one draw call.
constexpr int kBatchQuads = 4096;

struct DrawingState {
    DrawState state;  // as the setters left it
    // The setters only record; the next quad works out the matrix and the
    // packed colour once, however many setters ran since.
    bool stale = false;
    // Scale then clockwise rotation as a 2x2 matrix, each column twice over
    // (a, b, a, b) and (c, d, c, d): a quad's four corners in two products.
    alignas(16) float ab[4] = {1, 0, 1, 0};
    alignas(16) float cd[4] = {0, 1, 0, 1};
    uint32_t rgba = 0xffffffffu;  // colour and alpha packed for vertices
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
    // Quads go straight into the back end's vertex memory when it offers
    // some (inPlace), else into `staging`; `room` quads fit at `vertices`,
    // and 0 means no space is held yet.
    int room = 0;
    bool inPlace = false;
    plat::Vertex* vertices = staging;
    plat::Vertex staging[kBatchQuads * 4];
};

extern DrawingState g_drawing;
extern SpriteBatch g_batch;

// Sends what is queued and starts an empty batch for `texture`.
void SwitchBatch(plat::TextureId texture);
// Works out the matrix and packed colour from what the setters recorded.
void RefreshDrawing();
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
    if (texture != g_batch.texture || g_batch.quads == g_batch.room) [[unlikely]]
        SwitchBatch(texture);
    if (g_drawing.stale) [[unlikely]]
        RefreshDrawing();
    const DrawingState& s = g_drawing;
    const uint32_t rgba = s.rgba;
    plat::Vertex* v = g_batch.vertices + g_batch.quads * 4;
    ++g_batch.quads;
    // Corner = (a, b) * lx + ((c, d) * ly + (x, y)), summed in that order.
#if defined(__SSE2__)
    const __m128 ab = _mm_load_ps(s.ab), cd = _mm_load_ps(s.cd);
    const __m128 xy = _mm_setr_ps(x, y, x, y);
    const __m128 x01 = _mm_setr_ps(lx0, lx0, lx1, lx1), x10 = _mm_shuffle_ps(x01, x01, _MM_SHUFFLE(1, 0, 3, 2));
    const __m128 top = _mm_add_ps(_mm_mul_ps(cd, _mm_set1_ps(ly0)), xy);
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(cd, _mm_set1_ps(ly1)), xy);
    const __m128 p01 = _mm_add_ps(_mm_mul_ps(ab, x01), top);     // corners 0 and 1
    const __m128 p23 = _mm_add_ps(_mm_mul_ps(ab, x10), bottom);  // corners 2 and 3
    _mm_storel_pi(reinterpret_cast<__m64*>(&v[0].x), p01);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&v[1].x), p01);
    _mm_storel_pi(reinterpret_cast<__m64*>(&v[2].x), p23);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&v[3].x), p23);
    v[0].u = uv.u0, v[0].v = uv.v0, v[0].rgba = rgba;
    v[1].u = uv.u1, v[1].v = uv.v0, v[1].rgba = rgba;
    v[2].u = uv.u1, v[2].v = uv.v1, v[2].rgba = rgba;
    v[3].u = uv.u0, v[3].v = uv.v1, v[3].rgba = rgba;
#else
    const float ax0 = s.ab[0] * lx0, ax1 = s.ab[0] * lx1, bx0 = s.ab[1] * lx0, bx1 = s.ab[1] * lx1;
    const float cy0 = s.cd[0] * ly0 + x, cy1 = s.cd[0] * ly1 + x, dy0 = s.cd[1] * ly0 + y, dy1 = s.cd[1] * ly1 + y;
    v[0] = plat::Vertex{ax0 + cy0, bx0 + dy0, uv.u0, uv.v0, rgba};
    v[1] = plat::Vertex{ax1 + cy0, bx1 + dy0, uv.u1, uv.v0, rgba};
    v[2] = plat::Vertex{ax1 + cy1, bx1 + dy1, uv.u1, uv.v1, rgba};
    v[3] = plat::Vertex{ax0 + cy1, bx0 + dy1, uv.u0, uv.v1, rgba};
#endif
}

}  // namespace wf
