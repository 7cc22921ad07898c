// Atomic replacement of files: temporary file, fsync, rename, fsync of the
// folder so that the rename itself survives a power cut.
#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/OwnerOnlyFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Never destroyed: stores still write their last changes while the
// process exits.
std::mutex& hookMutex() {
    static auto* m = new std::mutex;
    return *m;
}

AtomicWriteHook& hook() {
    static auto* h = new AtomicWriteHook;
    return *h;
}

bool fail(std::string* error, const std::string& what, const std::string& path, int code) {
    if (error) *error = what + " " + path + ": " + std::strerror(code);
    return false;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// New files get the usual 0666 less the umask, as a plain open would give;
// mkstemp alone would leave them 0600. The umask is read, not set and reset,
// so that other threads never see it changed.
mode_t defaultFileMode() {
    static const mode_t mode = [] {
        mode_t mask = 022;
        if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status)) {
                unsigned value = 0;
                if (std::sscanf(line, "Umask: %o", &value) == 1) {
                    mask = static_cast<mode_t>(value);
                    break;
                }
            }
            std::fclose(status);
        }
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// The temporary of a write to "name" is ".name.atomic-write-XXXXXX"
// (mkstemp's six letters or digits after a marker of our own): the sweeper
// takes only names with the marker, so other hidden files beside a saved one
// (".cache.sqlite", ".thumbs.backup") are never taken for temporaries.
constexpr std::string_view kTemporaryMarker = ".atomic-write-";
constexpr std::size_t kTemporaryLetters = 6;
bool isTemporaryName(const char* name) {
    const std::string_view text(name);
    if (text.size() < 2 + kTemporaryMarker.size() + kTemporaryLetters || text[0] != '.') return false;
    const std::size_t markerAt = text.size() - kTemporaryLetters - kTemporaryMarker.size();
    if (text.substr(markerAt, kTemporaryMarker.size()) != kTemporaryMarker) return false;
    for (std::size_t i = text.size() - kTemporaryLetters; i < text.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// Younger temporaries are never swept: one just made may not be locked yet.
constexpr time_t kTemporaryGraceSeconds = 30;

// Removes the temporaries that writes killed between making and renaming
// them left in folder. A write in progress holds a lock on its temporary
// (released by the system when its process dies), so a temporary that can
// be locked belongs to nobody.
void sweepStaleTemporaries(const std::string& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return;
    const int folderFd = ::dirfd(directory);
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(directory)) {
        if (!isTemporaryName(entry->d_name)) continue;
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_mtime + kTemporaryGraceSeconds < now &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(directory);
}

// Holds the lock of a temporary for as long as its write is in progress.
class TemporaryLock {
public:
    explicit TemporaryLock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~TemporaryLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    TemporaryLock(const TemporaryLock&) = delete;
    TemporaryLock& operator=(const TemporaryLock&) = delete;

private:
    int fd_;
};

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error, FileAccess access) {
    if (path.empty() || path.back() == '/') return fail(error, "cannot write", path, EISDIR);
    const bool ownerOnly = access == FileAccess::OwnerOnly;
    // The folder's part is done where it can be: in a folder that is not
    // ours to change the file itself is still readable by its owner alone,
    // and the save is not lost.
    if (ownerOnly) tightenFolderToOwnerOnly(path);
    const std::string folder = folderOf(path);
    std::string temporary = folder + "/." + nameOf(path) + std::string(kTemporaryMarker) + "XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, "cannot create a temporary file for", path, errno);
    const TemporaryLock inProgress(temporary);

    struct stat existing {};
    mode_t mode = ownerOnly                              ? static_cast<mode_t>(kOwnerOnlyFileMode)
                  : ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                         : defaultFileMode();
    bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int code = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        code = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return fail(error, "cannot write", path, code);
    }

    AtomicWriteHook current;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        current = hook();
    }
    if (current && !current(temporary)) {
        ::unlink(temporary.c_str());
        return fail(error, "interrupted writing", path, EINTR);
    }

    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        code = errno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot replace", path, code);
    }
    syncFolder(folder);
    sweepStaleTemporaries(folder);
    return true;
}

bool writeFileInPlace(const std::string& path, std::string_view bytes, std::string* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(error, "cannot open", path, errno);
    bool written = writeAll(fd, bytes);
    int code = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        code = errno;
    }
    return written || fail(error, "cannot write", path, code);
}

void setAtomicWriteHookForTesting(AtomicWriteHook newHook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hook() = std::move(newHook);
}
