// Start-up loading of the word bank from the zlib stream embedded in the
// program, and the table of embedded resources it is found in.
#include <zlib.h>

#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "core/log.h"
#include "words/word_bank.h"

// Defined in the source that words/words.cmake generates: the bytes of
// "sowpods_bank_zip.dat" as the build made them, taken in by the assembler's
// .incbin.
extern "C" const unsigned char wf_sowpods_bank_zip_begin[];
extern "C" const unsigned char wf_sowpods_bank_zip_end[];

namespace wf {

namespace {

struct EmbeddedFile {
    const char* url;
    const unsigned char* begin;
    const unsigned char* end;
};

const EmbeddedFile kEmbeddedFiles[] = {
    {kWordBankResource, wf_sowpods_bank_zip_begin, wf_sowpods_bank_zip_end},
};

// The start-up inflate under way beside the display's opening: started and
// collected by the main thread only; between the two only the worker touches
// WordBank.
struct StartupLoad {
    std::thread worker;
    uint32_t t0 = 0;
    // A program that ends while the bank is still inflating (closed or
    // terminated during start-up) waits for it rather than abort on a
    // thread left running.
    ~StartupLoad() {
        if (worker.joinable()) worker.join();
    }
};
StartupLoad g_startupLoad;

}  // namespace

std::string_view EmbeddedResource(std::string_view url) {
    for (const EmbeddedFile& file : kEmbeddedFiles)
        if (url == file.url)
            return {reinterpret_cast<const char*>(file.begin), size_t(file.end - file.begin)};
    return {};
}

size_t InflateWordBank(std::string_view compressed) {
    uLongf inflated = uLongf(kWordBankBytes);
    // The result code is not needed: zlib reports in `inflated` how much it
    // wrote, also for a stream that breaks off or turns out corrupt.
    uncompress(WordBank, &inflated, reinterpret_cast<const Bytef*>(compressed.data()), uLong(compressed.size()));
    if (inflated > kWordBankBytes) inflated = kWordBankBytes;
    std::memset(WordBank + inflated, 0, kWordBankBytes - inflated);
    WordBankChanged();
    return size_t(inflated);
}

void LoadWordBank() {
    uint32_t t0 = DebugClockMs();
    // The stream is mapped with the program, so reading it is finding it.
    std::string_view compressed = EmbeddedResource(kWordBankResource);
    DebugLine("Loaded Word List : Took " + std::to_string(DebugClockMs() - t0) + " millisecs");
    InflateWordBank(compressed);
    DebugLine("Unzipped Word List : Took " + std::to_string(DebugClockMs() - t0) + " millisecs");
}

void LoadWordBankAtStartup() {
    StartWordBankLoad();
    FinishWordBankLoad();
}

void StartWordBankLoad() {
    FinishWordBankLoad();
    StartupLoad& load = g_startupLoad;
    load.t0 = DebugClockMs();
    std::string_view compressed = EmbeddedResource(kWordBankResource);
    DebugLine("Loaded Word List : Took " + std::to_string(DebugClockMs() - load.t0) + " millisecs");
    // The worker reads no clock: the headless clock counts its readings, and
    // a reading from another thread would move every later frame's time.
    try {
        load.worker = std::thread([compressed] { InflateWordBank(compressed); });
    } catch (const std::system_error&) {
        InflateWordBank(compressed);  // no thread to be had: inflate here
    }
}

bool WordBankLoadPending() { return g_startupLoad.worker.joinable(); }

void FinishWordBankLoad() {
    StartupLoad& load = g_startupLoad;
    if (!load.worker.joinable()) return;
    load.worker.join();
    // Measured to when the bank is ready for the program, as one call would.
    DebugLine("Unzipped Word List : Took " + std::to_string(DebugClockMs() - load.t0) + " millisecs");
    DebugLine(std::to_string(PackWordChunk("Banana", 0)));
}

}  // namespace wf
