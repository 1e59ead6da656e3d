// zandrop-score-server: the command line around ScoreServer. The main thread
// only waits for SIGTERM or SIGINT (blocked in every thread, taken here with
// sigwait) and then lets the server drain.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/server.h"

namespace {

// Printed alone by --version; main returns at once, so options after it are never read.
const char* const kVersion = "zandrop-score-server 1.0";

// Lists the options main accepts: --help sends it to standard output with status 0, a bad option
// sends it to standard error with status 2.
void Usage(FILE* out) {
    std::fprintf(out,
                 "Usage: zandrop-score-server [options]\n"
                 "  --listen ADDR:PORT     address to serve (default 127.0.0.1:8080; [::1]:PORT for IPv6;\n"
                 "                         port 0 picks a free port, printed at start)\n"
                 "  --db URL               sqlite:PATH (default sqlite:zandrop-scores.db) or postgresql://...\n"
                 "  --motd FILE            message of the day sent with every login\n"
                 "  --week N               the game week served (default 262)\n"
                 "  --port-file PATH       write the chosen port there once listening\n"
                 "  --workers N            worker threads, one database connection each (default 16)\n"
                 "  --max-connections N    connections waiting or in service (default 512)\n"
                 "  --read-timeout-ms N    time allowed to send a whole request (default 5000)\n"
                 "  --failed-login-limit N failed logins an address may make in 5 minutes (default 10)\n"
                 "  --behind-proxy         take the client address from X-Real-IP of a loopback proxy\n"
                 "  --no-access-log        no line per request on standard output\n"
                 "  --help, --version\n");
}

// Accepts only a whole decimal number within [low, high]. errno is cleared first because strtol
// sets it only on overflow, end == text means no digits were read, and a leftover character
// rejects input such as "12x". On failure `value` is left untouched.
bool ReadInt(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    value = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    zs::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Consumes the next argument as a bounded number, or exits with status 2 when it is absent
        // or out of range. For example, "--workers 0" fails because the range starts at 1. Unlike
        // the string options, a missing value gets this message rather than "unknown or
        // incomplete".
        auto intOption = [&](int low, int high, int& out) {
            if (!hasValue || !ReadInt(argv[++i], low, high, out)) {
                std::fprintf(stderr, "%s wants a number from %d to %d\n", arg.c_str(), low, high);
                std::exit(2);
            }
        };
        if (arg == "--help") {
            Usage(stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("%s\n", kVersion);
            return 0;
        } else if (arg == "--listen" && hasValue) {
            options.listen = argv[++i];
        } else if (arg == "--db" && hasValue) {
            options.db = argv[++i];
        } else if (arg == "--motd" && hasValue) {
            options.motdFile = argv[++i];
        } else if (arg == "--port-file" && hasValue) {
            options.portFile = argv[++i];
        } else if (arg == "--week") {
            intOption(0, 999, options.week);
        } else if (arg == "--workers") {
            intOption(1, 256, options.workers);
        } else if (arg == "--max-connections") {
            intOption(1, 100000, options.maxConnections);
        } else if (arg == "--read-timeout-ms") {
            intOption(50, 600000, options.readTimeoutMs);
        } else if (arg == "--failed-login-limit") {
            intOption(1, 1000000, options.failedLoginLimit);
        } else if (arg == "--behind-proxy") {
            options.behindProxy = true;
        } else if (arg == "--no-access-log") {
            options.accessLog = false;
        } else {
            std::fprintf(stderr, "unknown or incomplete option: %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }
    // Keeps at least one connection slot per worker: --workers 32 --max-connections 8 leaves 32.
    if (options.maxConnections < options.workers) options.maxConnections = options.workers;

    // Blocked before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a client that has gone then fails with EPIPE instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    zs::ScoreServer server(options);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "zandrop-score-server: %s\n", error.c_str());
        return 1;
    }
    // Drops the configured port, so "[::1]:0" shows as "[::1]" followed by the port actually
    // bound, read from Port().
    std::string shown = options.listen.substr(0, options.listen.rfind(':'));
    std::printf("zandrop-score-server: listening on %s:%d (week %d)\n", shown.c_str(), server.Port(), options.week);
    // Flushed so the line reaches a pipe or log file at once rather than when the buffer fills.
    std::fflush(stdout);

    int received = 0;
    // Blocks until SIGTERM or SIGINT is pending. The set holds just these two, so anything but
    // SIGTERM is reported as SIGINT.
    sigwait(&stopSignals, &received);
    std::printf("zandrop-score-server: %s received, draining\n", received == SIGTERM ? "SIGTERM" : "SIGINT");
    std::fflush(stdout);
    // Returns once accepted connections are answered and the threads joined, so "stopped" is
    // printed only after the drain.
    server.Stop();
    std::printf("zandrop-score-server: stopped\n");
    std::fflush(stdout);
    return 0;
}
