// The headless audio back end: used by headless runs and whenever no audio
// device opens. Nothing is heard, but channels keep their state, and a
// playing channel ends once its sound's length, at its rate, has passed on
// the platform clock (virtual in headless runs). It keeps the record of the
// calls audio.cpp reports, for tests to compare.
#include "platform/audio_state.h"
#include "platform/headless/mixer.h"

namespace wf::plat::headless {

const char* const kDriver = "Silent";

namespace {

// Lives as long as the audio state; ResetAudio() empties it.
struct AudioRecord {
    bool on = true;  // benchmarks switch it off so the record does not grow
    std::vector<AudioCall> calls;
};

AudioRecord g_record;

const SoundRec* SoundOf(const ChannelRec& channel) {
    if (channel.sound <= 0 || size_t(channel.sound) > g_audio.sounds.size()) return nullptr;
    const SoundRec& s = g_audio.sounds[size_t(channel.sound) - 1];
    return s.live ? &s : nullptr;
}

// Brings the played time up to the clock; the clock wraps, the difference does not.
void Advance(ChannelRec& channel) {
    if (channel.phase != ChannelPhase::Playing) return;
    const uint32_t now = ClockMs();
    channel.playedMs += double(uint32_t(now - channel.lastClock)) * channel.rate;
    channel.lastClock = now;
    const SoundRec* s = SoundOf(channel);
    if (!s) {
        channel.phase = ChannelPhase::Finished;
    } else if (s->loop) {
        const double length = s->LengthMs();
        if (length > 0 && channel.playedMs >= length) channel.playedMs -= length * double(int64_t(channel.playedMs / length));
    } else if (channel.playedMs >= s->LengthMs()) {
        channel.phase = ChannelPhase::Finished;
    }
}

}  // namespace

// Every call is reported before it changes anything, so the mix is brought
// up to the clock here with the channels as they were until now.
void RecordAudioCall(const AudioCall& call) {
    MixUpToNow();
    if (g_record.on) g_record.calls.push_back(call);
}
void ResetAudioRecord() { g_record = AudioRecord{}; }

std::vector<std::string> Drivers() { return {kDriver}; }

bool CreateSound(SoundRec& sound, const PcmSound& pcm) {
    KeepMixSamples(sound, pcm);
    return true;
}
void DestroySound(SoundRec& sound) { DropMixSamples(sound); }

void Cue(ChannelRec& channel, const SoundRec&) {
    channel.phase = ChannelPhase::Cued;
    channel.playedMs = 0;
    channel.mixFrame = 0;
}

void ApplyVolume(ChannelRec&) {}
void ApplyPan(ChannelRec&) {}
// Time played so far counts at the old rate.
void BeforeRateChange(ChannelRec& channel) { Advance(channel); }
void ApplyRate(ChannelRec&) {}

void Resume(ChannelRec& channel) {
    if (channel.phase != ChannelPhase::Cued) return;
    channel.phase = ChannelPhase::Playing;
    channel.lastClock = ClockMs();
}

// A cued channel counts as playing: it holds a sound that has not run yet.
bool Playing(ChannelRec& channel) {
    Advance(channel);
    return channel.phase == ChannelPhase::Cued || channel.phase == ChannelPhase::Playing;
}

void Stop(ChannelRec& channel) { channel.phase = ChannelPhase::Idle; }

}  // namespace wf::plat::headless

namespace wf::plat {

// Declared for tests in platform/testing.h.
const std::vector<AudioCall>& AudioCalls() { return headless::g_record.calls; }
void ClearAudioCalls() { headless::g_record.calls.clear(); }
void SetAudioRecording(bool on) { headless::g_record.on = on; }

}  // namespace wf::plat
