// zandrop-music: renders a piece of the game's music to a WAV file.
// Usage: zandrop-music render NAME SEED SECONDS OUT.wav [GAME_FOLDER]
// The game folder defaults to Files/262 beside this program (a portable
// tree), else to the installed data under ../share/zandrop.

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio/music_render.h"
#include "platform/platform.h"

namespace {

bool ParseInt(const char* text, long lo, long hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    std::string path(buffer, size_t(n));
    return path.substr(0, path.rfind('/'));
}

std::string Absolute(const std::string& path) {
    return !path.empty() && path.front() == '/' ? path : wf::plat::CurrentDir() + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: zandrop-music render NAME SEED SECONDS OUT.wav [GAME_FOLDER]\n";
    if (argc < 6 || argc > 7 || std::string(argv[1]) != "render") {
        std::fputs(usage, stderr);
        return 2;
    }
    wf::MusicRenderJob job;
    job.name = argv[2];
    if (!ParseInt(argv[3], INT_MIN, INT_MAX, job.seed) ||
        !ParseInt(argv[4], 1, wf::MusicRenderMaxSeconds, job.seconds)) {
        std::fprintf(stderr, "zandrop-music: SEED is a whole number and SECONDS 1 to %d\n%s",
                     wf::MusicRenderMaxSeconds, usage);
        return 2;
    }
    job.out = Absolute(argv[5]);
    if (argc == 7) {
        job.gameFolder = Absolute(argv[6]);
    } else {
        job.gameFolder = ProgramFolder() + "/Files/262";
        std::error_code ignored;
        if (!std::filesystem::is_directory(job.gameFolder, ignored))
            job.gameFolder = ProgramFolder() + "/../share/zandrop/Files/262";
    }
    std::string why;
    if (!wf::RenderMusic(job, why)) {
        std::fprintf(stderr, "zandrop-music: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
