// The offline bank builder: a plain word list in, the packed bank and its
// zlib stream out. Nothing in the running game calls it. It only needs this
// folder's globals and zlib, so the build can run it before the engine (which
// embeds its output) is linked; that is also why it uses the standard
// streams rather than the platform's file calls.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/text.h"
#include "words/word_bank.h"

namespace wf {

namespace {

void PutChunk(size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) WordBank[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    out.close();
    return bool(out);
}

}  // namespace

WordListPacking PackWordList(std::string_view listText) {
    // A bank that was loaded or built before would otherwise leak its tail
    // records into this one.
    std::memset(WordBank, 0, sizeof WordBank);
    WordListPacking result;
    ForEachLine(listText, [&](std::string_view line, int lineNumber) {

        line = TrimView(line);
        if (line.size() < 2 || line.size() > size_t(kWordMaxLetters)) return true;

        if (result.records == kWordBankRecords) {
            result.full = true;
            result.stopLine = size_t(lineNumber);
            return false;
        }
        // Upper-casing is left to PackWordChunk, which reads both cases alike.
        std::string word(line);
        size_t offset = result.records * kWordRecordBytes;
        for (int chunk = 0; chunk < 3; ++chunk) PutChunk(offset + size_t(chunk) * 4, PackWordChunk(word, chunk));
        ++result.records;
        return true;
    });
    WordBankChanged();
    return result;
}

std::string CompressWordBank() {
    std::string out(kWordBankBytes, '\0');
    uLongf outLength = uLongf(out.size());
    int rc = compress(reinterpret_cast<Bytef*>(out.data()), &outLength, WordBank, uLong(kWordBankBytes));
    if (rc != Z_OK) return {};
    out.resize(outLength);
    return out;
}

WordBankBuild BuildWordBank(const std::string& listPath) {
    WordBankBuild build;
    std::string listText;
    if (!ReadWholeFile(listPath, listText)) {
        // Writing an empty bank here would let a build embed it unnoticed.
        build.error = "cannot read the word list \"" + listPath + "\"";
        return build;
    }
    build.packing = PackWordList(listText);
    if (build.packing.full)
        std::fprintf(stderr,
                     "BuildWordBank: the bank is full at %zu words; \"%s\" is left out from line %zu on\n",
                     kWordBankRecords, listPath.c_str(), build.packing.stopLine);
    if (build.packing.records > kWordScanRecords)
        std::fprintf(stderr, "BuildWordBank: %zu words past record %zu will never be found by a lookup\n",
                     build.packing.records - kWordScanRecords, kWordScanRecords);

    if (!WriteWholeFile("sowpods_bank.dat", WordBank, kWordBankBytes)) {
        build.error = "cannot write \"sowpods_bank.dat\"";
        return build;
    }
    std::string compressed = CompressWordBank();
    if (compressed.empty()) {
        build.error = "the bank does not compress into 4,000,000 bytes";
        return build;
    }
    if (!WriteWholeFile("sowpods_bank_zip.dat", compressed.data(), compressed.size())) {
        build.error = "cannot write \"sowpods_bank_zip.dat\"";
        return build;
    }
    build.compressedBytes = compressed.size();
    build.ok = true;
    return build;
}

}  // namespace wf
