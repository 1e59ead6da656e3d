// The game's entry point: the command line, then the framework's Main.
#include <cstdio>

#include "app/screens.h"

int main(int argc, char** argv) {
    wf::LaunchOptions options;
    std::string error;
    if (!wf::ParseLaunchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "zandrop: %s\nusage: zandrop [--record FILE] | zandrop --headless --input FILE [--max-ms N] [--clock-start MS]\n",
                     error.c_str());
        return 2;
    }
    return wf::Main(options);
}
