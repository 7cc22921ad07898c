#include "Runtime/Files/Utilities/FileUtilities.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"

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

bool WriteBytesToFile(const void* source, uint64_t length, const char* path)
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
