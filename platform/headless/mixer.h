// Internal to platform/: the headless back end's software mixer. When a
// headless run asks for it (StartOptions::mixAudioFile), every sound keeps a
// copy of its samples and every playing channel is mixed, as the virtual
// clock moves, into 44.1 kHz 16-bit stereo: cue, stop, rate (linear
// interpolation), pan and volume act from the clock reading of the call.
// The mix is written as a WAV file when the back end stops or FinishAudioMix
// asks. Off, it costs one test per audio call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio_state.h"

namespace wf::plat::headless {

constexpr int kMixRate = 44100;
// Ten minutes of stereo frames (about 100 MiB); later sound is not kept.
constexpr int64_t kMixMaxFrames = int64_t(kMixRate) * 600;

// The virtual clock's reading without advancing it (video.cpp).
uint32_t PeekClockMs();

// Begins a mix at the current clock, to be written to `path` (absolute or
// relative to the folder at this call). An empty path switches mixing off.
void StartMix(const std::string& path);
bool Mixing();
// Brings the mix up to the clock with the channels as they are now; the
// audio layer calls this before any call changes a channel.
void MixUpToNow();
// Forgets the sample copies (the sounds are gone); the mix so far is kept.
void DropMixSounds();
// Writes the mix (the first lengthMs of it when lengthMs >= 0, padded with
// silence if shorter) and ends mixing. False with a reason when not mixing
// or the file cannot be written.
bool FinishMix(int64_t lengthMs, std::string* why);

// Samples for the mixer, kept when mixing (called from CreateSound/DestroySound).
void KeepMixSamples(SoundRec& sound, const PcmSound& pcm);
void DropMixSamples(SoundRec& sound);

// A whole 16-bit PCM WAV file in memory.
std::string EncodeWav16(const int16_t* samples, size_t count, int channels, int rate);

}  // namespace wf::plat::headless
