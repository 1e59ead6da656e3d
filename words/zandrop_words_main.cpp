// zandrop-words: the word bank's developer tool.
//   zandrop-words build LIST     packs LIST into "sowpods_bank.dat" and
//                                "sowpods_bank_zip.dat" in the working folder
//   zandrop-words check PATTERN  prints every find of PATTERN in the embedded
//                                bank, one per line (at most kWordMaxFinds, and
//                                a line on stderr when there were more); timing
//                                lines go to stderr
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/log.h"
#include "words/word_bank.h"
#include "words/word_lookup.h"

namespace {

// The tool runs without the platform, so its timing lines read the steady
// clock directly.
uint32_t SteadyMs() {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zandrop-words build LIST\n"
                 "       zandrop-words check PATTERN\n"
                 "PATTERN: letters, \"?\" for any one letter, \"*\" for 0 to 12 letters\n");
    return 2;
}

int Build(const std::string& list) {
    wf::WordBankBuild build = wf::BuildWordBank(list);
    if (!build.ok) {
        std::fprintf(stderr, "zandrop-words: %s\n", build.error.c_str());
        return 1;
    }
    std::printf("packed %zu words from %s\nwrote sowpods_bank.dat (%zu bytes) and sowpods_bank_zip.dat (%zu bytes)\n",
                build.packing.records, list.c_str(), wf::kWordBankBytes, build.compressedBytes);
    return 0;
}

int Check(const std::string& pattern) {
    wf::g_debugToStderr = true;
    wf::DebugClock = &SteadyMs;
    wf::LoadWordBank();
    wf::CheckWord(pattern, 1);
    for (const wf::WordType& find : wf::WordMatches) {
        std::fwrite(find.word.data(), 1, find.word.size(), stdout);
        std::fputc('\n', stdout);
    }
    if (wf::WordMatchesCut)
        std::fprintf(stderr, "zandrop-words: list cut: only the first %zu finds are printed; the pattern has more\n",
                     wf::kWordMaxFinds);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    if (std::strcmp(argv[1], "build") == 0) return Build(argv[2]);
    if (std::strcmp(argv[1], "check") == 0) return Check(argv[2]);
    return Usage();
}
