// The real audio back end over OpenAL Soft: one buffer per sound, and a pool
// of sources lent to channels while they hold a sound. Sources are the scarce
// part (OpenAL Soft offers 256 by default), so a channel whose sound has
// ended gives its source back and takes one again at its next cue.
#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/audio_state.h"

namespace wf::plat::openal {

const char* const kDefaultDriver = "OpenAL Default";

namespace {

// Driver names are kept to what the settings file and the options list can show.
constexpr size_t kMaxDrivers = 100;

ALCdevice* Device() { return static_cast<ALCdevice*>(g_audio.device); }
ALCcontext* Context() { return static_cast<ALCcontext*>(g_audio.context); }

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card, the ALSA library that OpenAL Soft loads
// prints a page of its own errors on stderr, and OpenAL Soft adds its own;
// the log's one line already says it. Done before OpenAL's first call: it
// reads its log level then. ALSA is opened here only to reach its handler
// (OpenAL Soft then finds it loaded); without ALSA there is nothing to quiet.
void QuietAudioLibraries() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // a developer's own level is kept
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaError);
}

void ListDevices() {
    if (g_audio.devicesListed) return;
    g_audio.devicesListed = true;
    QuietAudioLibraries();
    const ALCchar* list = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT")) {
        list = alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER);
    } else if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) {
        list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    }
    // The list is a run of NUL-terminated names ended by an empty one.
    for (const ALCchar* p = list; p && *p; p += std::string(p).size() + 1) {
        std::string name(p);
        if (name == kDefaultDriver) continue;
        bool seen = false;
        for (const std::string& d : g_audio.devices) seen = seen || d == name;
        if (!seen && g_audio.devices.size() + 1 < kMaxDrivers) g_audio.devices.push_back(name);
    }
}

void CloseDevice() {
    alcMakeContextCurrent(nullptr);
    if (Context()) alcDestroyContext(Context());
    if (Device()) alcCloseDevice(Device());
    g_audio.context = nullptr;
    g_audio.device = nullptr;
    g_audio.deviceDriver.clear();
    g_audio.freeSources.clear();
    g_audio.sourcesExhausted = false;
}

bool HoldsAnything() {
    for (const SoundRec& s : g_audio.sounds) {
        if (s.live) return true;
    }
    for (const ChannelRec& c : g_audio.channels) {
        if (c.live) return true;
    }
    return false;
}

void GiveBack(ChannelRec& c) {
    if (c.source == 0) return;
    alSourceStop(c.source);
    alSourcei(c.source, AL_BUFFER, 0);
    g_audio.freeSources.push_back(c.source);
    c.source = 0;
}

ALint State(ALuint source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

ALuint TakeSource() {
    if (g_audio.freeSources.empty() && !g_audio.sourcesExhausted) {
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() == AL_NO_ERROR && source != 0) return source;
        g_audio.sourcesExhausted = true;
    }
    if (g_audio.freeSources.empty()) {
        // Every source is lent out: take back those whose sound has ended.
        for (ChannelRec& c : g_audio.channels) {
            if (c.live && c.source != 0 && c.phase == ChannelPhase::Playing && State(c.source) == AL_STOPPED) {
                c.phase = ChannelPhase::Finished;
                GiveBack(c);
            }
        }
    }
    if (g_audio.freeSources.empty()) return 0;
    const ALuint source = g_audio.freeSources.back();
    g_audio.freeSources.pop_back();
    return source;
}

}  // namespace

bool DeviceOpen() { return g_audio.device != nullptr; }

std::vector<std::string> Drivers() {
    ListDevices();
    std::vector<std::string> names{kDefaultDriver};
    names.insert(names.end(), g_audio.devices.begin(), g_audio.devices.end());
    return names;
}

Opened Open(const std::string& driver) {
    ListDevices();
    const bool isDefault = driver == kDefaultDriver;
    bool listed = isDefault;
    for (const std::string& d : g_audio.devices) listed = listed || d == driver;
    if (!listed) return Opened::NotListed;
    if (DeviceOpen() && g_audio.deviceDriver == driver) return Opened::Yes;
    if (DeviceOpen() && HoldsAnything()) return Opened::Busy;

    ALCdevice* device = alcOpenDevice(isDefault ? nullptr : driver.c_str());
    if (!device) return Opened::Failed;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        return Opened::Failed;
    }
    // The new device is good: only now let the previous one go.
    if (DeviceOpen()) CloseDevice();
    if (!alcMakeContextCurrent(context)) {
        alcDestroyContext(context);
        alcCloseDevice(device);
        return Opened::Failed;
    }
    g_audio.device = device;
    g_audio.context = context;
    g_audio.deviceDriver = driver;
    // Sources sit at unit distance around the listener for panning only;
    // distance must never change their loudness.
    alDistanceModel(AL_NONE);
    alListener3f(AL_POSITION, 0, 0, 0);
    alListenerf(AL_GAIN, 1.0f);
    return Opened::Yes;
}

void Shutdown() {
    for (ChannelRec& c : g_audio.channels) GiveBack(c);
    if (!g_audio.freeSources.empty()) {
        alDeleteSources(ALsizei(g_audio.freeSources.size()), g_audio.freeSources.data());
    }
    for (SoundRec& s : g_audio.sounds) {
        if (s.live && s.buffer != 0) alDeleteBuffers(1, &s.buffer);
        s.buffer = 0;
    }
    CloseDevice();
}

bool CreateSound(SoundRec& sound, const PcmSound& pcm) {
    const size_t bytes = pcm.samples.size() * sizeof(int16_t);
    if (bytes == 0 || bytes > size_t(INT_MAX)) return false;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return false;
    const ALenum format = pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, pcm.samples.data(), ALsizei(bytes), pcm.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return false;
    }
    sound.buffer = buffer;
    return true;
}

void DestroySound(SoundRec& sound) {
    if (sound.buffer != 0) alDeleteBuffers(1, &sound.buffer);
    sound.buffer = 0;
}

void Cue(ChannelRec& channel, const SoundRec& sound) {
    if (channel.source == 0) channel.source = TakeSource();
    if (channel.source == 0) {
        // No source left anywhere: this cue is not heard.
        channel.phase = ChannelPhase::Idle;
        return;
    }
    const ALuint s = channel.source;
    alSourceStop(s);
    alSourceRewind(s);
    alSourcei(s, AL_BUFFER, ALint(sound.buffer));
    alSourcei(s, AL_LOOPING, sound.loop ? AL_TRUE : AL_FALSE);
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    channel.phase = ChannelPhase::Cued;
    ApplyVolume(channel);
    ApplyPan(channel);
    ApplyRate(channel);
}

void ApplyVolume(ChannelRec& channel) {
    if (channel.source != 0) alSourcef(channel.source, AL_GAIN, channel.volume);
}

// Pan is a direction on the unit circle in front of the listener: -1 hard
// left, +1 hard right. OpenAL Soft pans mono buffers only; stereo ones play
// as recorded.
void ApplyPan(ChannelRec& channel) {
    if (channel.source == 0) return;
    const float x = channel.pan;
    alSource3f(channel.source, AL_POSITION, x, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - x * x)));
}

void BeforeRateChange(ChannelRec&) {}

void ApplyRate(ChannelRec& channel) {
    if (channel.source != 0) alSourcef(channel.source, AL_PITCH, channel.rate);
}

void Resume(ChannelRec& channel) {
    if (channel.source == 0 || channel.phase != ChannelPhase::Cued) return;
    alSourcePlay(channel.source);
    channel.phase = ChannelPhase::Playing;
}

bool Playing(ChannelRec& channel) {
    if (channel.source == 0) return false;
    if (channel.phase == ChannelPhase::Cued) return true;
    const ALint state = State(channel.source);
    if (state == AL_PLAYING || state == AL_PAUSED) return true;
    channel.phase = ChannelPhase::Finished;
    GiveBack(channel);
    return false;
}

void Stop(ChannelRec& channel) {
    GiveBack(channel);
    channel.phase = ChannelPhase::Idle;
}

}  // namespace wf::plat::openal
