// The game's entry point: the command line, then the framework's Main with
// what the game is.
#include <cstdio>

#include "app/screens.h"
#include "game/zandrop.h"

int main(int argc, char** argv) {
    wf::LaunchOptions options;
    std::string error;
    if (!wf::ParseLaunchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "zandrop: %s\n%s", error.c_str(), wf::LaunchUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(wf::LaunchUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return wf::Main(zandrop::Description(), options);
}
