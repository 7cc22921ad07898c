#include "Runtime/Files/Utilities/FileUtilities.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandler.h"

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

bool IsAbsoluteFilePath(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->IsAbsolute(path);
}

EngineString PathToAbsolutePath(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->ToAbsolute(path) : EngineString(path != nullptr ? path : "");
}

bool IsDirectoryCreated(const char* path)
{
    FileSystemEntry entry(PathToAbsolutePath(path).c_str());
    return entry.IsDirectoryAndExists();
}

bool IsFileCreated(const char* path)
{
    FileSystemEntry entry(PathToAbsolutePath(path).c_str());
    return entry.Exists() && !entry.IsDirectory();
}

bool GetFolderContentsAtPath(const char* path, FolderContents& contents)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return true;
    dynamic_array<FileEntryInfo> items(MemLabel::DynamicArray);
    fileSystem->Enumerate(path, items, false, 0);
    for (const FileEntryInfo& item : items)
        contents.insert(EngineString(item.path));
    return true;
}

bool ReadTextFile(EngineString& text, const char* path)
{
    FileSystemEntry entry(path);
    const uint64_t size = entry.Size();
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileOpenRead, 0))
        return false;

    text.resize(size, '\0');
    if (text.size() != size)
    {
        text.clear();
        return false;
    }
    uint64_t read = 0;
    const bool succeeded = size == 0 || accessor.Read(size, text.data(), &read);
    accessor.Close();
    if (succeeded && read == size)
        return true;
    text.clear();
    return false;
}

namespace
{
bool WriteBytesInPlace(const void* source, uint64_t length, const char* path)
{
    FileAccessor accessor;
    if (!accessor.Open(path, kFileOpenWrite, 0))
        return false;
    uint64_t written = 0;
    const bool succeeded = accessor.Write(length, source, &written);
    // Buffered bytes reach the disk at close; a write lost there (disk full)
    // is a failed write.
    const bool closed = accessor.Close();
    return succeeded && closed;
}

// Devices, pipes and links on the local disk are written through, as they
// always were: a rename would put a plain file in their place.
bool IsLocalNonRegularFile(const char* path)
{
    struct stat status
    {
    };
    return lstat(PathToAbsolutePath(path).c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// Best effort: the temporary's bytes are on the disk before the rename makes
// them the file. Paths of other handlers (memory, archives) do not open here.
void SyncLocalFile(const char* path)
{
    const int fd = open(PathToAbsolutePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// One temporary name per file, so that a write killed half-way leaves one
// stray file at most, and the next write of the same file reuses it; the
// lock keeps two threads of this process off the same temporary.
std::mutex g_WriteBytesLock;
} // namespace

bool WriteBytesToFile(const void* source, uint64_t length, const char* path)
{
    if (path == nullptr || IsLocalNonRegularFile(path))
        return path != nullptr && WriteBytesInPlace(source, length, path);
    // The old file stays whole until the new one is: a write cut short (a
    // full disk, a killed process) never leaves a torn or empty file.
    std::lock_guard<std::mutex> guard(g_WriteBytesLock);
    const EngineString temporary = EngineString(path) + ".writing~";
    FileSystemEntry temporaryEntry(temporary.c_str());
    FileSystemEntry destination(path);
    if (!WriteBytesInPlace(source, length, temporary.c_str()))
    {
        if (temporaryEntry.Exists())
            DeleteFileOrDirectory(temporary.c_str());
        return false;
    }
    SyncLocalFile(temporary.c_str());
    if (temporaryEntry.handler == nullptr || temporaryEntry.handler != destination.handler ||
        !temporaryEntry.handler->Move(temporaryEntry, destination))
    {
        DeleteFileOrDirectory(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t length)
{
    FileAccessor accessor;
    if (!accessor.Open(path, kFileOpenRead, 0))
        return false;
    uint64_t read = 0;
    const bool succeeded = accessor.ReadAt(position, length, buffer, &read);
    accessor.Close();
    return succeeded;
}

uint64_t GetFileLength(const char* path)
{
    FileSystemEntry entry(path);
    return entry.Size();
}

bool DeleteFileOrDirectory(const char* path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->Delete(path, true);
}

bool CreateDirectoryAtPath(const char* path)
{
    const EngineString absolute = PathToAbsolutePath(path);
    FileSystemEntry entry(absolute.c_str());
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDir())
        return true;
    FileSystem* fileSystem = GetFileSystem();
    const EngineString error = fileSystem != nullptr ? fileSystem->GetLastErrorText() : EngineString();
    ConsolePrint("CreateDirectory '%s' failed: %s\n", absolute.c_str(), error.c_str());
    return false;
}

bool SetFileFlags(const char* path, uint32_t mask, uint32_t flags)
{
    FileSystemEntry entry(path);
    return entry.SetFlags(mask, flags);
}

bool IsFileLocked(const char* path)
{
    FileSystemEntry entry(path);
    return entry.IsLocked();
}

void SetCurrentDirectoryPath(const char* path)
{
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->SetCurrentDirectory(path);
}

void ResetCurrentDirectory()
{
    SetCurrentDirectoryPath("");
}
