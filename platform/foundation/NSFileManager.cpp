// NSFileManager over std::filesystem and a few POSIX calls (statx for the
// creation date, renameat2 so that a move never replaces what is there).
#include "platform/foundation/NSFileManager.h"

#include "platform/foundation/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool report(std::string* error, const std::string& what, const std::error_code& code) {
    if (error) *error = what + ": " + code.message();
    return false;
}

bool reportErrno(std::string* error, const std::string& what, int code) {
    return report(error, what, std::error_code(code, std::generic_category()));
}

bool existsNoFollow(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Whether path lies inside folder (both resolved as far as they exist).
bool isInside(const std::string& path, const std::string& folder) {
    std::error_code ec;
    fs::path inner = fs::weakly_canonical(path, ec);
    if (ec) return false;
    fs::path outer = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    auto [outerEnd, innerAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end();
}

double seconds(const struct statx_timestamp& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9; }

void listBelow(const fs::path& folder, const std::string& prefix, std::vector<std::string>& out, std::error_code& ec) {
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    if (ec) return;
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const fs::directory_entry& entry : entries) {
        std::string relative = prefix + entry.path().filename().string();
        out.push_back(relative);
        std::error_code typeError;
        if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) {
            std::error_code below;
            listBelow(entry.path(), relative + "/", out, below);  // unreadable subfolders are skipped
        }
    }
}

}  // namespace

std::shared_ptr<NSFileManager> NSFileManager::defaultManager() {
    static const std::shared_ptr<NSFileManager> manager = std::make_shared<NSFileManager>();
    return manager;
}

bool NSFileManager::fileExistsAtPath(const std::string& path) const {
    return fileExistsAtPathIsDirectory(path, nullptr);
}

bool NSFileManager::fileExistsAtPathIsDirectory(const std::string& path, bool* isDirectory) const {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    bool exists = !ec && status.type() != fs::file_type::not_found;
    if (isDirectory) *isDirectory = exists && status.type() == fs::file_type::directory;
    return exists;
}

bool NSFileManager::createDirectoryAtPathWithIntermediateDirectories(const std::string& path, bool createIntermediates,
                                                                     std::string* error) const {
    std::error_code ec;
    if (createIntermediates) {
        fs::create_directories(path, ec);
        if (ec) return report(error, "cannot create the folder " + path, ec);
        if (!fs::is_directory(path, ec)) return reportErrno(error, "cannot create the folder " + path, EEXIST);
        return true;
    }
    if (!fs::create_directory(path, ec)) {
        if (!ec) ec = std::make_error_code(std::errc::file_exists);
        return report(error, "cannot create the folder " + path, ec);
    }
    return true;
}

bool NSFileManager::copyItemAtPathToPath(const std::string& source, const std::string& destination,
                                         std::string* error) const {
    const std::string what = "cannot copy " + source + " to " + destination;
    if (!existsNoFollow(source)) return reportErrno(error, what, ENOENT);
    if (existsNoFollow(destination)) return reportErrno(error, what, EEXIST);
    std::error_code ec;
    if (isInside(destination, source)) return reportErrno(error, what, EINVAL);  // would never end
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(destination, ignored);  // no half copy left behind
        return report(error, what, ec);
    }
    return true;
}

bool NSFileManager::moveItemAtPathToPath(const std::string& source, const std::string& destination,
                                         std::string* error) const {
    const std::string what = "cannot move " + source + " to " + destination;
    if (!existsNoFollow(source)) return reportErrno(error, what, ENOENT);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return true;
    int code = errno;
    if (code == EINVAL || code == ENOSYS) {
        // A file system without no-replace renames: check, then rename.
        if (existsNoFollow(destination)) return reportErrno(error, what, EEXIST);
        if (::rename(source.c_str(), destination.c_str()) == 0) return true;
        code = errno;
    }
    if (code != EXDEV) return reportErrno(error, what, code);
    // Another file system: copy, then remove the source.
    if (!copyItemAtPathToPath(source, destination, error)) return false;
    return removeItemAtPath(source, error);
}

bool NSFileManager::removeItemAtPath(const std::string& path, std::string* error) const {
    const std::string what = "cannot remove " + path;
    if (!existsNoFollow(path)) return reportErrno(error, what, ENOENT);
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec || report(error, what, ec);
}

Value NSFileManager::attributesOfItemAtPath(const std::string& path, std::string* error) const {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        reportErrno(error, "cannot read the attributes of " + path, errno);
        return Value();
    }
    const char* type = NSFileTypeUnknown;
    if (S_ISREG(info.stx_mode)) type = NSFileTypeRegular;
    else if (S_ISDIR(info.stx_mode)) type = NSFileTypeDirectory;
    else if (S_ISLNK(info.stx_mode)) type = NSFileTypeSymbolicLink;
    // Not every file system records a birth time; the oldest time known
    // then stands in for it.
    double modified = seconds(info.stx_mtime);
    double created =
        (info.stx_mask & STATX_BTIME) ? seconds(info.stx_btime) : std::min(modified, seconds(info.stx_ctime));
    return Value::dict({{NSFileSize, static_cast<unsigned long long>(info.stx_size)},
                        {NSFileModificationDate, Value::date(modified)},
                        {NSFileCreationDate, Value::date(created)},
                        {NSFileType, type}});
}

unsigned long long NSFileManager::fileSizeAtPath(const std::string& path) const {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<unsigned long long>(size);
}

std::vector<std::string> NSFileManager::contentsOfDirectoryAtPath(const std::string& path, std::string* error) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) {
        report(error, "cannot list " + path, ec);
        return {};
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> NSFileManager::subpathsOfDirectoryAtPath(const std::string& path, std::string* error) const {
    std::vector<std::string> out;
    std::error_code ec;
    listBelow(path, "", out, ec);
    if (ec) {
        report(error, "cannot list " + path, ec);
        return {};
    }
    return out;
}

std::optional<Value::Bytes> dataWithContentsOfFile(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) {
        reportErrno(error, "cannot open " + path, errno);
        return std::nullopt;
    }
    Value::Bytes bytes;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    bool failed = std::ferror(file) != 0;
    int code = errno;
    std::fclose(file);
    if (failed) {
        reportErrno(error, "cannot read " + path, code);
        return std::nullopt;
    }
    return bytes;
}

bool writeDataToFile(std::string_view bytes, const std::string& path, bool atomically, std::string* error) {
    return atomically ? writeFileAtomically(path, bytes, error) : writeFileInPlace(path, bytes, error);
}

bool writeDataToFile(const Value::Bytes& bytes, const std::string& path, bool atomically, std::string* error) {
    return writeDataToFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path,
                           atomically, error);
}
