// Password hashing (Argon2id, only the encoded hash is stored), the bounded
// cache of recent verifications that keeps submissions cheap, and the
// per-address count of failed logins.
#pragma once

#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zs {

struct Argon2Cost {
    uint32_t passes = 2;
    uint32_t memoryKiB = 19 * 1024;  // the commonly advised minimum for Argon2id
};

// "$argon2id$v=19$m=...,t=...,p=1$salt$hash" with a fresh random salt;
// empty when hashing failed.
std::string HashPassword(const std::string& password, const Argon2Cost& cost);
bool VerifyPassword(const std::string& encoded, const std::string& password);

// Remembers logins verified lately, so a user's submissions after a login
// skip the deliberate slowness of Argon2id. Entries are keyed by the name
// and a keyed fast hash of the password (the key is random per process),
// never the password itself; at most `capacity` of them, the oldest go
// first, each for `lifetime`.
class VerifiedCache {
public:
    using Clock = std::chrono::steady_clock;
    VerifiedCache(size_t capacity, Clock::duration lifetime);
    bool Contains(const std::string& user, const std::string& password, Clock::time_point now);
    void Add(const std::string& user, const std::string& password, Clock::time_point now);
    size_t Size();

private:
    std::string Key(const std::string& user, const std::string& password) const;
    struct Entry {
        std::string key;
        Clock::time_point expires;
    };
    std::mutex mutex_;
    size_t capacity_;
    Clock::duration lifetime_;
    uint8_t secret_[16];
    std::list<Entry> order_;  // oldest first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

// Failed logins per address in a fixed window: after `limit` failures the
// address is refused without a verification until the window ends. The
// table is bounded; when it is full of live windows it starts afresh rather
// than grow.
class FailureLimiter {
public:
    using Clock = std::chrono::steady_clock;
    FailureLimiter(int limit, Clock::duration window, size_t capacity);
    bool Blocked(const std::string& address, Clock::time_point now);
    void Failed(const std::string& address, Clock::time_point now);

private:
    struct Window {
        int failures = 0;
        Clock::time_point start;
    };
    std::mutex mutex_;
    int limit_;
    Clock::duration window_;
    size_t capacity_;
    std::unordered_map<std::string, Window> table_;
};

}  // namespace zs
