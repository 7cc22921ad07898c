/*
 * Keeps files and folders in one flat ordered map from normalised path to node; a node with null
 * data is a folder. KeyOf makes the key for each lookup by path, and the root is the node with the
 * empty key. Open wraps a node's data in a MemoryFile kept in entry.data, and reads, writes and
 * seeks go straight to it until Close deletes it. m_Mutex guards the map and the node states, and
 * the helpers ending in Locked expect it to be held, except in the constructor. File contents are
 * reference-counted, so an open file outlives the removal of its node.
 */
#include "Runtime/Files/MemoryFileSystem/MemoryFileSystem.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Memory/MultiBlocksMemoryFileData.h"
#include "Runtime/Files/Memory/OpenFileForwarding.h"

#include <cstring>
#include <string_view>

namespace
{
bool StartsWith(const EngineString& text, const EngineString& prefix)
{
    // The length is tested first so that memcmp cannot read past the end of text.
    return text.size() >= prefix.size() && memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The key a folder's contents begin with: "" for the root, else "key/".
EngineString ContentsPrefix(const EngineString& key)
{
    // The slash keeps siblings out: "a/" begins "a/b" but not "ab".
    EngineString prefix = key;
    if (!prefix.empty())
        prefix += '/';
    return prefix;
}

const char* LastComponentOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}
}

MemoryFileSystem::MemoryFileSystem(const char* root) : m_Root(root != nullptr ? root : "")
{
    // Without its trailing slash the root can be joined to a key with exactly one, as Enumerate
    // does.
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.resize(m_Root.size() - 1);
    // The root must be a node like any other, since GetParent and Exists look it up and IsEmpty
    // counts it.
    CreateLocked(EngineString(), true);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& item : m_Nodes)
        FreeNode(item.second);
}

// Cuts everything up to and including the first occurrence of the root, then all leading slashes
// and one trailing slash, and lower-cases A to Z. With the root "mem:", both "mem:/Data/A.txt" and
// "data/a.TXT" give "data/a.txt", and "mem:/" gives the empty key of the root. Lookups thus ignore
// ASCII case, but the root itself is searched for as written.
EngineString MemoryFileSystem::KeyOf(const char* path) const
{
    std::string_view text(path != nullptr ? path : "");
    const size_t found = m_Root.empty() ? std::string_view::npos : text.find(m_Root.view());
    if (found != std::string_view::npos)
        text.remove_prefix(found + m_Root.size());
    while (!text.empty() && text.front() == '/')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    EngineString key(text);
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Drops the node's reference to its data, which lives on while an open file holds another. The map
// is not touched, so unless the whole map is going away the caller must erase the entry too.
void MemoryFileSystem::FreeNode(MemoryFileNode* node)
{
    if (node->data != nullptr)
        node->data->Release();
    KOVEX_DELETE(node, MemLabel::File);
}

MemoryFileNode* MemoryFileSystem::FindLocked(const EngineString& key)
{
    auto found = m_Nodes.find(key);
    return found != m_Nodes.end() ? found->second : nullptr;
}

// An existing node is returned whatever its kind, so asFolder matters only for a new one and
// callers must check data themselves. Only the given key is inserted: creating "a/b" makes no node
// for "a".
MemoryFileNode* MemoryFileSystem::FindOrCreateLocked(const EngineString& key, bool asFolder)
{
    if (MemoryFileNode* existing = FindLocked(key))
        return existing;
    MemoryFileNode* node = KOVEX_NEW(MemoryFileNode, MemLabel::File)();
    if (node == nullptr)
        return nullptr;
    node->data =
        asFolder ? nullptr
                 : KOVEX_NEW(MultiBlocksMemoryFileData, MemLabel::File)(MemLabel::File, MemoryFile::kDefaultBlockSize);
    node->time = DateTime();
    node->state = MemoryFileNode::kClosed;
    // A file node left without data would pass for a folder, so it is freed before it reaches the
    // map.
    if (!asFolder && node->data == nullptr)
    {
        FreeNode(node);
        return nullptr;
    }
    m_Nodes.emplace(key, node);
    return node;
}

// Here an existing key is a failure, whether it names a file or a folder.
bool MemoryFileSystem::CreateLocked(const EngineString& key, bool asFolder)
{
    if (FindLocked(key) != nullptr)
        return false;
    return FindOrCreateLocked(key, asFolder) != nullptr;
}

// Reading needs an existing node and, for a file, no writer; several readers may share it. The
// writing modes create a missing file but refuse a folder or a second writer. The node's state is
// checked and set under one lock, so two callers cannot both become the writer.
bool MemoryFileSystem::Open(FileSystemEntry& entry, uint32_t mode, uint32_t /*flags*/)
{
    const EngineString key = KeyOf(entry.path);
    MemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (mode == kFileOpenRead)
        {
            MemoryFileNode* node = FindLocked(key);
            if (node == nullptr || (node->data != nullptr && node->state == MemoryFileNode::kOpenForWriting))
                return false;
            node->state = MemoryFileNode::kOpenForReading;
            // A folder opens as an empty file of its own.
            file = KOVEX_NEW(MemoryFile, MemLabel::File)(MemLabel::File, node->data, kFileOpenRead);
        }
        else if (mode <= kFileOpenAppend)
        {
            MemoryFileNode* node = FindOrCreateLocked(key, false);
            if (node == nullptr || node->data == nullptr || node->state == MemoryFileNode::kOpenForWriting)
                return false;
            node->state = MemoryFileNode::kOpenForWriting;
            file = KOVEX_NEW(MemoryFile, MemLabel::File)(MemLabel::File, node->data, mode);
            if (file != nullptr)
            {
                // Write mode empties the file, append mode moves to its end, and any other mode
                // leaves contents and position alone. If this step fails the file is closed, so
                // that the test below puts the node back to closed.
                const bool prepared = mode == kFileOpenWrite    ? file->SetSize(0)
                                      : mode == kFileOpenAppend ? file->Seek(0, kFileSeekEnd)
                                                                : true;
                if (!prepared)
                    file->Close();
            }
            if (file == nullptr || !file->IsOpen())
                node->state = MemoryFileNode::kClosed;
        }
        else
        {
            return false;
        }
    }

    if (file != nullptr && file->IsOpen())
    {
        // The entry now owns the file, and Close must be called to delete it.
        entry.handler = this;
        entry.accessorHandler = this;
        entry.data = file;
        return true;
    }
    KOVEX_DELETE(file, MemLabel::File);
    entry.status = kFileStatusFailed;
    return false;
}

bool MemoryFileSystem::Close(FileSystemEntry& entry)
{
    IFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    // Deleted before the count below is read, because the file holds a reference of its own. With
    // two readers the count is 3: the first Close leaves 2 and the state stays, the second leaves
    // only the node's own and the state becomes closed.
    KOVEX_DELETE(file, MemLabel::File);
    entry.status = kFileStatusOk;
    entry.data = nullptr;

    Mutex::AutoLock lock(m_Mutex);
    // The node is looked up again by path and may be gone, since Delete and Move can remove it
    // while the file is open.
    MemoryFileNode* node = FindLocked(KeyOf(entry.path));
    if (node != nullptr && (node->data == nullptr || node->data->GetRefCount() == 1))
        node->state = MemoryFileNode::kClosed;
    return true;
}

// The calls from here to Truncate do not take m_Mutex: they reach the file through entry.data, and
// the data object has a mutex of its own.
bool MemoryFileSystem::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t* count)
{
    return ForwardReadAt(entry, offset, length, buffer, count);
}

bool MemoryFileSystem::Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t* count)
{
    return ForwardRead(entry, length, buffer, count);
}

bool MemoryFileSystem::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* source,
                               uint64_t* count)
{
    return ForwardWriteAt(entry, offset, length, source, count);
}

bool MemoryFileSystem::Write(FileSystemEntry& entry, uint64_t length, const void* source, uint64_t* count)
{
    return ForwardWrite(entry, length, source, count);
}

bool MemoryFileSystem::Seek(FileSystemEntry& entry, int64_t offset, uint32_t origin)
{
    return ForwardSeek(entry, offset, origin);
}

uint64_t MemoryFileSystem::Position(FileSystemEntry& entry)
{
    return ForwardPosition(entry);
}

bool MemoryFileSystem::Truncate(FileSystemEntry& entry, uint64_t length)
{
    return ForwardTruncate(entry, length);
}

// An open file answers for itself; otherwise the path is looked up, and a folder or missing path
// gives 0.
uint64_t MemoryFileSystem::Size(FileSystemEntry& entry)
{
    if (IFile* file = OpenFileOf(entry))
        return file->GetSize();
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindLocked(KeyOf(entry.path));
    return node != nullptr && node->data != nullptr ? node->data->GetSize() : 0;
}

bool MemoryFileSystem::IsOwner(const char* path)
{
    // By prefix: a disk path that merely contains "mem:" stays on the disk.
    return path != nullptr && !m_Root.empty() && strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

EngineString MemoryFileSystem::ToAbsolute(const char* path)
{
    return AppendPathName(m_Root, EngineString(path != nullptr ? path : ""));
}

// With an empty root zero characters are compared, so every non-null path counts as absolute,
// whereas IsOwner then accepts none.
bool MemoryFileSystem::IsAbsolute(const char* path)
{
    return path != nullptr && strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

void MemoryFileSystem::Attach(FileSystemEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

void MemoryFileSystem::Detach(FileSystemEntry& /*entry*/) {}

const char* MemoryFileSystem::GetName()
{
    return "Memory";
}

// The parent path is filled in even when the result is false; the result only tells whether a node
// exists there.
bool MemoryFileSystem::GetParent(const char* path, EngineString& parent)
{
    parent = DeleteLastPathNameComponent(EngineString(path != nullptr ? path : ""));
    Mutex::AutoLock lock(m_Mutex);
    return FindLocked(KeyOf(parent.c_str())) != nullptr;
}

// A forward slash wins over a backslash: "a/b\c" gives "b\c", and "b\c" alone gives "c". The
// result points into the given path and lives no longer than it.
const char* MemoryFileSystem::LastPathComponent(const char* path)
{
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool MemoryFileSystem::IsDirectory(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindLocked(KeyOf(entry.path));
    return node != nullptr && node->data == nullptr;
}

bool MemoryFileSystem::ReservedEntryQuery(FileSystemEntry& /*entry*/)
{
    return false;
}

bool MemoryFileSystem::IsSymLink(FileSystemEntry& /*entry*/)
{
    return false;
}

// A missing path gives the same default value that a new node starts with, so the result does not
// tell whether the path exists.
DateTime MemoryFileSystem::GetModificationTime(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindLocked(KeyOf(entry.path));
    return node != nullptr ? node->time : DateTime();
}

// Only a writer counts as a lock; a file open for reading gives false.
bool MemoryFileSystem::IsLocked(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindLocked(KeyOf(entry.path));
    return node != nullptr && node->data != nullptr && node->state == MemoryFileNode::kOpenForWriting;
}

bool MemoryFileSystem::ReservedEntryQueryWithArgument(FileSystemEntry& /*entry*/, uint64_t /*argument*/)
{
    return false;
}

bool MemoryFileSystem::SetFlags(FileSystemEntry& /*entry*/, uint32_t /*mask*/, uint32_t /*flags*/)
{
    return false;
}

bool MemoryFileSystem::CreateAsFile(FileSystemEntry& entry)
{
    const EngineString key = KeyOf(entry.path);
    Mutex::AutoLock lock(m_Mutex);
    return CreateLocked(key, false);
}

bool MemoryFileSystem::CreateAsDir(FileSystemEntry& entry)
{
    const EngineString key = KeyOf(entry.path);
    Mutex::AutoLock lock(m_Mutex);
    return CreateLocked(key, true);
}

bool MemoryFileSystem::Delete(FileSystemEntry& entry, bool recursive)
{
    const EngineString key = KeyOf(entry.path);
    if (key.empty())
        return false; // the root stays
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Nodes.find(key);
    if (found == m_Nodes.end())
        return false;
    MemoryFileNode* node = found->second;
    if (node->data == nullptr)
    {
        const EngineString prefix = ContentsPrefix(key);
        // Keys are ordered, so a folder's contents lie side by side: for "a" the range takes in
        // "a/b" and "a/b/c" and ends at the first key that does not begin with "a/".
        auto first = m_Nodes.lower_bound(prefix);
        auto last = first;
        while (last != m_Nodes.end() && StartsWith(last->first, prefix))
            ++last;
        // Refused before anything is freed, so a folder with contents stays whole.
        if (first != last && !recursive)
            return false;
        // The map holds plain pointers, so erasing the range would not free the nodes.
        for (auto item = first; item != last; ++item)
            FreeNode(item->second);
        m_Nodes.erase(first, last);
    }
    // Still valid after the range was erased, because the folder's own key lacks the slash and is
    // not in that range.
    FreeNode(node);
    m_Nodes.erase(key);
    return true;
}

bool MemoryFileSystem::DeleteRecursive(FileSystemEntry& /*entry*/)
{
    return false;
}

bool MemoryFileSystem::ResolveSymLink(FileSystemEntry& /*entry*/, FileSystemEntry& /*target*/)
{
    return false;
}

bool MemoryFileSystem::Lock(FileSystemEntry& /*entry*/, uint32_t /*mode*/)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Copy(FileSystemEntry& /*source*/, FileSystemEntry& /*destination*/)
{
    return false;
}

// Only files move, and only the data pointer changes hands, so no bytes are copied and files
// already open keep working. An existing target file is replaced, unless it is the source itself
// or is open for writing; a folder is never replaced.
bool MemoryFileSystem::Move(FileSystemEntry& source, FileSystemEntry& destination)
{
    const EngineString from = KeyOf(source.path);
    const EngineString to = KeyOf(destination.path);
    if (from.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* moved = FindLocked(from);
    if (moved == nullptr || moved->data == nullptr)
        return false;
    MemoryFileNode* target = FindLocked(to);
    if (target != nullptr &&
        (target == moved || target->data == nullptr || target->state == MemoryFileNode::kOpenForWriting))
        return false;
    // Made as a folder so that no data object is allocated merely to be replaced below.
    if (target == nullptr && (target = FindOrCreateLocked(to, true)) == nullptr)
        return false;
    if (target->data != nullptr)
        target->data->Release();
    target->data = moved->data;
    // Cleared so that FreeNode does not release the reference the target now holds.
    moved->data = nullptr;
    FreeNode(moved);
    m_Nodes.erase(from);
    return true;
}

std::pair<uint64_t, uint64_t> MemoryFileSystem::ReservedEntryPairQuery(FileSystemEntry& /*entry*/)
{
    return {0, 0};
}

bool MemoryFileSystem::ExistsUnlessFlagged(FileSystemEntry& /*entry*/, bool /*flag*/)
{
    return false;
}

// Appends to the list, so entries added before a failure remain in it. A path given with the root
// gets its results with the root, and others come back relative to it; names are in lower case
// because they are taken from the keys. Listing a file that has nothing beneath its key succeeds
// and adds nothing.
bool MemoryFileSystem::Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                                 int* /*userWord*/, uint32_t flags)
{
    const bool absolute = IsAbsolute(entry.path);
    EngineString key = KeyOf(entry.path);
    // KeyOf removes one trailing slash and this removes a second, so "a//" still finds "a".
    if (!key.empty() && key.back() == '/')
        key.resize(key.size() - 1);

    Mutex::AutoLock lock(m_Mutex);
    if (!key.empty() && FindLocked(key) == nullptr)
        return false;

    const EngineString prefix = ContentsPrefix(key);
    for (auto item = m_Nodes.lower_bound(prefix); item != m_Nodes.end() && StartsWith(item->first, prefix); ++item)
    {
        const EngineString& name = item->first;
        if (name.size() == prefix.size())
            continue; // the root itself
        // A slash after the prefix marks a deeper level: listing "a" gives "a/b" but not "a/b/c".
        if (!recursive && name.find('/', prefix.size()) != EngineString::npos)
            continue;

        EngineString path;
        if (absolute)
        {
            path = m_Root;
            path += '/';
        }
        path += name;
        // A path that does not fit is not listed under a cut name.
        if (path.size() > kFileSystemMaxPathLength)
            return false;

        const bool isDirectory = item->second->data == nullptr;
        // The dot test looks at the last component only, so a recursive listing that skips ".a"
        // still gives ".a/b".
        if (flags != 0 &&
            ((isDirectory && (flags & kEnumerateSkipDirectories)) || (!isDirectory && (flags & kEnumerateSkipFiles)) ||
             ((flags & kEnumerateSkipDotNames) && LastComponentOf(name.c_str())[0] == '.')))
            continue;

        FileEntryInfo* info = out.emplace_back();
        if (info == nullptr)
            return false;
        // The extra byte copies the terminating null.
        memcpy(info->path, path.c_str(), path.size() + 1);
        info->modificationTime = item->second->time;
        info->isDirectory = isDirectory;
        info->isSymLink = false;
        info->isHidden = false;
    }
    return true;
}

bool MemoryFileSystem::ReservedEntryCheck(FileSystemEntry& /*entry*/)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Exists(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindLocked(KeyOf(entry.path)) != nullptr;
}

bool MemoryFileSystem::IsEmpty()
{
    Mutex::AutoLock lock(m_Mutex);
    // The root is itself a node, so a count of one means that nothing else is there.
    return m_Nodes.size() == 1;
}
