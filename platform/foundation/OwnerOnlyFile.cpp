// Tightening files and folders to their owner.
#include "platform/foundation/OwnerOnlyFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kGroupAndOther = 077;

bool fail(std::string* error, const std::string& what, const std::string& path, int code) {
    if (error) *error = what + " " + path + ": " + std::strerror(code);
    return false;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Changes the open file or folder to mode when it grants anything to group
// or others; narrower permissions are left as they are.
bool tightenOpen(int fd, mode_t mode, const std::string& path, std::string* error) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return fail(error, "cannot inspect", path, errno);
    if ((status.st_mode & kGroupAndOther) == 0) return true;
    if (::fchmod(fd, mode) != 0) return fail(error, "cannot restrict to its owner", path, errno);
    return true;
}

}  // namespace

bool tightenFolderToOwnerOnly(const std::string& path, std::string* error) {
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(error, "cannot open the folder", folder, errno);
    const bool tightened = tightenOpen(fd, kOwnerOnlyFolderMode, folder, error);
    ::close(fd);
    return tightened;
}

bool tightenToOwnerOnly(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return true;  // nothing stored yet
        return fail(error, "cannot open", path, errno);
    }
    struct stat status {};
    bool tightened = false;
    if (::fstat(fd, &status) != 0) fail(error, "cannot inspect", path, errno);
    else if (!S_ISREG(status.st_mode)) fail(error, "not a regular file:", path, EINVAL);
    else tightened = tightenOpen(fd, kOwnerOnlyFileMode, path, error);
    ::close(fd);
    const bool folderTightened = tightenFolderToOwnerOnly(path, tightened ? error : nullptr);
    return tightened && folderTightened;
}
