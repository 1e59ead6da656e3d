// What the headless back end writes down for tests to compare: the audio
// calls it received (emptied, and switched back on, by ResetAudio()) and the
// bytes sent on each canned TCP connection (emptied when the back end starts).
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace wf::plat {

enum class AudioOp {
    SelectDriver, LoadSound, FreeSound, AllocChannel, CueSound,
    SetVolume, SetPan, SetRate, Resume, Playing, Stop
};

// One audio call as the headless back end received it. `sound` and `channel`
// are the ids passed in or, for LoadSound and AllocChannel, handed out;
// `value` is the volume, pan or rate passed, the flags of LoadSound, or 1/0
// for the answer of Playing and SelectDriver.
struct AudioCall {
    AudioOp op = AudioOp::LoadSound;
    ChannelId channel = 0;
    SoundId sound = 0;
    float value = 0;
};

// One entry per headless TCP connection made, with every byte written to it.
struct NetRecord {
    std::string host;
    int port = 0;
    std::string sent;
};

namespace headless {
// audio.cpp reports each call made while the headless back end plays.
void RecordAudioCall(const AudioCall& call);
void ResetAudioRecord();
}  // namespace headless

}  // namespace wf::plat
