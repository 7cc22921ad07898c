// The local handler's stream and path operations. The open state of an
// entry is its stdio stream; statuses come from errno.
#include "Runtime/Files/Local/LocalFileSystemPosix.h"

#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Local/SystemErrorStatus.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
FILE* StreamOf(const FileSystemEntry& entry)
{
    return static_cast<FILE*>(entry.data);
}

const char* StdioModeFor(uint32_t mode)
{
    switch (mode)
    {
    case kFileOpenRead:
        return "rb";
    case kFileOpenWrite:
        return "wb";
    case kFileOpenReadWrite:
        return "r+b";
    case kFileOpenAppend:
        return "ab";
    default:
        return nullptr;
    }
}

// The status an I/O call leaves: 0 unless the stream carries its error mark,
// which stays until the stream is closed, so later calls keep failing.
uint32_t StreamStatus(FILE* stream, int error)
{
    if (!ferror(stream))
        return kFileStatusOk;
    return error != 0 ? FileStatusFromSystemError(error) : kFileStatusFailed;
}

// Positions the stream for a read or write at an absolute offset. A failed
// seek must stop the operation: going on would move bytes at the wrong place.
bool SeekToOffset(FileSystemEntry& entry, FILE* stream, uint64_t offset)
{
    if (offset > static_cast<uint64_t>(INT64_MAX))
    {
        entry.status = kFileStatusFailed;
        return false;
    }
    if (fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0)
    {
        entry.status = FileStatusFromSystemError(errno);
        return false;
    }
    return true;
}

void StoreCount(uint64_t* count, uint64_t value)
{
    if (count != nullptr)
        *count = value;
}

// A positioned read straight from the file, looping over short reads up to
// the end of the file: one system call for what the stream's buffer would
// take a seek and two or three reads for. False when the system refuses
// (a stream not open for reading, an I/O error): the caller then reads
// through the stream, which marks the error the way it always has.
bool ReadFromFile(FILE* stream, uint64_t offset, uint64_t length, void* buffer, uint64_t& total)
{
    const int descriptor = fileno(stream);
    total = 0;
    while (total < length)
    {
        const ssize_t got = pread(descriptor, static_cast<uint8_t*>(buffer) + total, length - total,
                                  static_cast<off_t>(offset + total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += static_cast<uint64_t>(got);
    }
    return true;
}
}

bool LocalFileSystemPosix::Open(FileSystemEntry& entry, uint32_t mode, uint32_t /*flags*/)
{
    entry.handler = this;
    entry.accessorHandler = this;
    const char* stdioMode = StdioModeFor(mode);
    if (stdioMode == nullptr)
    {
        entry.data = nullptr;
        entry.status = kFileStatusFailed;
        return false;
    }

    errno = 0;
    FILE* stream = fopen(entry.path, stdioMode);
    // Read-write creates a missing file. Only a missing one: "w+b" on a file
    // that "r+b" could not open for another reason would empty it.
    if (stream == nullptr && mode == kFileOpenReadWrite && errno == ENOENT)
        stream = fopen(entry.path, "w+b");
    const int error = stream == nullptr ? errno : 0;
    if (stream != nullptr && mode == kFileOpenAppend)
        fseeko(stream, 0, SEEK_END);

    entry.data = stream;
    entry.status = stream != nullptr ? kFileStatusOk : FileStatusFromSystemError(error != 0 ? error : EIO);
    return entry.status == kFileStatusOk;
}

bool LocalFileSystemPosix::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer,
                                  uint64_t* count)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    StoreCount(count, 0);
    // A seek inside the stream's read-ahead would serve the buffered bytes:
    // a file rewritten in place while open (the background reader keeps
    // files open) would read a mix of old and new. Dropping the read-ahead
    // makes every positioned read see the file as it is now.
    fflush(stream);
    // The stream is left at the end of what was read, as a read through it
    // would leave it.
    uint64_t direct = 0;
    if (!ferror(stream) && offset <= static_cast<uint64_t>(INT64_MAX) && length <= static_cast<uint64_t>(SSIZE_MAX) &&
        offset + length >= offset && ReadFromFile(stream, offset, length, buffer, direct))
    {
        if (!SeekToOffset(entry, stream, offset + direct))
            return false;
        StoreCount(count, direct);
        entry.status = kFileStatusOk;
        return true;
    }
    if (!SeekToOffset(entry, stream, offset))
        return false;
    errno = 0;
    const size_t read = fread(buffer, 1, length, stream);
    StoreCount(count, read);
    entry.status = StreamStatus(stream, errno);
    return entry.status == kFileStatusOk;
}

bool LocalFileSystemPosix::Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t* count)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    errno = 0;
    const size_t read = fread(buffer, 1, length, stream);
    StoreCount(count, read);
    entry.status = StreamStatus(stream, errno);
    // The end of the file answers false with status 0.
    return entry.status == kFileStatusOk && read > 0;
}

bool LocalFileSystemPosix::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* source,
                                   uint64_t* count)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    StoreCount(count, 0);
    if (!SeekToOffset(entry, stream, offset))
        return false;
    return Write(entry, length, source, count);
}

bool LocalFileSystemPosix::Write(FileSystemEntry& entry, uint64_t length, const void* source, uint64_t* count)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    errno = 0;
    const size_t written = fwrite(source, 1, length, stream);
    StoreCount(count, written);
    entry.status = StreamStatus(stream, errno);
    return entry.status == kFileStatusOk;
}

bool LocalFileSystemPosix::Close(FileSystemEntry& entry)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return true;
    entry.status = kFileStatusOk;
    entry.data = nullptr;
    if (fclose(stream) != 0)
        entry.status = FileStatusFromSystemError(errno);
    return entry.status == kFileStatusOk;
}

bool LocalFileSystemPosix::Seek(FileSystemEntry& entry, int64_t offset, uint32_t origin)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    int whence = SEEK_SET;
    if (origin == kFileSeekCurrent)
        whence = SEEK_CUR;
    else if (origin == kFileSeekEnd)
        whence = SEEK_END;
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Position(FileSystemEntry& entry)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return 0;
    const off_t position = ftello(stream);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::Truncate(FileSystemEntry& entry, uint64_t length)
{
    if (length > static_cast<uint64_t>(INT64_MAX))
        return false;
    return truncate(entry.path, static_cast<off_t>(length)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileSystemEntry& entry)
{
    struct stat info;
    if (stat(entry.path, &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

bool LocalFileSystemPosix::IsOwner(const char* /*path*/)
{
    return true;
}

const EngineString& LocalFileSystemPosix::HomeFolder()
{
    std::call_once(m_HomeFolderOnce,
                   [this]
                   {
                       if (const char* home = getenv("HOME"))
                       {
                           m_HomeFolder = home;
                           return;
                       }
                       long size = sysconf(_SC_GETPW_R_SIZE_MAX);
                       char buffer[16384];
                       if (size <= 0 || size > static_cast<long>(sizeof(buffer)))
                           size = sizeof(buffer);
                       passwd record;
                       passwd* found = nullptr;
                       if (getpwuid_r(getuid(), &record, buffer, static_cast<size_t>(size), &found) == 0 &&
                           found != nullptr && found->pw_dir != nullptr)
                           m_HomeFolder = found->pw_dir;
                   });
    return m_HomeFolder;
}

EngineString LocalFileSystemPosix::ToAbsolute(const char* path)
{
    if (path == nullptr)
        return EngineString();
    if (path[0] == '/')
        return EngineString(path);
    if (path[0] == '~')
    {
        EngineString result = HomeFolder();
        result += path + 1;
        return result;
    }
    FileSystem* fileSystem = GetFileSystem();
    const EngineString current = fileSystem != nullptr ? fileSystem->GetCurrentDirectory() : EngineString();
    return AppendPathName(current, EngineString(path));
}

bool LocalFileSystemPosix::IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

void LocalFileSystemPosix::Attach(FileSystemEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

void LocalFileSystemPosix::Detach(FileSystemEntry& /*entry*/) {}

const char* LocalFileSystemPosix::GetName()
{
    return "Local";
}

bool LocalFileSystemPosix::GetParent(const char* path, EngineString& parent)
{
    EngineString text(path != nullptr ? path : "");
    ConvertSeparatorsToForward(text);
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '/')
        --end;
    text.resize(end);
    const size_t slash = text.find_last_of("/");
    if (slash == EngineString::npos)
        return false;
    parent = text.substr(0, slash);
    return true;
}

const char* LocalFileSystemPosix::LastPathComponent(const char* path)
{
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool LocalFileSystemPosix::IsDirectory(FileSystemEntry& entry)
{
    struct stat info;
    return stat(entry.path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::ReservedEntryQuery(FileSystemEntry& /*entry*/)
{
    return false;
}

bool LocalFileSystemPosix::IsSymLink(FileSystemEntry& entry)
{
    struct stat info;
    return lstat(entry.path, &info) == 0 && S_ISLNK(info.st_mode);
}

DateTime LocalFileSystemPosix::GetModificationTime(FileSystemEntry& entry)
{
    struct stat info;
    if (stat(entry.path, &info) != 0)
        return DateTime();
    return DateTimeFromSeconds(static_cast<uint64_t>(info.st_mtime));
}

bool LocalFileSystemPosix::ReservedEntryQueryWithArgument(FileSystemEntry& /*entry*/, uint64_t /*argument*/)
{
    return false;
}

bool LocalFileSystemPosix::SetFlags(FileSystemEntry& /*entry*/, uint32_t /*mask*/, uint32_t /*flags*/)
{
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FileSystemEntry& entry)
{
    FILE* stream = fopen(entry.path, "w");
    if (stream == nullptr)
        return false;
    fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateAsDir(FileSystemEntry& entry)
{
    return mkdir(entry.path, 0755) == 0;
}

bool LocalFileSystemPosix::DeleteRecursive(FileSystemEntry& entry)
{
    Delete(entry, true);
    return true;
}

std::pair<uint64_t, uint64_t> LocalFileSystemPosix::ReservedEntryPairQuery(FileSystemEntry& /*entry*/)
{
    return {0, 0};
}

bool LocalFileSystemPosix::ExistsUnlessFlagged(FileSystemEntry& entry, bool flag)
{
    return !flag && Exists(entry);
}

bool LocalFileSystemPosix::ReservedEntryCheck(FileSystemEntry& entry)
{
    entry.status = kFileStatusNotSupported;
    return false;
}

bool LocalFileSystemPosix::Exists(FileSystemEntry& entry)
{
    return access(entry.path, F_OK) == 0;
}
