// Numbered sound effects and the shared channel table: the effect bank filled
// from 001.wav..200.wav, the rotating pool of effect channels, the music
// channel and the start-up jingle's slot. Process-wide; ResetEffects() empties
// the tables (without touching the platform) for tests.
#pragma once

#include "platform/platform.h"

namespace wf {

constexpr int EffectBankSize = 201;   // slots 0..200; slot 0 stays empty
constexpr int ChannelTableSize = 260;
constexpr int EffectPoolFirst = 20;   // slots 0..19 are kept out of the rotation (music)
constexpr int EffectPoolEnd = 256;    // one past the last pool slot
constexpr int JingleSlot = 256;

extern plat::SoundId EffectBank[EffectBankSize];
extern plat::ChannelId ChannelTable[ChannelTableSize];
// The pool slot used last; the first effect of a run plays on slot 21.
extern int EffectCursor;
// Only PlayMusicSound uses it.
extern plat::ChannelId MusicChannel;

// Loads every numbered effect present in the working directory (the game
// folder), logging "\tSFX(n)" for each and "Sounds loaded" at the end. A
// second run replaces the sounds of the first.
void LoadEffects();

// Plays effect `index` (1..200) on the next pool slot. rate is clamped to
// 0.25..4, volume to 0..1, pan to -1..1; a value that is not a number takes
// the lower bound. Loudness follows the sound and master settings.
void PlayEffect(int index, float rate = 1.0f, float volume = 1.0f, float pan = 0.0f);

// Replaces whatever plays on MusicChannel with `sound`, at the music volume.
void PlayMusicSound(plat::SoundId sound);

// Starts the loading splash's jingle on ChannelTable slot 256 at the sound volume.
void PlayJingle(plat::SoundId sound);

void ResetEffects();

}  // namespace wf
