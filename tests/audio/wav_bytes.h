// Builds WAV files as bytes for the audio tests, with knobs to break each
// header field, and writes files into a scratch folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace wf::test {

struct WavSpec {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    std::string samples;           // raw data chunk contents
    int64_t blockAlign = -1;       // -1: channels * bits / 8
    int64_t dataSizeField = -1;    // -1: samples.size()
    int64_t riffSizeField = -1;    // -1: the true size
    uint32_t fmtSize = 16;         // bytes of fmt body written (>= 16, padded with zeros)
    std::string before;            // whole chunks placed before "fmt "
    bool dataFirst = false;        // data chunk ahead of the fmt chunk
};

inline void PutLe(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

inline std::string Chunk(const std::string& id, const std::string& body, int64_t sizeField = -1) {
    std::string c = id;
    PutLe(c, sizeField >= 0 ? uint64_t(sizeField) : body.size(), 4);
    c += body;
    if (body.size() % 2 == 1) c.push_back('\0');
    return c;
}

inline std::string MakeWav(const WavSpec& s) {
    std::string fmt;
    PutLe(fmt, s.format, 2);
    PutLe(fmt, s.channels, 2);
    PutLe(fmt, s.rate, 4);
    const uint16_t align = s.blockAlign >= 0 ? uint16_t(s.blockAlign) : uint16_t(s.channels * (s.bits / 8));
    PutLe(fmt, uint64_t(s.rate) * align, 4);
    PutLe(fmt, align, 2);
    PutLe(fmt, s.bits, 2);
    fmt.resize(s.fmtSize, '\0');
    const std::string fmtChunk = Chunk("fmt ", fmt);
    const std::string dataChunk = Chunk("data", s.samples, s.dataSizeField);
    std::string body = "WAVE" + s.before + (s.dataFirst ? dataChunk + fmtChunk : fmtChunk + dataChunk);
    std::string out = "RIFF";
    PutLe(out, s.riffSizeField >= 0 ? uint64_t(s.riffSizeField) : body.size(), 4);
    return out + body;
}

// `frames` frames of 16-bit samples counting up from `first`.
inline std::string Ramp16(int frames, int channels, int first = 0) {
    std::string out;
    for (int i = 0; i < frames * channels; ++i) PutLe(out, uint16_t(int16_t(first + i)), 2);
    return out;
}

// A 16-bit mono WAV lasting `ms` milliseconds at `rate`.
inline std::string ToneWav(int ms, uint32_t rate = 8000, uint16_t channels = 1) {
    WavSpec s;
    s.rate = rate;
    s.channels = channels;
    s.samples = Ramp16(int(int64_t(rate) * ms / 1000), channels);
    return MakeWav(s);
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// A fresh scratch folder under the system's temporary folder.
inline std::filesystem::path ScratchDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("wf_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace wf::test
