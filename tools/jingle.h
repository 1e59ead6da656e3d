// The start-up jingle "open.ogg": a short rising arpeggio that settles on a
// chord, synthesised here and written as Ogg Vorbis with fixed settings so
// that every build gives the same bytes. Decoding is here too, for checks.
#pragma once

#include <cstdint>
#include <vector>

namespace wf::tools {

constexpr int kJingleRate = 44100;
constexpr int kJingleChannels = 2;

// Interleaved stereo samples in -1..1.
std::vector<float> SynthesiseJingle();

// Ogg Vorbis (variable bit rate at `quality`, -0.1..1) with a fixed stream
// serial number, so equal input gives equal bytes. Empty on failure.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& interleaved, int channels, int rate,
                                     float quality, int serial);

std::vector<uint8_t> MakeJingleOgg();

struct DecodedSound {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved
};

// Reads an Ogg Vorbis stream from memory with libvorbisfile.
bool DecodeOggVorbis(const std::vector<uint8_t>& bytes, DecodedSound& out);

}  // namespace wf::tools
