// How much memory a piece of work takes at its peak, measured in a child
// process so that a decoder trusting a lying header cannot take the test
// program down with it, and so that the figure is the work's own.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

namespace wf::test {

struct ChildRun {
    bool finished = false;  // the child returned from the work (no abort, no kill)
    bool result = false;    // what the work returned
    int64_t peakGrowthKb = 0;
};

// Runs `work` in a forked child whose address space may grow by at most
// `capMb` beyond what it starts with: a decoder that allocates what a header
// claims fails there (std::bad_alloc aborts the child) instead of here.
inline ChildRun RunInChild(const std::function<bool()>& work, int64_t capMb = 1024) {
    int fds[2];
    ChildRun run;
    if (::pipe(fds) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        long pages = 0, resident = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) pages = 0;
            std::fclose(f);
        }
        const rlim_t cap = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(capMb) * 1024 * 1024;
        const struct rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
        struct rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const bool result = work();
        struct rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const int64_t message[2] = {result ? 1 : 0, int64_t(after.ru_maxrss - before.ru_maxrss)};
        const bool sent = ::write(fds[1], message, sizeof message) == ssize_t(sizeof message);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    int64_t message[2] = {0, 0};
    const bool got = pid > 0 && ::read(fds[0], message, sizeof message) == ssize_t(sizeof message);
    ::close(fds[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    run.finished = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.result = message[0] == 1;
    run.peakGrowthKb = message[1];
    return run;
}

}  // namespace wf::test
