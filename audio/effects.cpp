// Effects take the pool slots in turn, so a new effect only cuts an old one
// once the pool has gone round; a slot whose channel has finished keeps it,
// and after the first round no play allocates unless it has to cut.
#include "audio/effects.h"

#include <cstdint>
#include <string>

#include "core/settings.h"
#include "core/text.h"
#include "core/log.h"

namespace wf {

plat::SoundId EffectBank[EffectBankSize];
plat::ChannelId ChannelTable[ChannelTableSize];
int EffectCursor = EffectPoolFirst;
plat::ChannelId MusicChannel = 0;

namespace {

// The settings reader takes absolute values of any size, so the product is
// formed wide enough not to overflow; the platform caps the volume at 1.
float SettingsVolume(int slot) {
    const int64_t product = int64_t(Settings[slot]) * int64_t(Settings[SET_MASTER]);
    return float(product) / 100.0f / 100.0f;
}

// Written so that a value that is not a number fails both tests' "at least"
// and ends at the lower bound.
float Clamp(float value, float low, float high) {
    if (!(value >= low)) value = low;
    if (!(value <= high)) value = high;
    return value;
}

std::string EffectFileName(int n) { return ThreeDigits(n) + ".wav"; }

}  // namespace

void LoadEffects() {
    for (int n = 1; n < EffectBankSize; ++n) {
        // Sounds belong to the display: a reload lets the previous ones go.
        if (EffectBank[n] != 0) plat::FreeSound(EffectBank[n]);
        EffectBank[n] = 0;
        const std::string name = EffectFileName(n);
        if (!plat::Exists(name)) continue;
        WriteLog("\tSFX(" + std::to_string(n) + ")");
        EffectBank[n] = plat::LoadSound(name, 0);
    }
    WriteLog("Sounds loaded");
}

void PlayEffect(int index, float rate, float volume, float pan) {
    if (index < 1 || index >= EffectBankSize) return;
    if (Settings[SET_SOUND] <= 0 || EffectBank[index] == 0) return;

    ++EffectCursor;
    if (EffectCursor >= EffectPoolEnd) EffectCursor = EffectPoolFirst;
    volume = Clamp(volume, 0.0f, 1.0f);
    rate = Clamp(rate, 0.25f, 4.0f);
    pan = Clamp(pan, -1.0f, 1.0f);

    plat::ChannelId& slot = ChannelTable[EffectCursor];
    if (slot != 0 && plat::ChannelPlaying(slot)) {
        plat::StopChannel(slot);
        slot = 0;
    }
    if (slot == 0) slot = plat::AllocChannel();
    plat::CueSound(EffectBank[index], slot);
    if (slot != 0) {
        plat::SetChannelVolume(slot, SettingsVolume(SET_SOUND) * volume);
        plat::SetChannelPan(slot, pan);
        plat::SetChannelRate(slot, rate);
        plat::ResumeChannel(slot);
    }
}

void PlayMusicSound(plat::SoundId sound) {
    if (Settings[SET_MUSIC] <= 0) return;
    if (MusicChannel != 0) {
        plat::StopChannel(MusicChannel);
        MusicChannel = 0;
    }
    MusicChannel = plat::AllocChannel();
    if (MusicChannel == 0) return;
    plat::CueSound(sound, MusicChannel);
    plat::SetChannelVolume(MusicChannel, SettingsVolume(SET_MUSIC));
    plat::ResumeChannel(MusicChannel);
}

void PlayJingle(plat::SoundId sound) {
    if (sound == 0) return;
    plat::ChannelId& slot = ChannelTable[JingleSlot];
    if (slot != 0) plat::StopChannel(slot);
    slot = plat::AllocChannel();
    if (slot == 0) return;
    plat::CueSound(sound, slot);
    plat::SetChannelVolume(slot, SettingsVolume(SET_SOUND));
    plat::ResumeChannel(slot);
}

void ResetEffects() {
    for (plat::SoundId& s : EffectBank) s = 0;
    for (plat::ChannelId& c : ChannelTable) c = 0;
    EffectCursor = EffectPoolFirst;
    MusicChannel = 0;
}

}  // namespace wf
