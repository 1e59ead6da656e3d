// Files and folders. Reads are bounded and refuse anything that is not a
// plain file (a device, a FIFO or a folder could block or never end); writes
// go through a temporary and a rename, with both the file and its folder
// flushed to the disk.
#include <unistd.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace wf::plat {

bool ChangeDir(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string CurrentDir() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool MakeDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    struct stat st;
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirs(const std::string& path, std::string* why) {
    if (path.empty() || path[0] != '/') {
        if (why) *why = "not an absolute path";
        return false;
    }
    // Each step from the root down: the first one that fails gives the reason.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string step = path.substr(0, slash);
        if (!step.empty() && step.back() != '/' && !MakeDir(step)) {
            if (why) *why = errno == EEXIST ? std::string("not a folder: ") + step : std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

bool CanWriteIn(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

std::string ExecutableDir() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    const std::string exe(buf, size_t(n));
    const size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos || exe[0] != '/') return std::string();
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

namespace {

// Both readers: `cut` null refuses a file past the limit, otherwise the
// first `limit` bytes are kept and `cut` says there was more.
bool ReadBounded(const std::string& path, std::string& bytes, size_t limit, bool* cut, std::string* why) {
    bytes.clear();
    if (cut) *cut = false;
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        bytes.clear();
        return false;
    };
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return fail(reason);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a plain file");
    }
    const std::string tooBig = "larger than " + std::to_string(limit) + " bytes";
    if (uint64_t(st.st_size) > uint64_t(limit) && !cut) {
        ::close(fd);
        return fail(tooBig);
    }
    bytes.reserve(std::min(size_t(st.st_size), limit));
    // The file may still grow while it is read; one byte past the limit is
    // enough to know.
    char buf[65536];
    for (;;) {
        const size_t room = limit - bytes.size() + 1;
        const ssize_t n = ::read(fd, buf, room < sizeof buf ? room : sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string reason = std::strerror(errno);
            ::close(fd);
            return fail(reason);
        }
        if (n == 0) break;
        bytes.append(buf, size_t(n));
        if (bytes.size() > limit) {
            ::close(fd);
            if (!cut) return fail(tooBig);
            bytes.resize(limit);
            *cut = true;
            return true;
        }
    }
    ::close(fd);
    return true;
}

}  // namespace

bool ReadFile(const std::string& path, std::string& bytes, size_t limit, std::string* why) {
    return ReadBounded(path, bytes, limit, nullptr, why);
}

bool ReadFileHead(const std::string& path, std::string& bytes, size_t limit, bool* cut, std::string* why) {
    bool unused = false;
    return ReadBounded(path, bytes, limit, cut ? cut : &unused, why);
}

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* why) {
    auto fail = [&](int error) {
        if (why) *why = std::strerror(error);
        return false;
    };
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errno);
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return fail(error);
    }
    // The rename lives in the folder: until the folder is flushed too, a
    // power cut can bring back the old name, or no file at all.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

void CreateEmptyFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

}  // namespace wf::plat
