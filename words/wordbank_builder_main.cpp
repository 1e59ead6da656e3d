// Build-time twin of `zandrop-words build`: packs the word list named on the
// command line into the two bank files in the working directory. It exists
// because the engine, and so zandrop-words, embeds what this program writes.
#include <cstdio>

#include "words/word_bank.h"

int main(int argc, char** argv) {
    const char* list = argc > 1 ? argv[1] : "sowpods.txt";
    wf::WordBankBuild build = wf::BuildWordBank(list);
    if (!build.ok) {
        std::fprintf(stderr, "wordbank-builder: %s\n", build.error.c_str());
        return 1;
    }
    std::printf("wordbank-builder: %zu words, %zu compressed bytes\n", build.packing.records,
                build.compressedBytes);
    return 0;
}
