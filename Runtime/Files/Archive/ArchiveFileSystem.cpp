/*
 * Presents the contents of several archives as one read-only file tree under a root path. Mounting
 * or adding an archive enters each of its nodes in m_Files under a key relative to the root, and
 * lookups turn the caller's path into the same kind of key through KeyOf. Open pairs the node
 * found with its reader in an ArchiveReadFile kept in the entry's data, which later calls use
 * until Close deletes it. m_Mutex guards the index and the list of readers, and methods ending in
 * Locked expect the caller to hold it.
 */
#include "Runtime/Files/Archive/ArchiveFileSystem.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Files/Archive/ArchiveReadFile.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Memory/OpenFileForwarding.h"

#include <algorithm>
#include <cstring>

namespace
{
// The root as a leading path: "/data" owns "/data" and "/data/x" but not
// "/database" nor "/x/data/y". A root that ends its scheme (":") needs no
// separator after it.
bool BeginsWith(std::string_view text, std::string_view root)
{
    if (root.empty() || text.size() < root.size() || text.compare(0, root.size(), root) != 0)
        return false;
    return text.size() == root.size() || root.back() == ':' || root.back() == '/' || text[root.size()] == '/';
}
}

ArchiveFileSystem::ArchiveFileSystem(const char* root) : m_Root(root != nullptr ? root : "")
{
    // KeyOf and Enumerate handle the separator after the root themselves, so the root is kept
    // without one.
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.resize(m_Root.size() - 1);
    // The hash map needs its marker for empty slots before the first insert and its marker for
    // deleted slots before an erase. Neither string can then be used as a mounted path.
    m_MountedPaths.set_empty_key(std::string());
    m_MountedPaths.set_deleted_key(std::string("<>"));
}

// Releases only the readers that MountArchive created. Those passed to AddArchive are not in
// m_MountedPaths and remain the caller's to release.
ArchiveFileSystem::~ArchiveFileSystem()
{
    for (auto& mounted : m_MountedPaths)
        mounted.second->Release(MemLabel::File);
}

// Gives absolute and relative spellings one key: with root "/data", "/data/a/b", "/a/b" and "a/b"
// all become "a/b". "/database/x" is not under that root and becomes "database/x". Only one
// leading slash is dropped, and null gives an empty key.
EngineString ArchiveFileSystem::KeyOf(const char* path) const
{
    std::string_view text(path != nullptr ? path : "");
    if (BeginsWith(text, m_Root.view()))
        text.remove_prefix(m_Root.size());
    if (!text.empty() && text.front() == '/')
        text.remove_prefix(1);
    return EngineString(text);
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* namePrefix)
{
    ArchiveStorageReader* reader = KOVEX_NEW(ArchiveStorageReader, MemLabel::File)();
    // The archive is opened before the lock is taken, so slow file access does not hold up
    // lookups. Two threads may thus open the same path at once; the insert below decides, and the
    // loser releases its reader.
    if (reader->Open(archivePath) != 0)
    {
        reader->Release(MemLabel::File);
        return false;
    }
    // Must be set before IndexLocked, which builds names from it. It is joined to the node path
    // with no separator: "mods/" and "a.txt" give "mods/a.txt", but "mods" gives "modsa.txt".
    reader->mountPrefix = namePrefix != nullptr ? namePrefix : "";
    Mutex::AutoLock lock(m_Mutex);
    if (!m_MountedPaths.insert({std::string(archivePath), reader}).second)
    {
        reader->Release(MemLabel::File);
        return false;
    }
    IndexLocked(reader);
    return true;
}

// Takes no reference here: the caller must keep the reader alive while it is indexed.
bool ArchiveFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    IndexLocked(reader);
    return true;
}

// The index stores pointers to the nodes inside reader->directory, so that array must not be
// resized or replaced until the reader is removed.
void ArchiveFileSystem::IndexLocked(ArchiveStorageReader* reader)
{
    m_Readers.push_back(reader);
    for (const StorageNode& node : reader->directory)
    {
        EngineString name = reader->mountPrefix;
        name += node.path;
        // The archive indexed last wins a key both hold.
        m_Files[KeyOf(name.c_str())] = IndexedNode{reader, &node};
    }
}

// Removing a reader that is not listed counts as success. Nothing is released here; a reader from
// MountArchive stays in m_MountedPaths until the destructor.
bool ArchiveFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    ArchiveStorageReader** found = std::find(m_Readers.begin(), m_Readers.end(), reader);
    if (found == m_Readers.end())
        return true;
    for (const StorageNode& node : reader->directory)
    {
        // Builds the name just as IndexLocked did, so the reader's prefix and node paths must be
        // unchanged since then.
        EngineString name = reader->mountPrefix;
        name += node.path;
        m_Files.erase(KeyOf(name.c_str()));
    }
    m_Readers.erase(found);
    return true;
}

bool ArchiveFileSystem::HasArchives()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Readers.empty();
}

// The pointer leads into m_Files, so use it only while the lock is held.
const ArchiveFileSystem::IndexedNode* ArchiveFileSystem::FindLocked(const EngineString& key) const
{
    const auto found = m_Files.find(key);
    return found != m_Files.end() ? &found->second : nullptr;
}

// Accepts only plain read mode. A path that is not indexed returns false without touching the
// entry's status, while a file that is found but fails to open sets kFileStatusFailed.
bool ArchiveFileSystem::Open(FileSystemEntry& entry, uint32_t mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    ArchiveReadFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        const IndexedNode* indexed = FindLocked(KeyOf(entry.path));
        if (indexed == nullptr)
            return false;
        // Built under the same lock as the lookup, so RemoveArchive cannot drop the entry between
        // finding it and using its reader and node.
        file = KOVEX_NEW(ArchiveReadFile, MemLabel::File)(indexed->reader, indexed->node);
    }
    if (!file->IsOpen())
    {
        KOVEX_DELETE(file, MemLabel::File);
        entry.status = kFileStatusFailed;
        return false;
    }
    // The entry is filled in only after a successful open, and from here it holds the file that
    // Close must delete.
    entry.handler = this;
    entry.accessorHandler = this;
    entry.data = file;
    return true;
}

bool ArchiveFileSystem::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t* count)
{
    return ForwardReadAt(entry, offset, length, buffer, count);
}

bool ArchiveFileSystem::Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t* count)
{
    return ForwardRead(entry, length, buffer, count);
}

bool ArchiveFileSystem::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* source,
                                uint64_t* count)
{
    return ForwardWriteAt(entry, offset, length, source, count);
}

bool ArchiveFileSystem::Write(FileSystemEntry& entry, uint64_t length, const void* source, uint64_t* count)
{
    return ForwardWrite(entry, length, source, count);
}

bool ArchiveFileSystem::Close(FileSystemEntry& entry)
{
    IFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    // The file goes first, then the pointer to it is cleared so that the entry does not keep a
    // dangling one.
    KOVEX_DELETE(file, MemLabel::File);
    entry.status = kFileStatusOk;
    entry.data = nullptr;
    return true;
}

bool ArchiveFileSystem::Seek(FileSystemEntry& entry, int64_t offset, uint32_t origin)
{
    return ForwardSeek(entry, offset, origin);
}

uint64_t ArchiveFileSystem::Position(FileSystemEntry& entry)
{
    return ForwardPosition(entry);
}

// An open file reports its own size; otherwise the size comes from the index without opening
// anything. An unknown path gives 0, the same as an empty file, so use Exists to tell them apart.
uint64_t ArchiveFileSystem::Size(FileSystemEntry& entry)
{
    if (IFile* file = OpenFileOf(entry))
        return file->GetSize();
    Mutex::AutoLock lock(m_Mutex);
    const IndexedNode* indexed = FindLocked(KeyOf(entry.path));
    return indexed != nullptr ? static_cast<uint64_t>(indexed->node->size) : 0;
}

bool ArchiveFileSystem::IsOwner(const char* path)
{
    return path != nullptr && BeginsWith(path, m_Root.view());
}

EngineString ArchiveFileSystem::ToAbsolute(const char* path)
{
    return AppendPathName(m_Root, EngineString(path != nullptr ? path : ""));
}

bool ArchiveFileSystem::IsAbsolute(const char* path)
{
    return path != nullptr && BeginsWith(path, m_Root.view());
}

void ArchiveFileSystem::Attach(FileSystemEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

// `parent` is set even when the result is false. True requires the parent to be indexed as a node
// itself: an archive holding only "a/b.txt", with no node "a", gives false.
bool ArchiveFileSystem::GetParent(const char* path, EngineString& parent)
{
    parent = DeleteLastPathNameComponent(EngineString(path != nullptr ? path : ""));
    Mutex::AutoLock lock(m_Mutex);
    return FindLocked(KeyOf(parent.c_str())) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const IndexedNode* indexed = FindLocked(KeyOf(entry.path));
    return indexed != nullptr && (indexed->node->flags & kNodeDirectory) != 0;
}

bool ArchiveFileSystem::Exists(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindLocked(KeyOf(entry.path)) != nullptr;
}

// Archives are read-only here, so a move is refused with a status that tells this from a failed
// attempt.
bool ArchiveFileSystem::Move(FileSystemEntry& source, FileSystemEntry&)
{
    source.status = kFileStatusNotSupported;
    return false;
}

// Appends matches to `out` without clearing it. A folder other than the root must be an indexed
// node, or the result is false; an empty match list is still a success. The lock is held for the
// whole walk because the iterator and node pointers depend on the index.
bool ArchiveFileSystem::Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive, int*,
                                  uint32_t flags)
{
    EngineString folder = KeyOf(entry.path);
    if (!folder.empty() && folder.back() == '/')
        folder.resize(folder.size() - 1);
    // Results take the form of the request: a path under the root yields paths with the root in
    // front, a relative one yields bare keys.
    const bool absolute = BeginsWith(entry.path, m_Root.view());

    Mutex::AutoLock lock(m_Mutex);
    FileIndex::const_iterator it = m_Files.begin();
    if (!folder.empty())
    {
        it = m_Files.find(folder);
        if (it == m_Files.end())
            return false;
        // Steps past the folder's own entry, which is not part of its contents.
        ++it;
    }
    // Relies on m_Files being ordered by key: what lies under the folder follows it, and the first
    // key without the prefix ends the walk.
    for (; it != m_Files.end() && it->first.starts_with(folder.view()); ++it)
    {
        std::string_view key = it->first.view();
        std::string_view rest = key;
        if (!folder.empty())
        {
            // A shared prefix is not enough. For folder "a", the key "a-b" sorts before "a/c" and
            // must be skipped without ending the loop.
            if (key.size() <= folder.size() || key[folder.size()] != '/')
                continue;
            rest = key.substr(folder.size() + 1);
        }
        // A slash in the remainder means a deeper level: for folder "a", "a/b" is kept and "a/b/c"
        // is dropped unless the walk is recursive.
        if (!recursive && rest.find('/') != std::string_view::npos)
            continue;
        const bool isDirectory = (it->second.node->flags & kNodeDirectory) != 0;
        const size_t slash = key.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
        // The dot test looks at the last component only, so "x/.y" is skipped but "x/.git/y" is
        // not.
        if (flags != 0 &&
            (((flags & kEnumerateSkipFiles) && !isDirectory) || ((flags & kEnumerateSkipDirectories) && isDirectory) ||
             ((flags & kEnumerateSkipDotNames) && !name.empty() && name.front() == '.')))
            continue;
        FileEntryInfo info = {};
        EngineString path;
        if (absolute)
        {
            path = m_Root;
            path += "/";
        }
        path += key;
        // Longer paths are cut to the limit, which leaves the byte after it for the NUL.
        const size_t length = std::min<size_t>(path.size(), kFileSystemMaxPathLength);
        memcpy(info.path, path.c_str(), length);
        info.path[length] = '\0';
        info.isDirectory = isDirectory;
        out.push_back(info);
    }
    return true;
}
