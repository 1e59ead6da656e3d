// CPU cost of one game frame's own work (every object's step, the HUD and
// the drawing calls, without EndFrame's pacing) on the headless back end,
// in a factory filled by a few thousand frames of play:
//
//   build/bench/bench_game_frame
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/state.h"
#include "core/display_size.h"
#include "game/zandrop.h"
#include "platform/testing.h"

namespace {

bool StartFactory() {
    wf::plat::StartOptions o;
    o.backend = wf::plat::Backend::Headless;
    o.maxMs = 1 << 30;
    if (!wf::plat::Start(o)) return false;
    wf::ResetAll();
    wf::plat::SetAudioRecording(false);
    if (!wf::OpenDisplay(1280, 960, 0, 60, 0)) return false;
    wf::SetLogicalSize(1280, 960);
    wf::VirtualWidth = 1280;
    wf::VirtualHeight = 960;
    wf::Difficulty = 2;
    zandrop::StartGame();
    return true;
}

void BM_GameFrame(benchmark::State& state) {
    if (!StartFactory()) {
        state.SkipWithError("no headless display");
        return;
    }
    // Crates on every belt and the floor: the player only walks, so nothing ends the game.
    for (int i = 0; i < 3000; ++i) {
        zandrop::GameFrame({(i / 120) % 2 == 0, (i / 120) % 2 == 1, false});
        wf::Flip(0);
    }
    for (auto _ : state) {
        zandrop::GameFrame({false, false, false});
        wf::Flip(0);  // closes the frame's draw record, as EndFrame would
    }
    state.counters["crates"] = double(zandrop::CrateList.size());
    wf::CloseDisplay();
    wf::plat::Stop();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
