// Stands in for libFuzzer in the ordinary build: feeds every file of the
// folders (or files) named on the command line to LLVMFuzzerTestOneInput
// once, so seeds and past crashers are replayed by every `make test`
// without clang. A crasher that comes back aborts, as under the fuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Far above any seed or crasher; a larger file is a mistake in the folder.
constexpr std::uintmax_t kMaxInputBytes = 64u << 20;

bool ReadInput(const std::filesystem::path& path, std::string& bytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxInputBytes) return false;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(size_t(size), '\0');
    in.read(bytes.data(), std::streamsize(size));
    return bool(in) && in.gcount() == std::streamsize(size);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg = std::filesystem::absolute(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_regular_file(arg, ec)) {
            inputs.push_back(arg);
        } else if (std::filesystem::is_directory(arg, ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg, ec))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') inputs.push_back(entry.path());
        } else {
            // A folder of regressions may not exist yet; seeds must.
            std::printf("skipping %s: no such file or folder\n", arg.c_str());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs: a replay that runs nothing proves nothing\n");
        return 1;
    }
    for (const auto& path : inputs) {
        std::string bytes;
        if (!ReadInput(path, bytes)) {
            std::fprintf(stderr, "cannot read %s (or larger than %ju bytes)\n", path.c_str(), kMaxInputBytes);
            return 1;
        }
        std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
