// PlayEffect on the headless back end once the pool has gone round: the steady
// state where every slot's earlier effect has finished and its channel is
// reused, and the cutting case where every slot still sounds. Heap
// allocations are counted per play to show the first case makes none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "app/state.h"
#include "audio/effects.h"
#include "platform/testing.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// A counting replacement of the global allocator. GCC cannot see that these
// two are a pair and warns about free() on memory from operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;

// A 16-bit mono WAV of `frames` silent frames at 8 kHz.
std::string SilentWav(uint32_t frames) {
    auto le = [](std::string& s, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    };
    std::string fmt, out = "RIFF";
    le(out, 36 + frames * 2, 4);
    out += "WAVEfmt ";
    le(out, 16, 4);
    le(out, 1, 2);
    le(out, 1, 2);
    le(out, 8000, 4);
    le(out, 16000, 4);
    le(out, 2, 2);
    le(out, 16, 2);
    out += "data";
    le(out, frames * 2, 4);
    out.append(frames * 2, '\0');
    return out;
}

// Headless platform and audio with effect 5 loaded from a `ms`-long WAV; the
// pool is then run round once.
void Prepare(int ms) {
    wf::plat::StartOptions options;
    options.backend = wf::plat::Backend::Headless;
    wf::plat::Start(options);
    wf::ResetAll();
    wf::plat::SetAudioRecording(false);
    const fs::path file = fs::temp_directory_path() / "wf_bench_effect.wav";
    std::ofstream(file, std::ios::binary) << SilentWav(uint32_t(8 * ms));
    wf::EffectBank[5] = wf::plat::LoadSound(file.string(), 0);
    fs::remove(file);
    for (int i = 0; i < wf::EffectPoolEnd - wf::EffectPoolFirst; ++i) wf::PlayEffect(5);
}

void Finish() {
    wf::plat::ResetAudio();
    wf::plat::Stop();
    wf::ResetEffects();
}

// The virtual clock moves 1 ms per read and a play reads it twice, so a
// 10 ms effect has long finished by the time the pool comes back to it.
void BM_PlayEffectReusingFinished(benchmark::State& state) {
    Prepare(10);
    const long before = g_allocations.load();
    for (auto _ : state) wf::PlayEffect(5, 1.5f, 0.8f, -0.25f);
    state.counters["allocs_per_play"] =
        benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
    Finish();
}
BENCHMARK(BM_PlayEffectReusingFinished);

// An effect far longer than the run: every play stops the slot's channel and
// takes a new one.
void BM_PlayEffectCuttingPlaying(benchmark::State& state) {
    Prepare(100000000);
    const long before = g_allocations.load();
    for (auto _ : state) wf::PlayEffect(5, 1.5f, 0.8f, -0.25f);
    state.counters["allocs_per_play"] =
        benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
    Finish();
}
BENCHMARK(BM_PlayEffectCuttingPlaying);

}  // namespace

BENCHMARK_MAIN();
