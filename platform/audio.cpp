// The public audio calls: picks the back end at the first call that needs
// one, turns ids into records, reports each call to the headless back end's
// record and forwards to OpenAL Soft or to the headless twin. Sound files are read and
// decoded here, so both back ends refuse the same bad files.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/log.h"
#include "platform/audio_state.h"
#include "platform/headless/mixer.h"

namespace wf::plat {

AudioState g_audio;

namespace {

bool IsReal() { return g_audio.mode == Backend::Real; }

#define WF_AUDIO(call) (IsReal() ? openal::call : headless::call)

// What the decision would pick now: a forced choice, else the video side's.
// Without a started platform there is nothing to play through, so silence.
Backend Predicted() {
    if (g_audio.forced != Backend::None) return g_audio.forced;
    return Active() == Backend::Real ? Backend::Real : Backend::Headless;
}

Backend Current() { return g_audio.mode != Backend::None ? g_audio.mode : Predicted(); }

void Note(const std::string& line) {
    g_audio.message = line;
    WriteLog(line);
}

void FallBack() {
    g_audio.mode = Backend::Headless;
    Note("\tNo audio device could be opened: running without sound");
}

// Decides once; the real back end opens the default device unless
// SelectAudioDriver already opened one. No device at all means silence.
void Decide() {
    if (g_audio.mode != Backend::None) return;
    if (Predicted() == Backend::Headless) {
        g_audio.mode = Backend::Headless;
        return;
    }
    if (openal::Open(openal::kDefaultDriver) == openal::Opened::Yes) g_audio.mode = Backend::Real;
    else FallBack();
}

void Record(AudioOp op, ChannelId channel, SoundId sound, float value) {
    if (g_audio.mode == Backend::Headless) headless::RecordAudioCall(AudioCall{op, channel, sound, value});
}

SoundRec* FindSound(SoundId id) {
    if (id <= 0 || size_t(id) > g_audio.sounds.size()) return nullptr;
    SoundRec& s = g_audio.sounds[size_t(id) - 1];
    return s.live ? &s : nullptr;
}

ChannelRec* FindChannel(ChannelId id) {
    if (id <= 0) return nullptr;
    const uint32_t raw = uint32_t(id);
    const uint32_t slot = raw & kChannelIndexMask;
    if (slot == 0 || slot > g_audio.channels.size()) return nullptr;
    ChannelRec& c = g_audio.channels[slot - 1];
    const uint32_t generation = (raw >> kChannelIndexBits) & kChannelGenerationMask;
    if (!c.live || (c.generation & kChannelGenerationMask) != generation) return nullptr;
    return &c;
}

ChannelId MakeChannelId(uint32_t index) {
    const uint32_t generation = g_audio.channels[index].generation & kChannelGenerationMask;
    return ChannelId((generation << kChannelIndexBits) | (index + 1));
}

SoundId SoundOn(ChannelId id) {
    const ChannelRec* c = FindChannel(id);
    return c ? c->sound : 0;
}

}  // namespace

// ----------------------------------------------------------------- drivers

std::vector<std::string> AudioDrivers() {
    return Current() == Backend::Real ? openal::Drivers() : headless::Drivers();
}

bool AudioDriverExists(const std::string& name) {
    const std::vector<std::string> names = AudioDrivers();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool SelectAudioDriver(const std::string& name) {
    if (Current() == Backend::Headless) {
        g_audio.mode = Backend::Headless;
        const bool ok = name == headless::kDriver;
        Record(AudioOp::SelectDriver, 0, 0, ok ? 1.0f : 0.0f);
        return ok;
    }
    const bool hadDevice = openal::DeviceOpen();
    switch (openal::Open(name)) {
        case openal::Opened::Yes:
            g_audio.mode = Backend::Real;
            return true;
        case openal::Opened::NotListed:
            // Nothing changes: the default device opens at the first sound.
            return false;
        case openal::Opened::Busy:
            Note("\tAudio driver \"" + name + "\" takes effect after a restart");
            return false;
        case openal::Opened::Failed:
            break;
    }
    if (hadDevice) {
        Note("\tAudio driver \"" + name + "\" could not be opened: keeping \"" + g_audio.deviceDriver + "\"");
        return false;
    }
    if (name != openal::kDefaultDriver && openal::Open(openal::kDefaultDriver) == openal::Opened::Yes) {
        g_audio.mode = Backend::Real;
        Note("\tAudio driver \"" + name + "\" could not be opened: using the default device");
        return false;
    }
    FallBack();
    return false;
}

// The library is linked in; it counts as installed while it is the one playing.
bool OpenALInstalled() { return Current() == Backend::Real; }

// ------------------------------------------------------------------ sounds

SoundId LoadSound(const std::string& path, int flags) {
    Decide();
    SoundId id = 0;
    // A missing file is an ordinary gap (numbered effects skip silently);
    // only a file that is there and cannot be used is worth a log line.
    if (Exists(path)) {
        std::string bytes, why;
        PcmSound pcm;
        try {
            if (!ReadFile(path, bytes, kSoundFileLimit, &why)) {
                why = "cannot be read: " + why;
            } else if (DecodeSound(bytes, pcm, why)) {
                SoundRec rec;
                rec.channels = pcm.channels;
                rec.sampleRate = pcm.sampleRate;
                rec.frames = pcm.Frames();
                rec.loop = (flags & SOUND_LOOP) != 0;
                if (WF_AUDIO(CreateSound(rec, pcm))) {
                    rec.live = true;
                    g_audio.sounds.push_back(rec);
                    id = SoundId(g_audio.sounds.size());
                } else {
                    why = "the audio device refused it";
                }
            }
        } catch (const std::bad_alloc&) {
            // The sound's slot stays empty, as for any file we cannot use.
            why = "not enough memory";
        }
        if (id == 0) Note("\tSound not loaded: " + path + " (" + why + ")");
    }
    Record(AudioOp::LoadSound, 0, id, float(flags));
    return id;
}

void FreeSound(SoundId sound) {
    Decide();
    Record(AudioOp::FreeSound, 0, sound, 0);
    SoundRec* s = FindSound(sound);
    if (!s) return;
    // Channels let go of it first: OpenAL cannot delete a buffer in use.
    for (ChannelRec& c : g_audio.channels) {
        if (c.live && c.sound == sound) {
            WF_AUDIO(Stop(c));
            c.sound = 0;
        }
    }
    WF_AUDIO(DestroySound(*s));
    s->live = false;
}

// ---------------------------------------------------------------- channels

ChannelId AllocChannel() {
    Decide();
    // Room for the whole channel table and then some, so that steady play
    // (effects, music steps) never grows these lists in the middle of a frame.
    if (g_audio.channels.capacity() < 320) {
        g_audio.channels.reserve(320);
        g_audio.freeChannels.reserve(320);
    }
    uint32_t index;
    if (!g_audio.freeChannels.empty()) {
        index = g_audio.freeChannels.back();
        g_audio.freeChannels.pop_back();
    } else if (g_audio.channels.size() < kMaxChannels) {
        index = uint32_t(g_audio.channels.size());
        g_audio.channels.emplace_back();
    } else {
        Record(AudioOp::AllocChannel, 0, 0, 0);
        return 0;
    }
    ChannelRec& c = g_audio.channels[index];
    const uint32_t generation = c.generation;
    c = ChannelRec{};
    c.live = true;
    c.generation = generation;
    const ChannelId id = MakeChannelId(index);
    Record(AudioOp::AllocChannel, id, 0, 0);
    return id;
}

void CueSound(SoundId sound, ChannelId channel) {
    Decide();
    Record(AudioOp::CueSound, channel, sound, 0);
    ChannelRec* c = FindChannel(channel);
    const SoundRec* s = FindSound(sound);
    if (!c || !s) return;
    // A cue starts from the recorded sound: full volume, centred, own pitch.
    c->sound = sound;
    c->volume = 1.0f;
    c->pan = 0.0f;
    c->rate = 1.0f;
    c->playedMs = 0;
    WF_AUDIO(Cue(*c, *s));
}

void SetChannelVolume(ChannelId channel, float volume) {
    Decide();
    Record(AudioOp::SetVolume, channel, SoundOn(channel), volume);
    ChannelRec* c = FindChannel(channel);
    if (!c) return;
    c->volume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN: silent
    WF_AUDIO(ApplyVolume(*c));
}

void SetChannelPan(ChannelId channel, float pan) {
    Decide();
    Record(AudioOp::SetPan, channel, SoundOn(channel), pan);
    ChannelRec* c = FindChannel(channel);
    if (!c) return;
    c->pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    WF_AUDIO(ApplyPan(*c));
}

void SetChannelRate(ChannelId channel, float rate) {
    Decide();
    Record(AudioOp::SetRate, channel, SoundOn(channel), rate);
    ChannelRec* c = FindChannel(channel);
    // A rate of zero, below zero or not a number keeps the previous one.
    if (!c || !(rate > 0.0f) || !std::isfinite(rate)) return;
    WF_AUDIO(BeforeRateChange(*c));
    c->rate = rate;
    WF_AUDIO(ApplyRate(*c));
}

void ResumeChannel(ChannelId channel) {
    Decide();
    Record(AudioOp::Resume, channel, SoundOn(channel), 0);
    if (ChannelRec* c = FindChannel(channel)) WF_AUDIO(Resume(*c));
}

bool ChannelPlaying(ChannelId channel) {
    Decide();
    ChannelRec* c = FindChannel(channel);
    const bool playing = c && WF_AUDIO(Playing(*c));
    Record(AudioOp::Playing, channel, c ? c->sound : 0, playing ? 1.0f : 0.0f);
    return playing;
}

// A stopped channel is done with: its record goes back to the free list and
// its id goes dead, so channels dropped by their holders do not pile up.
void StopChannel(ChannelId channel) {
    Decide();
    Record(AudioOp::Stop, channel, SoundOn(channel), 0);
    ChannelRec* c = FindChannel(channel);
    if (!c) return;
    WF_AUDIO(Stop(*c));
    c->live = false;
    c->sound = 0;
    c->generation = (c->generation + 1) & kChannelGenerationMask;
    g_audio.freeChannels.push_back(uint32_t(c - g_audio.channels.data()));
}

#undef WF_AUDIO

// ------------------------------------------------------------------- hooks
// Declared for tests in platform/testing.h; ResetAudio also in audio_state.h.

void ForceAudioBackend(Backend backend) { g_audio.forced = backend; }
Backend AudioBackend() { return g_audio.mode; }
const std::string& LastAudioMessage() { return g_audio.message; }

void ResetAudio() {
    if (g_audio.device) openal::Shutdown();
    headless::DropMixSounds();  // what played until now stays in a running mix
    g_audio = AudioState{};
    headless::ResetAudioRecord();
}

}  // namespace wf::plat
