// UpdateMusic as EndFrame calls it, playing the title music on the headless
// back end: a frame with no step due (most frames: a step lasts about eight
// of them) and a frame that plays a step on all five tracks.
#include <benchmark/benchmark.h>

#include <string>

#include "app/state.h"
#include "audio/effects.h"
#include "audio/music.h"
#include "audio/music_render.h"
#include "core/settings.h"
#include "platform/testing.h"

namespace {

bool StartTitle() {
    wf::plat::StartOptions options;
    options.backend = wf::plat::Backend::Headless;
    if (!wf::plat::Start(options)) return false;
    wf::ResetAll();
    wf::ResetEffects();
    wf::ResetMusic();
    wf::SetDefaultSettings();
    wf::plat::SetAudioRecording(false);
    if (!wf::plat::ChangeDir(std::string(WF_DIST_DIR) + "/Files/262")) return false;
    wf::LoadMusicSamples();
    wf::StartMusic("title", 42, wf::TitleMusicPeriod);
    return wf::Music.MusicPlaying == 1;
}

void Finish() {
    wf::StopMusic();
    wf::ResetMusic();
    wf::plat::Stop();
}

void BM_UpdateMusicNoStepDue(benchmark::State& state) {
    if (!StartTitle()) {
        state.SkipWithError("no title music in the build's game folder");
        return;
    }
    // The next step stays ahead of the clock for the whole run.
    wf::Music.NextStepTime = wf::plat::ClockMs() + 0x40000000u;
    for (auto _ : state) {
        wf::UpdateMusic();
        benchmark::DoNotOptimize(wf::Music.StepInBar);
    }
    Finish();
}
BENCHMARK(BM_UpdateMusicNoStepDue);

void BM_UpdateMusicStepDue(benchmark::State& state) {
    if (!StartTitle()) {
        state.SkipWithError("no title music in the build's game folder");
        return;
    }
    for (int t = 0; t < wf::MusicTrackEntries; ++t) wf::Music.MuteNow[t] = 0;
    for (auto _ : state) {
        wf::Music.NextStepTime = wf::plat::ClockMs() - 1000;  // a step is due every frame
        wf::UpdateMusic();
        benchmark::DoNotOptimize(wf::Music.StepInBar);
    }
    Finish();
}
BENCHMARK(BM_UpdateMusicStepDue);

}  // namespace

BENCHMARK_MAIN();
