/*
 * Builds the start-up jingle as float samples, encodes it with libvorbis into Ogg pages in memory,
 * and decodes Ogg Vorbis back for checks. SynthesiseJingle mixes each note of a fixed table into
 * double left and right buffers, adds a cross-fed echo, normalises the peak, fades the tail and
 * interleaves the result. EncodeOggVorbis follows the libvorbis sequence: set up the encoder,
 * flush the three header packets to their own pages, feed audio in chunks, analyse blocks into
 * packets and packets into pages, then a zero-length write to end the stream. DecodeOggVorbis
 * reads through vorbisfile callbacks over a byte vector.
 */
#include "tools/jingle.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wf::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
// 1.6 seconds at 44100 frames a second is 70560 frames.
constexpr double kLength = 1.6;  // seconds

struct JingleNote {
    double start;    // seconds
    int midi;        // 60 = middle C
    double gain;
    double pan;      // -1 left .. +1 right
    double decay;    // seconds for the level to fall to 1/e
};

// A C major run up two octaves, then the chord it was heading for. The run
// steps every 75 ms; the chord rings out and is faded before the end.
constexpr JingleNote kNotes[] = {
    {0.000, 67, 0.50, -0.35, 0.16}, {0.075, 72, 0.50, 0.35, 0.16},
    {0.150, 76, 0.50, -0.35, 0.16}, {0.225, 79, 0.50, 0.35, 0.16},
    {0.300, 84, 0.48, -0.35, 0.16}, {0.375, 88, 0.46, 0.35, 0.18},
    {0.480, 72, 0.34, -0.20, 0.55}, {0.480, 79, 0.30, 0.20, 0.50},
    {0.485, 84, 0.34, -0.10, 0.50}, {0.490, 88, 0.30, 0.10, 0.45},
    {0.495, 91, 0.26, 0.00, 0.40},
};

// MIDI 69 is the 440 Hz A and each step is a semitone: 72 gives 440 * 2^(3/12), about 523.3 Hz.
double NoteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A rounded square: a few odd harmonics, plus a quiet octave for sparkle.
double Voice(double phase) {
    // The peak is at most 1 + 0.267 + 0.1 + 0.15, about 1.52; the mix is normalised later, so this
    // level need not stay under 1.
    return std::sin(phase) + std::sin(3 * phase) / 3.0 * 0.8 + std::sin(5 * phase) / 5.0 * 0.5 +
           std::sin(2 * phase) * 0.15;
}

}  // namespace

std::vector<float> SynthesiseJingle() {
    const int frames = static_cast<int>(kLength * kJingleRate);
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    for (const JingleNote& note : kNotes) {
        const double freq = NoteFrequency(note.midi);
        // First frame of the note: 0.075 s times 44100 is 3307.5, truncated to 3307.
        const int first = static_cast<int>(note.start * kJingleRate);
        // Equal-power pan.
        const double angle = (note.pan + 1.0) * kPi / 4.0;
        const double gl = std::cos(angle) * note.gain, gr = std::sin(angle) * note.gain;
        double phase = 0.0;  // accumulated, so the vibrato bends the pitch without drifting
        for (int i = first; i < frames; ++i) {
            const double t = double(i - first) / kJingleRate;
            // A 6 ms linear rise, so the note does not start with a click.
            const double attack = std::min(1.0, t / 0.006);
            const double level = attack * std::exp(-t / note.decay);
            // Stops the note once it falls below 1e-5; the t > 0.01 test is needed because the
            // level is 0 at t = 0 and would otherwise end every note at once.
            if (level < 1e-5 && t > 0.01) break;
            // A slow, shallow vibrato that fades in keeps the held chord alive.
            const double vibrato = 1.0 + 0.004 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t / 0.3);
            const double s = Voice(phase) * level;
            phase += 2 * kPi * freq * vibrato / kJingleRate;
            left[i] += s * gl;
            right[i] += s * gr;
        }
    }
    // Cross-fed echo: each side hears the other a little later.
    const int delayL = static_cast<int>(0.110 * kJingleRate);
    const int delayR = static_cast<int>(0.165 * kJingleRate);
    std::vector<double> wetL(frames, 0.0), wetR(frames, 0.0);
    for (int i = 0; i < frames; ++i) {
        // Each wet side takes the other side's dry signal plus 35% of the other's echo, all scaled
        // by 0.6, so each further bounce is quieter; both read frames already computed, since i
        // minus a delay is less than i.
        if (i >= delayL) wetL[i] = (right[i - delayL] + wetR[i - delayL] * 0.35) * 0.6;
        if (i >= delayR) wetR[i] = (left[i - delayR] + wetL[i - delayR] * 0.35) * 0.6;
    }
    // A tiny starting peak keeps the division below defined for an all-silent mix.
    double peak = 1e-9;
    for (int i = 0; i < frames; ++i) {
        left[i] += wetL[i] * 0.35;
        right[i] += wetR[i] * 0.35;
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
    // Normalise, then fade the last 250 ms to silence so the sound never stops mid-wave.
    const double scale = 0.7 / peak;
    // The fade begins 11025 frames before the end, at frame 59535.
    const int fadeStart = frames - static_cast<int>(0.25 * kJingleRate);
    std::vector<float> out(static_cast<size_t>(frames) * kJingleChannels);
    for (int i = 0; i < frames; ++i) {
        double fade = 1.0;
        // A raised cosine, 1 at fadeStart and exactly 0 on the last frame.
        if (i >= fadeStart) fade = 0.5 + 0.5 * std::cos(kPi * (i - fadeStart) / double(frames - 1 - fadeStart));
        // Interleaved as left then right for each frame.
        out[2 * i] = static_cast<float>(left[i] * scale * fade);
        out[2 * i + 1] = static_cast<float>(right[i] * scale * fade);
    }
    return out;
}

std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& interleaved, int channels, int rate,
                                     float quality, int serial) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // An encoder the library cannot set up gives an empty result.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_page page;
    ogg_packet packet;
    // An Ogg page is its header bytes followed by its body bytes.
    auto writePage = [&out, &page]() {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };

    ogg_packet header, headerComment, headerCode;
    // The three Vorbis header packets: identification, comments and codebooks.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The audio must start on a fresh page, as players expect.
    while (ogg_stream_flush(&stream, &page)) writePage();

    // Frames per channel; the input holds `channels` values per frame.
    const long frames = static_cast<long>(interleaved.size() / channels);
    constexpr long kChunk = 1024;
    bool ended = false;
    // Each pass feeds up to 1024 frames; once all are fed, count is 0 and a zero-length write
    // marks the end, and passes continue until a page carrying the end-of-stream flag has been
    // written.
    for (long done = 0; !ended;) {
        const long count = std::min(kChunk, frames - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i) {
                for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[(done + i) * channels + c];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            // Packets go into the Ogg stream, and each complete page is appended as soon as
            // pageout yields one.
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writePage();
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // If the end-of-stream page has not come out, the rest is flushed by force so the loop
        // still ends.
        if (count <= 0 && !ended) {
            while (ogg_stream_flush(&stream, &page)) writePage();
            ended = true;
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> MakeJingleOgg() {
    // Any fixed serial will do; this one spells "WFJG".
    return EncodeOggVorbis(SynthesiseJingle(), kJingleChannels, kJingleRate, 0.5f, 0x57464A47);
}

namespace {

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

// Copies as many bytes as remain, up to the request, and advances the read position.
size_t ReadMemory(void* ptr, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    const size_t want = size * count;
    const size_t left = r->bytes->size() - r->at;
    const size_t n = std::min(want, left);
    std::memcpy(ptr, r->bytes->data() + r->at, n);
    r->at += n;
    // Returns whole items copied; at the end of the data this is 0, which vorbisfile takes as end
    // of file.
    return size ? n / size : 0;
}

}  // namespace

bool DecodeOggVorbis(const std::vector<uint8_t>& bytes, DecodedSound& out) {
    MemoryReader reader{&bytes, 0};
    // No seek callback: the file is read straight through.
    ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
    OggVorbis_File file;
    // A non-zero result means the bytes could not be opened as Ogg Vorbis; `out` is left as it
    // was.
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return false;
    const vorbis_info* info = ov_info(&file, -1);
    DecodedSound sound;
    sound.channels = info->channels;
    sound.rate = static_cast<int>(info->rate);
    bool ok = true;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // Returns frames per channel, up to 4096, as planar arrays pcm[channel][frame]; 0 is the
        // end and a negative value is an error.
        const long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            ok = false;
            break;
        }
        // Re-interleaves the planar samples frame by frame.
        for (long i = 0; i < n; ++i) {
            for (int c = 0; c < sound.channels; ++c) sound.samples.push_back(pcm[c][i]);
        }
    }
    ov_clear(&file);
    // `out` is replaced only when the whole stream decoded without error.
    if (ok) out = std::move(sound);
    return ok;
}

}  // namespace wf::tools
