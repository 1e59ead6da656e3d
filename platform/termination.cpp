// SIGTERM and SIGINT: the system asks the program to end. The handler only
// raises a flag (all a signal handler may safely do); EndFrame and every wait
// look at it, and the exit screen saves and ends without waiting for a key.
#include <csignal>

#include "platform/platform.h"

namespace wf::plat {

namespace {

volatile std::sig_atomic_t g_terminate = 0;

extern "C" void OnTerminationSignal(int) { g_terminate = 1; }

}  // namespace

void InstallTerminationHandler() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: a signal during a file write must not turn into
    // a failed write.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TerminationRequested() { return g_terminate != 0; }
void RequestTermination() { g_terminate = 1; }
void ResetTermination() { g_terminate = 0; }

}  // namespace wf::plat
