// The WAV and Ogg Vorbis decoders over byte buffers: what they accept, and
// that every broken buffer gives nothing. Buffers are copied to exact-size
// heap blocks so a read past the end shows up under AddressSanitizer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/sound_decode.h"
#include "tests/audio/wav_bytes.h"

namespace wf::plat {
namespace {

using test::MakeWav;
using test::PutLe;
using test::Ramp16;
using test::WavSpec;

bool Decode(const std::string& bytes, PcmSound& out, std::string& why) {
    const std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    return DecodeWav(exact.data(), exact.size(), out, why);
}

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

std::string ExtensibleFmt(uint16_t channels, uint16_t bits, uint8_t guidFirst) {
    std::string ext;
    PutLe(ext, 22, 2);                 // extension size
    PutLe(ext, bits, 2);               // valid bits
    PutLe(ext, channels == 2 ? 3 : 4, 4);  // speaker mask
    const uint8_t tail[15] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    ext.push_back(char(guidFirst));
    ext.append(reinterpret_cast<const char*>(tail), 15);
    return ext;
}

// A WAV whose fmt chunk is WAVE_FORMAT_EXTENSIBLE with the given sub-format.
std::string ExtensibleWav(uint8_t guidFirst, uint32_t fmtSize = 40) {
    WavSpec s;
    s.format = 0xFFFE;
    s.channels = 2;
    s.samples = Ramp16(4, 2);
    s.fmtSize = 16;
    std::string wav = MakeWav(s);
    // Rebuild the fmt chunk with the extension appended.
    std::string fmt = wav.substr(20, 16) + ExtensibleFmt(2, 16, guidFirst);
    fmt.resize(fmtSize);
    std::string body = "WAVE" + test::Chunk("fmt ", fmt) + test::Chunk("data", s.samples);
    std::string out = "RIFF";
    PutLe(out, body.size(), 4);
    return out + body;
}

struct GoodCase {
    const char* name;
    std::string bytes;
    int channels;
    int rate;
    int64_t frames;
    std::vector<int16_t> firstSamples;
};

TEST(DecodeWav, AcceptsPcmLayouts) {
    WavSpec mono16;
    mono16.samples = Ramp16(5, 1, -2);
    WavSpec stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    stereo8.rate = 22050;
    stereo8.samples = Bytes({0x00, 0x80, 0xFF, 0x7F});
    WavSpec listFirst = mono16;  // odd-length chunk ahead of fmt, fmt of 18 bytes
    listFirst.before = test::Chunk("LIST", "abc");
    listFirst.fmtSize = 18;
    WavSpec dataFirst = mono16;
    dataFirst.dataFirst = true;
    WavSpec partialFrame;  // 16-bit stereo with a frame and a half
    partialFrame.channels = 2;
    partialFrame.samples = Ramp16(1, 2, 7) + Bytes({1, 0});
    WavSpec trailing = mono16;
    std::string withJunk = MakeWav(trailing) + "junk after the RIFF chunk";
    // 8-bit mono with three samples and the final pad byte missing.
    WavSpec oddEnd;
    oddEnd.bits = 8;
    oddEnd.samples = Bytes({0x80, 0x90, 0x70});
    std::string noPad = MakeWav(oddEnd);
    noPad.pop_back();
    noPad[4] = char(noPad.size() - 8);

    const GoodCase cases[] = {
        {"16-bit mono", MakeWav(mono16), 1, 8000, 5, {-2, -1, 0, 1, 2}},
        {"8-bit stereo is unsigned", MakeWav(stereo8), 2, 22050, 2, {-32768, 0, 32512, -256}},
        {"chunk before fmt, long fmt", MakeWav(listFirst), 1, 8000, 5, {-2, -1}},
        {"data before fmt", MakeWav(dataFirst), 1, 8000, 5, {-2, -1}},
        {"partial last frame dropped", MakeWav(partialFrame), 2, 8000, 1, {7, 8}},
        {"bytes after RIFF ignored", withJunk, 1, 8000, 5, {-2}},
        {"missing final pad byte", noPad, 1, 8000, 3, {0, 4096, -4096}},
        {"extensible PCM", ExtensibleWav(0x01), 2, 8000, 4, {0, 1, 2, 3}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        PcmSound out;
        std::string why;
        ASSERT_TRUE(Decode(c.bytes, out, why)) << why;
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.sampleRate, c.rate);
        EXPECT_EQ(out.Frames(), c.frames);
        ASSERT_GE(out.samples.size(), c.firstSamples.size());
        for (size_t i = 0; i < c.firstSamples.size(); ++i) EXPECT_EQ(out.samples[i], c.firstSamples[i]) << i;
    }
}

TEST(DecodeWav, LengthFollowsRate) {
    PcmSound out;
    std::string why;
    ASSERT_TRUE(Decode(test::ToneWav(250, 44100), out, why)) << why;
    EXPECT_DOUBLE_EQ(out.LengthMs(), 250.0);
}

struct BadCase {
    const char* name;
    std::string bytes;
    const char* why;  // part of the reason given
};

// The bytes with their RIFF size rewritten to match their length.
std::string FitRiff(std::string bytes) {
    for (int i = 0; i < 4; ++i) bytes[4 + i] = char(((bytes.size() - 8) >> (8 * i)) & 0xFF);
    return bytes;
}

std::string WithSpec(void (*edit)(WavSpec&)) {
    WavSpec s;
    s.samples = Ramp16(8, 1);
    edit(s);
    return MakeWav(s);
}

TEST(DecodeWav, RefusesBrokenFiles) {
    const std::string good = WithSpec([](WavSpec&) {});
    std::string riffTooLong = good;
    riffTooLong[4] = char(riffTooLong[4] + 10);
    std::string notWave = good;
    notWave.replace(8, 4, "AVI ");

    const BadCase cases[] = {
        {"empty", "", "empty"},
        {"three bytes", "RIF", "too short"},
        {"RIFF and size only", good.substr(0, 8), "too short"},
        {"not WAVE", notWave, "not a RIFF WAVE"},
        {"RIFF size past the end", riffTooLong, "RIFF header claims more"},
        {"RIFF size under 4", Bytes({'R', 'I', 'F', 'F', 2, 0, 0, 0, 'W', 'A', 'V', 'E'}), "RIFF size"},
        {"float samples", WithSpec([](WavSpec& s) { s.format = 3; s.bits = 32; }), "not PCM"},
        {"ADPCM", WithSpec([](WavSpec& s) { s.format = 0x11; s.bits = 4; s.blockAlign = 256; }), "not PCM"},
        {"extensible float", ExtensibleWav(0x03), "not PCM"},
        {"extensible fmt cut short", ExtensibleWav(0x01, 24), "extensible fmt chunk too short"},
        {"24-bit", WithSpec([](WavSpec& s) { s.bits = 24; }), "24-bit"},
        {"three channels", WithSpec([](WavSpec& s) { s.channels = 3; }), "3 channels"},
        {"no channels", WithSpec([](WavSpec& s) { s.channels = 0; }), "0 channels"},
        {"rate 0", WithSpec([](WavSpec& s) { s.rate = 0; }), "sample rate 0"},
        {"rate 999", WithSpec([](WavSpec& s) { s.rate = 999; }), "sample rate 999"},
        {"rate 384001", WithSpec([](WavSpec& s) { s.rate = 384001; }), "sample rate 384001"},
        // Five minutes and one frame of 8-bit mono at 1000 Hz: a small file, a long sound.
        {"longer than five minutes",
         WithSpec([](WavSpec& s) { s.rate = 1000; s.bits = 8; s.samples.assign(300001, '\x80'); }), "longer than"},
        {"block size wrong", WithSpec([](WavSpec& s) { s.blockAlign = 3; }), "block size"},
        {"block size 0", WithSpec([](WavSpec& s) { s.bits = 16; s.blockAlign = 0; }), "block size"},
        {"fmt of 14 bytes", WithSpec([](WavSpec& s) { s.fmtSize = 14; }), "fmt chunk too short"},
        {"data claims more than the file", WithSpec([](WavSpec& s) { s.dataSizeField = 1000; }),
         "data chunk claims more"},
        {"data size 0xFFFFFFFF", WithSpec([](WavSpec& s) { s.dataSizeField = 0xFFFFFFFF; }),
         "data chunk claims more"},
        {"chunk ahead of fmt runs past the end",
         WithSpec([](WavSpec& s) { s.before = test::Chunk("LIST", "abcd", 0x7FFFFFF0); }),
         "chunk runs past the end"},
        {"empty data chunk", WithSpec([](WavSpec& s) { s.samples.clear(); }), "no samples"},
        {"one byte of 16-bit data", WithSpec([](WavSpec& s) { s.samples = "x"; }), "no samples"},
        {"no data chunk", FitRiff(good.substr(0, 36)), "no data chunk"},
        {"no fmt chunk", Bytes({'R', 'I', 'F', 'F', 16, 0, 0, 0, 'W', 'A', 'V', 'E',
                                'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4}),
         "no fmt chunk"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        PcmSound out;
        out.channels = 9;
        out.samples.assign(3, 1);
        std::string why;
        EXPECT_FALSE(Decode(c.bytes, out, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(out.channels, 0);
        EXPECT_TRUE(out.samples.empty());
    }
}

// Every cut of a good file fails, whether or not its RIFF size was
// rewritten to match the cut, so only the chunk checks stand in the way.
TEST(DecodeWav, RefusesEveryTruncation) {
    WavSpec s;
    s.before = test::Chunk("LIST", "info");
    s.channels = 2;
    s.samples = Ramp16(6, 2);
    const std::string full = MakeWav(s);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        for (bool patch : {false, true}) {
            std::string bytes = full.substr(0, cut);
            if (patch && cut >= 8) bytes = FitRiff(bytes);
            PcmSound out;
            std::string why;
            EXPECT_FALSE(Decode(bytes, out, why)) << "cut " << cut << " patch " << patch;
            EXPECT_TRUE(out.samples.empty());
        }
    }
    PcmSound out;
    std::string why;
    EXPECT_TRUE(Decode(full, out, why)) << why;
}

std::string ToneOgg() {
    std::ifstream f(std::string(WF_SOURCE_DIR) + "/tests/audio/data/tone.ogg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

bool DecodeOggBytes(const std::string& bytes, PcmSound& out, std::string& why) {
    const std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    return DecodeOgg(exact.data(), exact.size(), out, why);
}

// tone.ogg: 800 frames of a 440 Hz sine at half scale, mono, 8 kHz, made
// with libvorbisenc at quality -0.1.
TEST(DecodeOgg, DecodesTheToneFixture) {
    const std::string bytes = ToneOgg();
    ASSERT_FALSE(bytes.empty());
    PcmSound out;
    std::string why;
    ASSERT_TRUE(DecodeSound(bytes, out, why)) << why;
    EXPECT_EQ(out.channels, 1);
    EXPECT_EQ(out.sampleRate, 8000);
    EXPECT_EQ(out.Frames(), 800);
    int peak = 0;
    for (int16_t v : out.samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 12000);
    EXPECT_LT(peak, 22000);
}

TEST(DecodeOgg, RefusesCorruptStreams) {
    const std::string good = ToneOgg();
    ASSERT_GT(good.size(), 400u);
    std::string scrambledSetup = good;
    for (size_t i = 100; i < 400; ++i) scrambledSetup[i] = char(scrambledSetup[i] ^ 0x5A);
    std::string noSetup = good.substr(0, 120);
    // The fixture's audio sits in its last page, from byte 2347.
    std::string damagedAudio = good;
    for (size_t i = good.size() - 50; i < good.size() - 30; ++i) damagedAudio[i] = char(damagedAudio[i] ^ 0x33);
    const BadCase cases[] = {
        {"empty", "", "empty"},
        {"capture pattern only", "OggS", "not a readable Ogg Vorbis"},
        {"first page only", good.substr(0, 58), "not a readable Ogg Vorbis"},
        {"cut inside the headers", noSetup, "not a readable Ogg Vorbis"},
        {"scrambled headers", scrambledSetup, "not a readable Ogg Vorbis"},
        {"garbage after OggS", "OggS" + std::string(500, '\x7f'), "not a readable Ogg Vorbis"},
        // Which reason these two give is libvorbis's business; that they give nothing is ours.
        {"audio page cut short", good.substr(0, good.size() - 10), ""},
        {"audio page damaged", damagedAudio, ""},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        PcmSound out;
        std::string why;
        EXPECT_FALSE(DecodeOggBytes(c.bytes, out, why));
        EXPECT_FALSE(why.empty());
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_TRUE(out.samples.empty());
    }
}

namespace {

// Ogg's page checksum: CRC-32 with polynomial 0x04C11DB7, unreflected, over
// the page with its checksum field zeroed.
uint32_t OggCrc(const std::string& page) {
    uint32_t crc = 0;
    for (unsigned char c : page) {
        crc ^= uint32_t(c) << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The stream with `value` written little-endian at `offset` inside the page
// starting at `page`, and that page's checksum made right again.
std::string PatchPage(std::string ogg, size_t page, size_t offset, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) ogg[page + offset + size_t(i)] = char((value >> (8 * i)) & 0xFF);
    const size_t segments = uint8_t(ogg[page + 26]);
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += uint8_t(ogg[page + 27 + i]);
    std::string body = ogg.substr(page, length);
    body.replace(22, 4, 4, '\0');
    const uint32_t crc = OggCrc(body);
    for (int i = 0; i < 4; ++i) ogg[page + 22 + size_t(i)] = char((crc >> (8 * i)) & 0xFF);
    return ogg;
}

}  // namespace

// A stream's identification header can claim any rate; one no sound card
// plays is refused before anything is decoded. (A last page claiming hours
// is no threat: vorbisfile measures the length from the packets it finds.)
TEST(DecodeOgg, RefusesRatesNoSoundCardPlays) {
    const std::string good = ToneOgg();
    ASSERT_GT(good.size(), 400u);
    // The identification header fills the first page; its rate sits 12 bytes into the packet at byte 28.
    const size_t rateAt = 28 + 12;
    const BadCase cases[] = {
        {"rate 999", PatchPage(good, 0, rateAt, 999, 4), "sample rate 999"},
        {"rate 1 000 000", PatchPage(good, 0, rateAt, 1000000, 4), "sample rate 1000000"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        PcmSound out;
        std::string why;
        EXPECT_FALSE(DecodeOggBytes(c.bytes, out, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_TRUE(out.samples.empty());
    }
    // The patching itself leaves a good stream good.
    PcmSound out;
    std::string why;
    EXPECT_TRUE(DecodeOggBytes(PatchPage(good, 0, rateAt, 8000, 4), out, why)) << why;
    EXPECT_TRUE(DecodeOggBytes(PatchPage(good, 0, rateAt, 1000, 4), out, why)) << why;
}

TEST(DecodeSound, PicksTheDecoderByContent) {
    PcmSound out;
    std::string why;
    EXPECT_TRUE(DecodeSound(test::ToneWav(10), out, why)) << why;
    EXPECT_EQ(out.Frames(), 80);
    EXPECT_FALSE(DecodeSound("ID3\x03 not a sound", out, why));
    EXPECT_EQ(why, "neither WAV nor Ogg Vorbis");
    EXPECT_FALSE(DecodeSound("", out, why));
    EXPECT_EQ(why, "empty file");
}

}  // namespace
}  // namespace wf::plat
