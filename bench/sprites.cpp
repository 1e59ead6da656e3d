// CPU cost of sprites through the render services on the real back end: one
// rotated, scaled, tinted sprite, and whole frames of 50,000 drawn outside
// the viewport, so only our code and the driver's vertex set-up count, not
// the rasteriser. It opens a real window, so start it under a display:
//
//   bash tests/xvfb-run.sh build/bench/bench_sprites
//
// Instructions per sprite: `--sprites=N` draws one warm-up frame and then one
// frame of N sprites (in MeasuredFrame) and exits; count that frame under
// callgrind for N = 1000 and 2000 and divide the difference by 1000:
//
//   bash tests/xvfb-run.sh valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*'
//       --callgrind-out-file=cg.1000 build/bench/bench_sprites --sprites=1000
//
// (one command line). --toggle-collect='wf::DrawImageFrame*' counts the
// submitting calls alone.
//
// The engine test's per-sprite work (angle, tint and zoom set for every
// sprite, then the draw): `--engine-sprites=N` measures that frame in
// MeasuredEngineFrame the same way; its count per sprite less the plain
// frame's is what the setters and their effect on the draw cost.
// bench/sprite_instructions.sh runs all four counts and prints both figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/draw_layer.h"
#include "render/render_state.h"

using namespace wf;

namespace {

constexpr int kWindowW = 800, kWindowH = 600;
constexpr int kFrameSprites = 50000;

TImage* g_sprite = nullptr;

bool OpenWindow() {
    plat::StartOptions o;
    o.backend = plat::Backend::Real;
    if (!plat::Start(o)) {
        std::fprintf(stderr, "bench_sprites: %s (run it under tests/xvfb-run.sh)\n", plat::LastError().c_str());
        return false;
    }
    plat::SetWindowTitle("bench sprites");
    if (!OpenDisplay(kWindowW, kWindowH, 0, 60, 0)) {
        std::fprintf(stderr, "bench_sprites: the window did not open\n");
        return false;
    }
    SetAutoMidHandle(true);
    g_sprite = CreateBlankImage(32, 32, 1, IMG_FILTERED);
    return g_sprite != nullptr;
}

void SpriteState() {
    SetBlend(BLEND_ALPHA);
    SetDrawRotation(37.0f);
    SetDrawScale(2.0f, 1.5f);
    SetColor(255, 160, 80);
    SetAlpha(0.75f);
}

// Left of the viewport whatever the rotation: nothing reaches a pixel.
inline float OffX(int i) { return -200.0f - float(i & 127); }
inline float OffY(int i) { return float(i % kWindowH); }

void DrawOffscreen(int count) {
    for (int i = 0; i < count; ++i) DrawImageFrame(g_sprite, OffX(i), OffY(i), 0);
}

// Waits for the driver to finish what was sent (a one-pixel read).
void Sync() { FreePixmap(GrabPixmap(0, 0, 1, 1)); }

void BM_SubmitSprite(benchmark::State& state) {
    SpriteState();
    int i = 0;
    for (auto _ : state) {
        DrawImageFrame(g_sprite, OffX(i), OffY(i), 0);
        ++i;
    }
    FlushDrawing();
    Sync();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SubmitSprite);

// The call alone: batches are dropped instead of sent, so no driver work.
void BM_SubmitSpriteNoDriver(benchmark::State& state) {
    SpriteState();
    for (auto _ : state) {
        for (int i = 0; i < 4000; ++i) DrawImageFrame(g_sprite, OffX(i), OffY(i), 0);
        DiscardBatch();
    }
    state.SetItemsProcessed(state.iterations() * 4000);
}
BENCHMARK(BM_SubmitSpriteNoDriver);

// As the engine benchmark draws: rotation, colour, alpha and scale set per sprite.
void BM_SubmitSpriteWithState(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        SetDrawRotation(float(1 + i % 360));
        SetColor(0, 0, 0);
        SetAlpha(0.0f);
        SetDrawScale(2.0f, 2.0f);
        DrawImageFrame(g_sprite, OffX(i), OffY(i), 0);
        ++i;
    }
    FlushDrawing();
    Sync();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SubmitSpriteWithState);

// 50,000 sprites sent to the driver and finished, without clearing or presenting.
void BM_Frame50k(benchmark::State& state) {
    SpriteState();
    for (auto _ : state) {
        DrawOffscreen(kFrameSprites);
        FlushDrawing();
        Sync();
    }
    state.SetItemsProcessed(state.iterations() * kFrameSprites);
}
BENCHMARK(BM_Frame50k)->Unit(benchmark::kMillisecond);

// The whole frame as a screen runs it: clear, 50,000 sprites, present.
void BM_Frame50kWithClearAndPresent(benchmark::State& state) {
    SpriteState();
    for (auto _ : state) {
        Cls();
        DrawOffscreen(kFrameSprites);
        Flip(0);
    }
    Sync();
    state.SetItemsProcessed(state.iterations() * kFrameSprites);
}
BENCHMARK(BM_Frame50kWithClearAndPresent)->Unit(benchmark::kMillisecond);

// The frame that instruction counts look at (callgrind --toggle-collect).
[[gnu::noinline]] void MeasuredFrame(int count) {
    Cls();
    DrawOffscreen(count);
    Flip(0);
    Sync();
}

// As the engine test draws each sprite, with its random angle and position
// taken from a table made beforehand (the random numbers are not the cost
// looked at here).
struct EngineSprite {
    float angle, x, y;
};

[[gnu::noinline]] void MeasuredEngineFrame(const EngineSprite* sprites, int count) {
    Cls();
    for (int i = 0; i < count; ++i) {
        SetAngle(sprites[i].angle);
        SetTint(0, 0, 0, 0.0f);
        SetZoom(2.0f);
        DrawImageFrame(g_sprite, sprites[i].x, sprites[i].y, 0);
    }
    Flip(0);
    Sync();
}

// One frame of `count` sprites after a warm-up frame, which has the driver
// compile its shaders first.
int OneFrame(int count, bool engine) {
    SpriteState();
    Cls();
    DrawOffscreen(100);
    Flip(0);
    Sync();
    if (!engine) {
        MeasuredFrame(count);
        return 0;
    }
    std::vector<EngineSprite> sprites(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) sprites[size_t(i)] = {float(1 + (i * 37) % 360), OffX(i), OffY(i)};
    MeasuredEngineFrame(sprites.data(), count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int sprites = -1;
    bool engine = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sprites=", 10) == 0) sprites = std::atoi(argv[i] + 10);
        if (std::strncmp(argv[i], "--engine-sprites=", 17) == 0) {
            sprites = std::atoi(argv[i] + 17);
            engine = true;
        }
    }
    if (!OpenWindow()) return 1;
    int rc = 0;
    if (sprites >= 0) {
        rc = OneFrame(sprites, engine);
    } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    FreeImage(g_sprite);
    CloseDisplay();
    plat::Stop();
    return rc;
}
