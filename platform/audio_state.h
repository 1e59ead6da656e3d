// The audio layer's state, in one place: which back end plays (OpenAL Soft or
// the headless twin) and the sound and channel records both share. Lives for
// the whole run; ResetAudio() closes the device and returns everything to the
// undecided state. The headless twin keeps its own record of calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/records.h"
#include "platform/platform.h"
#include "platform/sound_decode.h"

namespace wf::plat {

// LoadSound flag: the sound repeats until stopped.
constexpr int SOUND_LOOP = 1;

// --------------------------------------------------------------- records

struct SoundRec {
    bool live = false;
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;
    bool loop = false;
    uint32_t buffer = 0;  // OpenAL buffer name
    size_t mixCopy = 0;   // headless mixer: its copy of the samples, 0 when none

    double LengthMs() const { return sampleRate > 0 ? double(frames) * 1000.0 / sampleRate : 0.0; }
};

// Idle: nothing attached. Cued: attached, paused before its start.
// Playing: started. Finished: ran to its end (kept, and may be cued again).
enum class ChannelPhase { Idle, Cued, Playing, Finished };

struct ChannelRec {
    bool live = false;
    uint32_t generation = 0;  // bumped when the channel is stopped, so old ids go dead
    SoundId sound = 0;
    ChannelPhase phase = ChannelPhase::Idle;
    float volume = 1.0f, pan = 0.0f, rate = 1.0f;
    double playedMs = 0;      // headless back end: sound time played so far
    uint32_t lastClock = 0;   // headless back end: clock when playedMs was last brought up to date
    uint32_t source = 0;      // OpenAL source name, 0 while it holds none
    double mixFrame = 0;      // headless mixer: position in the sound, in its frames
};

// A ChannelId packs the record index (low 20 bits, plus one so 0 means none)
// with 11 bits of the record's generation.
constexpr int kChannelIndexBits = 20;
constexpr uint32_t kChannelIndexMask = (1u << kChannelIndexBits) - 1;
constexpr uint32_t kChannelGenerationMask = 0x7FF;
constexpr size_t kMaxChannels = kChannelIndexMask - 1;

struct AudioState {
    Backend forced = Backend::None;  // set by ForceAudioBackend
    Backend mode = Backend::None;    // decided at the first call that needs a back end
    std::string message;             // the last line this layer wrote to the log
    std::vector<SoundRec> sounds;    // SoundId n is sounds[n - 1]; ids are never reused
    std::vector<ChannelRec> channels;
    std::vector<uint32_t> freeChannels;
    // OpenAL side, opaque here so that only real/audio_openal.cpp sees OpenAL's headers.
    void* device = nullptr;
    void* context = nullptr;
    std::string deviceDriver;        // driver name of the open device
    bool devicesListed = false;
    std::vector<std::string> devices;  // names the machine's OpenAL offers
    std::vector<uint32_t> freeSources;
    bool sourcesExhausted = false;   // OpenAL refused one more source
};

extern AudioState g_audio;

// Stops everything, frees sounds, closes the device, forgets the decision
// (platform Stop does this; tests reach it through platform/testing.h).
void ResetAudio();

// ------------------------------------------------- back end operations

// Both back ends work on the shared records; audio.cpp has already checked
// the ids and stored the new volume, pan or rate before the Apply calls.
#define WF_AUDIO_BACKEND_OPS                                     \
    std::vector<std::string> Drivers();                          \
    bool CreateSound(SoundRec& sound, const PcmSound& pcm);      \
    void DestroySound(SoundRec& sound);                          \
    void Cue(ChannelRec& channel, const SoundRec& sound);        \
    void ApplyVolume(ChannelRec& channel);                       \
    void ApplyPan(ChannelRec& channel);                          \
    void BeforeRateChange(ChannelRec& channel);                  \
    void ApplyRate(ChannelRec& channel);                         \
    void Resume(ChannelRec& channel);                            \
    bool Playing(ChannelRec& channel);                           \
    void Stop(ChannelRec& channel);

namespace openal {
WF_AUDIO_BACKEND_OPS
enum class Opened { Yes, NotListed, Busy, Failed };
// Opens the device behind a driver name ("OpenAL Default" or one listed
// device); Busy when another device already holds sounds or channels.
Opened Open(const std::string& driver);
bool DeviceOpen();
void Shutdown();
extern const char* const kDefaultDriver;
}  // namespace openal

namespace headless {
WF_AUDIO_BACKEND_OPS
extern const char* const kDriver;
}  // namespace headless

#undef WF_AUDIO_BACKEND_OPS

}  // namespace wf::plat
