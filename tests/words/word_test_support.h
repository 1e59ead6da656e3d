// Helpers shared by the word tests: a scratch folder to run the builder in,
// whole-file reads, the committed word list, and a fresh start per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/log.h"
#include "words/word_bank.h"

namespace wf::test {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string CommittedListPath() { return std::string(WF_SOURCE_DIR) + "/assets/words/sowpods.txt"; }

// A fresh folder that is the working directory while the object lives.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wf-words-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_, previous_;
};

// Every word test starts from the start-up state and collects debug lines.
class WordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWordState();
        g_debugCapture = &debug;
    }
    void TearDown() override {
        g_debugCapture = nullptr;
        ResetWordState();
    }
    std::vector<std::string> debug;
};

}  // namespace wf::test
