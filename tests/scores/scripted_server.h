// A scripted HTTP server on 127.0.0.1 for the score client's tests: a thread
// that accepts connections one after another on a port of its own, records
// the bytes of each request and answers as the test says, from a canned
// answer to the hostile (silent, trickling, flooding, cut short).
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_listener.h"

namespace wf::test {

class ScriptedServer {
public:
    // How one connection is answered: `fd` is the connection, `request` what
    // arrived, `index` counts connections from 0. `stopping` turns true when
    // the test is over; a behaviour that waits must look at it.
    using Behaviour = std::function<void(int fd, const std::string& request, int index,
                                         const std::atomic<bool>& stopping)>;

    explicit ScriptedServer(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
        listener_ = ListenOnLoopback(false, 8, port_);
        if (listener_ < 0) return;
        thread_ = std::thread([this] { Run(); });
    }
    ~ScriptedServer() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    std::string where() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    int connections() const { return connections_; }

    // ---- behaviours
    // Every connection gets answers[index] (the last one repeats), then a close.
    static Behaviour Answers(std::vector<std::string> answers) {
        return [answers](int fd, const std::string&, int index, const std::atomic<bool>&) {
            SendAll(fd, answers.empty() ? std::string() : answers[std::min(size_t(index), answers.size() - 1)]);
        };
    }
    static Behaviour Answer(const std::string& answer) { return Answers({answer}); }
    // Accepts, reads the request, never answers; holds on until the client goes.
    static Behaviour Silent() {
        return [](int fd, const std::string&, int, const std::atomic<bool>& stopping) {
            while (!stopping && !PeerGone(fd, 20)) {
            }
        };
    }
    // One byte a second of a never-ending header.
    static Behaviour Trickle() {
        return [](int fd, const std::string&, int, const std::atomic<bool>& stopping) {
            for (int i = 0; !stopping; ++i) {
                if (::send(fd, i == 0 ? "H" : "x", 1, MSG_NOSIGNAL) != 1) return;
                for (int t = 0; t < 50 && !stopping; ++t)
                    if (PeerGone(fd, 20)) return;
            }
        };
    }
    // `megabytes` of answer without a line end, as fast as the client takes it.
    static Behaviour Flood(int megabytes) {
        return [megabytes](int fd, const std::string&, int, const std::atomic<bool>& stopping) {
            const std::string block(64 * 1024, 'A');
            for (int i = 0; i < megabytes * 16 && !stopping; ++i) {
                if (!SendAll(fd, block)) return;
            }
        };
    }

    static bool SendAll(int fd, const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 6000) <= 0) return false;
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    // True when the client has closed (waits up to `ms` for news).
    static bool PeerGone(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        char buf[4096];
        return ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0;
    }

private:
    void Run() {
        for (int index = 0; !stopping_; ++index) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                --index;
                continue;
            }
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) {
                --index;
                continue;
            }
            ++connections_;
            const std::string request = ReadRequest(fd);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            behaviour_(fd, request, index, stopping_);
            ::close(fd);
        }
    }
    // The client's requests hold one CR LF, at their very end; gives up
    // after two seconds or 64 kB.
    std::string ReadRequest(int fd) {
        std::string got;
        char buf[4096];
        for (int i = 0; i < 100 && got.size() < 65536; ++i) {
            if (got.size() >= 2 && got.compare(got.size() - 2, 2, "\r\n") == 0) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
        return got;
    }

    Behaviour behaviour_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace wf::test
