/*
 * Handles credentials on the server side: Argon2id hashing and checking of stored passwords, a
 * bounded cache of recently verified user and password pairs, and a per-address count of failed
 * attempts. The cache keeps an insertion-ordered list with a map into it; it evicts the oldest
 * entries when full and drops expired ones when they are looked up. The limiter counts failures in
 * a window opened by the first failure. Each class guards its table with a mutex.
 */
#include "server/passwords.h"

#include <argon2.h>
#include <sys/random.h>

#include <cstring>

namespace zs {

namespace {

bool RandomBytes(uint8_t* out, size_t n) {
    size_t got = 0;
    // getrandom may return fewer bytes than asked for, so it is called until all arrive; any error
    // or zero return gives false.
    while (got < n) {
        const ssize_t r = getrandom(out + got, n - got, 0);
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

}  // namespace

std::string HashPassword(const std::string& password, const Argon2Cost& cost) {
    uint8_t salt[16];
    if (!RandomBytes(salt, sizeof salt)) return "";
    constexpr uint32_t kHashLength = 32;
    // Sized for the encoded text with parallelism 1, the 16-byte salt and a 32-byte hash; the
    // surplus, terminator included, is cut off after hashing.
    const size_t length = argon2_encodedlen(cost.passes, cost.memoryKiB, 1, sizeof salt, kHashLength, Argon2_id);
    std::string encoded(length, '\0');
    if (argon2id_hash_encoded(cost.passes, cost.memoryKiB, 1, password.data(), password.size(), salt, sizeof salt,
                              kHashLength, encoded.data(), encoded.size()) != ARGON2_OK)
        return "";
    encoded.resize(std::strlen(encoded.c_str()));
    return encoded;
}

bool VerifyPassword(const std::string& encoded, const std::string& password) {
    // Only argon2id encodings are accepted; anything else is rejected before the library sees it.
    if (encoded.rfind("$argon2id$", 0) != 0) return false;
    return argon2id_verify(encoded.c_str(), password.data(), password.size()) == ARGON2_OK;
}

VerifiedCache::VerifiedCache(size_t capacity, Clock::duration lifetime) : capacity_(capacity), lifetime_(lifetime) {
    if (!RandomBytes(secret_, sizeof secret_)) std::memset(secret_, 0x5A, sizeof secret_);
}

std::string VerifiedCache::Key(const std::string& user, const std::string& password) const {
    // Argon2id at its smallest cost (one pass over 8 KiB) used as a keyed
    // hash: microseconds, and without the per-process secret a leaked key
    // reveals nothing useful.
    uint8_t digest[16];
    argon2id_hash_raw(1, 8, 1, password.data(), password.size(), secret_, sizeof secret_, digest, sizeof digest);
    // The zero byte keeps the user name apart from the digest within the key.
    return user + '\0' + std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

bool VerifiedCache::Contains(const std::string& user, const std::string& password, Clock::time_point now) {
    const std::string key = Key(user, password);
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    // Expired entries are removed lazily, on the lookup that finds them; a hit neither moves the
    // entry nor extends its life.
    if (it->second->expires <= now) {
        order_.erase(it->second);
        index_.erase(it);
        return false;
    }
    return true;
}

void VerifiedCache::Add(const std::string& user, const std::string& password, Clock::time_point now) {
    if (capacity_ == 0) return;
    const std::string key = Key(user, password);
    std::lock_guard lock(mutex_);
    // An existing entry is removed so that it rejoins at the back with a fresh expiry.
    if (auto it = index_.find(key); it != index_.end()) {
        order_.erase(it->second);
        index_.erase(it);
    }
    // Evicts from the front, where the oldest added entries are, until there is room for one more.
    while (index_.size() >= capacity_) {
        index_.erase(order_.front().key);
        order_.pop_front();
    }
    order_.push_back({key, now + lifetime_});
    index_[key] = std::prev(order_.end());
}

size_t VerifiedCache::Size() {
    std::lock_guard lock(mutex_);
    return index_.size();
}

FailureLimiter::FailureLimiter(int limit, Clock::duration window, size_t capacity)
    : limit_(limit), window_(window), capacity_(capacity) {}

bool FailureLimiter::Blocked(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = table_.find(address);
    if (it == table_.end()) return false;
    // The window runs from the first failure, not the last. With a limit of 5, the fifth failure
    // blocks the address until the window has passed since the first failure.
    if (now - it->second.start >= window_) {
        table_.erase(it);
        return false;
    }
    return it->second.failures >= limit_;
}

void FailureLimiter::Failed(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = table_.find(address);
    if (it != table_.end() && now - it->second.start >= window_) {
        table_.erase(it);
        it = table_.end();
    }
    if (it == table_.end()) {
        if (table_.size() >= capacity_) {
            // When the table is full, expired windows are dropped first; if it is still full,
            // every entry is cleared.
            std::erase_if(table_, [&](const auto& e) { return now - e.second.start >= window_; });
            if (table_.size() >= capacity_) table_.clear();
        }
        it = table_.emplace(address, Window{0, now}).first;
    }
    ++it->second.failures;
}

}  // namespace zs
