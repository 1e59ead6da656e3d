// The hooks only tests and benchmarks call: the headless back end's records
// (audio calls, TCP bytes sent), its display modes, and the audio layer's
// forced choice and reset. Production code never includes this header.
#pragma once

#include <string>
#include <vector>

#include "platform/headless/records.h"
#include "platform/platform.h"

namespace wf::plat {

// ------------------------------------------------------------ display

// The modes the headless machine offers, in place of its default list, until
// the next Start.
void SetHeadlessDisplayModes(const std::vector<DisplayMode>& modes);

// -------------------------------------------------------------- audio

// Makes the next decision pick `backend` whatever the video side runs (the
// OpenAL test has no window). Takes effect only before the back end is decided.
void ForceAudioBackend(Backend backend);
// Real, Headless, or None while undecided.
Backend AudioBackend();
// The last line the audio layer logged (device fallback, a sound that failed to load).
const std::string& LastAudioMessage();
// The calls the headless audio back end received since the last reset or clear.
const std::vector<AudioCall>& AudioCalls();
void ClearAudioCalls();
// Off: calls are not written down (a benchmark's millions of them).
void SetAudioRecording(bool on);
// Stops everything, frees sounds, closes the device, forgets the decision
// and empties the record of calls.
void ResetAudio();

// ---------------------------------------------------------------- TCP

// One entry per headless connection made, in order; emptied when the
// headless back end starts.
const std::vector<NetRecord>& HeadlessNetRecord();

}  // namespace wf::plat
