/*
 * Keeps downloaded bundles on disk in one folder per entry and holds an index of them in memory,
 * ordered from least to most recently used. OpenCache replaces the current Cache and starts a
 * thread that reads the folder into that index, while the loader may already be adding entries;
 * m_Mutex guards the entries and the byte count both sides change. FreeSpace waits for the thread
 * and then evicts from the old end. An entry's last use comes from its info file, written by
 * WriteEntryInfo and read by ReadCacheInfo.
 */
#include "Runtime/Player/Loop/Caching.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Core/Paths/StandardFolders.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/Utilities/FileCopyMove.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Loading/Bundles/BundleDownloadCache.h"
#include "Runtime/Player/Loop/CachingBundleDownloadCache.h"
#include "Runtime/Player/Loop/SendMessageQueue.h"

namespace
{
// Used at two levels with different contents. An entry's file starts with a negative marker, then
// its time, a count and the file names; the cache folder's own file starts with the expiry, so
// ReadCacheInfo rejects it unless that is negative.
const char kInfoFile[] = "__info";
const char kLockFile[] = "__lock";

int64_t Now()
{
    // Whole seconds, the unit of the stored times and of the expiration delay added to them.
    return static_cast<int64_t>(std::time(nullptr));
}

std::string Join(const std::string& a, const std::string& b)
{
    return AppendPathName(EngineString(a.c_str()), EngineString(b.c_str())).c_str();
}

// Creates the folder and whichever of its parents are missing.
bool CreateFolderWithParents(const std::string& path)
{
    if (path.empty())
        return false;
    if (IsDirectoryCreated(path.c_str()))
        return true;
    const std::string parent = DeleteLastPathNameComponent(EngineString(path.c_str())).c_str();
    // Parents are made first, one level per call. The recursion ends at an existing folder, at an
    // empty parent, or where a path is its own parent, as a root can be.
    if (!parent.empty() && parent != path && !CreateFolderWithParents(parent))
        return false;
    return CreateDirectoryAtPath(path.c_str());
}

// The file's lines, empty ones left out.
std::vector<std::string> ReadLines(const std::string& path, bool& exists)
{
    std::vector<std::string> lines;
    EngineString text;
    // Tells a missing or unreadable file from an empty one; both give no lines.
    exists = ReadTextFile(text, path.c_str());
    if (!exists)
        return lines;
    const std::string all(text.c_str(), text.size());
    for (size_t start = 0; start < all.size();)
    {
        size_t end = all.find('\n', start);
        // A last line without a line break still counts; start then passes the end of the text and
        // the loop stops.
        if (end == std::string::npos)
            end = all.size();
        if (end > start)
            lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool ParseInteger(const std::string& text, int64_t& value)
{
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // Text with no leading number, or one beyond 64 bits, fails and leaves value as it was.
    // Trailing text is accepted: "12abc" gives 12.
    if (end == text.c_str() || errno == ERANGE)
        return false;
    value = parsed;
    return true;
}

// The number after the last at sign of the folder's name, else 0.
int32_t VersionOfFolder(const std::string& folder)
{
    const std::string name = GetLastPathNameComponent(EngineString(folder.c_str())).c_str();
    const size_t at = name.rfind('@');
    int64_t version = 0;
    if (at == std::string::npos || !ParseInteger(name.substr(at + 1), version))
        return 0;
    // "name@7" gives 7. A number that does not fit 32 bits gives 0, the same as a name without an
    // at sign.
    return version < INT32_MIN || version > INT32_MAX ? 0 : static_cast<int32_t>(version);
}

// The expiry the cache folder's "__info" names on its first line.
bool ReadCacheFolderExpiry(const std::string& cacheFolder, int64_t& expires)
{
    bool exists = false;
    const std::vector<std::string> lines = ReadLines(Join(cacheFolder, kInfoFile), exists);
    return exists && !lines.empty() && ParseInteger(lines[0], expires);
}
}

std::string GetCacheRoot()
{
    const EngineString sandbox = GetSandboxPath();
    if (sandbox.empty())
        return std::string();
    return Join(Join(sandbox.c_str(), "Library"), "KovexCache");
}

Cache::Cache()
{
    m_IndexThread.SetName("ReadCacheIndex");
}

Cache::~Cache()
{
    // The index thread works on this object, so it must have ended before the members go;
    // ReadIndex looks for the quit signal before each folder.
    m_IndexThread.WaitForExit(true);
}

std::string Cache::GetCachedPath(const std::string& name, bool create) const
{
    // Without a Library folder there is no cache folder: a relative path
    // would put the files wherever the current directory happens to be.
    if (GetCacheRoot().empty())
        return std::string();
    // An empty name means the cache folder itself. Unless create is set, the path returned may not
    // exist yet.
    const std::string path = Join(GetCacheRoot(), name.empty() ? m_Path : Join(m_Path, name));
    if (create && !CreateFolderWithParents(path))
        return std::string();
    return path;
}

void Cache::InsertByTime(Entry entry)
{
    // Entries with equal times keep their order of arrival: a new 20 put into 10, 20, 30 lands
    // between 20 and 30. The front is therefore the first to be evicted.
    auto at = std::upper_bound(m_Entries.begin(), m_Entries.end(), entry.lastUse,
                               [](int64_t time, const Entry& other) { return time < other.lastUse; });
    m_Entries.insert(at, std::move(entry));
}

void Cache::AddEntry(const std::string& folder, int64_t size)
{
    int64_t time = 0;
    // A folder without readable info gets time 0: the expiry test below passes it over, but it
    // sorts to the front and is evicted early.
    if (!Caching::ReadCacheInfo(folder, time, nullptr))
        time = 0;
    if (time > 0 && time < Now() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(folder.c_str());
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    // A folder indexed again (rewritten by a download, or met by the index
    // thread after the loader added it) replaces its record: counted twice,
    // it would fill the quota with bytes that are not there, and evicting
    // the stale record would delete the new contents.
    auto known =
        std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& entry) { return entry.path == folder; });
    if (known != m_Entries.end())
    {
        // The old size is taken off before the erase, which makes the iterator invalid.
        m_BytesUsed -= known->size;
        m_Entries.erase(known);
    }
    m_BytesUsed += size;
    InsertByTime(Entry{folder, size, VersionOfFolder(folder), time});
}

// Changes the record in memory and not the info file. A folder the index does not know is ignored.
void Cache::TouchEntry(const std::string& folder, int64_t time)
{
    Mutex::AutoLock lock(m_Mutex);
    auto found =
        std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& entry) { return entry.path == folder; });
    if (found == m_Entries.end())
        return;
    // Moved out and inserted again rather than changed in place, since a new time in the old
    // position would break the order InsertByTime searches by.
    Entry entry = std::move(*found);
    m_Entries.erase(found);
    entry.lastUse = time;
    InsertByTime(std::move(entry));
}

bool Cache::FreeSpace(int64_t needed)
{
    // Answered from the whole index: while it is being read, the bytes
    // used are only those of the entries met so far.
    WaitForIndex();
    // Locked after the wait, not before: the index thread needs this mutex to add its entries, so
    // waiting while holding it would never end.
    Mutex::AutoLock lock(m_Mutex);
    // With a maximum of 100, 90 used and 30 needed, 10 are free; evicting a front entry of 25
    // leaves 65 used and 35 free, and the loop stops. The test subtracts because adding needed to
    // the bytes used could overflow.
    for (auto it = m_Entries.begin(); m_MaximumBytes - m_BytesUsed < needed && it != m_Entries.end();)
    {
        const char* path = it->path.c_str();
        // Bytes are given back for a folder that was present, not locked and really deleted. Any
        // other is passed over and stays counted, so the result can still be false at the end.
        if (IsDirectoryCreated(path) && !IsFileLocked(path) && DeleteFileOrDirectory(path))
        {
            m_BytesUsed -= it->size;
            it = m_Entries.erase(it);
        }
        else
        {
            ++it;
        }
    }
    return m_MaximumBytes - m_BytesUsed >= needed;
}

size_t Cache::WriteEntryInfo(const std::string& folder, const std::vector<std::string>& fileNames)
{
    // Two files "a" and "b" give the lines -1, the time, 2, a, b, as ReadCacheInfo expects. A name
    // must not be empty or contain a line break, or the names read back would not match the count.
    std::string text = "-1\n" + std::to_string(Now()) + "\n" + std::to_string(fileNames.size()) + "\n";
    for (const std::string& name : fileNames)
        text += name + "\n";
    return WriteBytesToFile(text.data(), text.size(), Join(folder, kInfoFile).c_str()) ? text.size() : 0;
}

// ReadIndex calls this while holding m_Mutex, so the mutex has to let its owner lock it a second
// time. Nothing is written when the cache folder does not exist.
void Cache::WriteCacheInfo(bool updateExpiry)
{
    const std::string folder = GetCachedPath("", false);
    if (folder.empty() || !IsDirectoryCreated(folder.c_str()))
        return;
    int64_t oldest = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (updateExpiry)
            m_Expires = Now() + m_ExpirationDelay;
        // The entries are ordered by last use, so the front one is the oldest; an empty index
        // writes 0.
        if (!m_Entries.empty())
            oldest = m_Entries.front().lastUse;
    }
    const std::string path = Join(folder, kInfoFile);
    SetFileFlags(path.c_str(), 10, 10);
    // Two numbers of up to 20 digits, the "1" and three line breaks make at most 44 characters, so
    // the text fits with its terminator.
    char text[80];
    const int length = std::snprintf(text, sizeof(text), "%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_Expires),
                                     1, static_cast<unsigned long long>(oldest));
    WriteBytesToFile(text, static_cast<uint64_t>(length), path.c_str());
}

// The whole URL before its query is hashed, not only its last path
// component: two bundles of one file name from different folders or hosts
// would otherwise share an entry, and the second download would be answered
// with the first one's bytes.
std::string Cache::GetCachedName(const std::string& url, const Hash128& versionHash)
{
    // Without a question mark find returns npos and substr takes the whole URL. "a/b?x=1" and
    // "a/b?x=2" both become "a/b" and share a name; a valid version hash then separates versions
    // of one bundle.
    std::string text = url.substr(0, url.find('?'));
    if (versionHash.IsValid())
        text += Hash128ToString(versionHash).c_str();
    return Sha1Hex(text.data(), text.size());
}

int64_t Cache::GetBytesUsed()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesUsed;
}

std::vector<Cache::Entry> Cache::GetEntries()
{
    Mutex::AutoLock lock(m_Mutex);
    // Returns a copy made under the lock, so the caller can walk it while the index goes on
    // changing.
    return m_Entries;
}

bool Cache::IsIndexReady()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IndexReady;
}

void Cache::WaitForIndex()
{
    m_IndexThread.WaitForExit(false);
}

void Cache::OpenIndex(const std::string& path)
{
    // An earlier run must end first: it reads m_Path without the lock and would add the old
    // folder's entries to the new index.
    m_IndexThread.WaitForExit(true);
    m_Path = path;
    m_Expires = Now() + m_ExpirationDelay;
    int64_t stored = 0;
    const std::string folder = GetCachedPath("", false);
    // An expiry stored on disk wins over the fresh one set above.
    if (!folder.empty() && ReadCacheFolderExpiry(folder, stored))
        m_Expires = stored;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Reset before the thread starts, because ReadIndex stops as soon as it sees the index
        // marked ready.
        m_IndexReady = false;
        m_BytesUsed = 0;
        m_Entries.clear();
    }
    m_IndexThread.Run(&Cache::IndexThreadEntry, this);
}

void* Cache::IndexThreadEntry(void* self)
{
    static_cast<Cache*>(self)->ReadIndex();
    return nullptr;
}

void Cache::ReadIndex()
{
    FolderContents contents;
    const std::string folder = GetCachedPath("", false);
    if (!folder.empty())
        GetFolderContentsAtPath(folder.c_str(), contents);
    for (const EngineString& item : contents)
    {
        // Checked before each folder, as measuring one walks all its files; after a quit signal
        // the wait is no longer than the folder in hand.
        if (m_IndexThread.IsQuitSignaled() || IsIndexReady())
            break;
        if (IsDirectoryCreated(item.c_str()))
            AddEntry(item.c_str(), Caching::GetFolderSize(item.c_str()));
    }
    // Held across both steps, so whoever sees the index as ready also finds its info written. A
    // loop that was cut short ends here too.
    Mutex::AutoLock lock(m_Mutex);
    WriteCacheInfo(false);
    m_IndexReady = true;
}

Caching::Caching() : m_Current(new Cache()) {}

Caching::~Caching()
{
    delete m_Current;
}

void Caching::SetUp()
{
    // The largest 64-bit value as quota means FreeSpace has no need to evict in practice.
    OpenCache("Shared", std::numeric_limits<int64_t>::max());
    CleanTemporaryFolder();
    // Downloaded bundles are cached here from now on.
    SetBundleDownloadCache(&GetCachingBundleDownloadCache());
}

void Caching::OpenCache(const std::string& path, int64_t maximumBytes)
{
    // The destructor waits for the old index thread, and pointers to the old cache are invalid
    // from here on.
    delete m_Current;
    m_Current = new Cache();
    const std::string folder = GetCacheRoot().empty() ? std::string() : Join(GetCacheRoot(), path);
    // A missing folder is not created here; GetCachedPath makes it when asked to create.
    if (!folder.empty() && IsDirectoryCreated(folder.c_str()))
    {
        // The new cache's expiry and no entries yet, written before the
        // index is read.
        m_Current->SetPath(path);
        m_Current->WriteCacheInfo(true);
    }
    m_Current->SetMaximumBytes(maximumBytes);
    m_Current->OpenIndex(path);
}

void Caching::CleanTemporaryFolder()
{
    if (GetCacheRoot().empty())
        return;
    const std::string temp = Join(GetCacheRoot(), "Temp");
    FolderContents contents;
    GetFolderContentsAtPath(temp.c_str(), contents);
    for (const EngineString& item : contents)
    {
        // A folder still in use is kept: its lock file must exist and the folder must test as
        // locked. The rest are leftovers and are deleted.
        const bool locked = IsFileCreated(Join(item.c_str(), kLockFile).c_str()) && IsFileLocked(item.c_str());
        if (!locked)
            DeleteFileOrDirectory(item.c_str());
    }
}

bool Caching::ReadCacheInfo(const std::string& folder, int64_t& time, std::vector<std::string>* fileNames)
{
    bool exists = false;
    const std::vector<std::string> lines = ReadLines(Join(folder, kInfoFile), exists);
    int64_t marker = 0, stamp = 0, count = 0;
    // Needs at least three lines and a negative marker. On failure time is left unchanged.
    if (!exists || lines.size() < 3 || !ParseInteger(lines[0], marker) || marker >= 0 ||
        !ParseInteger(lines[1], stamp) || !ParseInteger(lines[2], count))
        return false;
    if (fileNames != nullptr)
    {
        const size_t names = lines.size() - 3;
        // Checked when the caller wants names: a count of 3 with two name lines fails, while a
        // count of 1 with two takes the first. A caller passing null still gets the time of an
        // entry that lists no files.
        if (names < 1 || count < 0 || static_cast<uint64_t>(count) > names)
            return false;
        fileNames->assign(lines.begin() + 3, lines.begin() + 3 + count);
    }
    time = stamp;
    return true;
}

bool Caching::MoveCacheFolder(const std::string& from, const std::string& to)
{
    FileSystemEntry source(from.c_str());
    FileSystemEntry destination(to.c_str());
    // An existing destination is refused, so the contents of two entries are not mixed.
    if (destination.Exists())
    {
        ErrorString(
            FormatString("Unable to move cache folder '%s' to '%s': destination exists", from.c_str(), to.c_str())
                .c_str());
        return false;
    }
    if (!MoveFileOrDirectory(source, destination, 0))
    {
        ErrorString(FormatString("Unable to move cache folder '%s' to '%s': error code - %d", from.c_str(), to.c_str(),
                                 static_cast<int>(source.status))
                        .c_str());
        return false;
    }
    SetFileFlags(to.c_str(), 1, 0);
    return true;
}

std::string Caching::CreateTemporaryFolder()
{
    const std::string temp = Join(GetCacheRoot(), "Temp");
    // The root is tested before anything is created, since without one temp would be a relative
    // path.
    if (GetCacheRoot().empty() || !CreateFolderWithParents(temp))
    {
        ErrorString("Failed to get Caching Temp directory!");
        return std::string();
    }
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char name[32];
        // Two 32-bit numbers in hexadecimal make 16 characters. If the name is taken or the folder
        // cannot be made, another is tried, up to 100 times; then the result is empty.
        std::snprintf(name, sizeof(name), "%08x%08x", device(), device());
        const std::string folder = Join(temp, name);
        FileSystemEntry entry(folder.c_str());
        if (!entry.Exists() && entry.CreateAsDir())
            return folder;
    }
    return std::string();
}

int64_t Caching::GetFolderSize(const std::string& path)
{
    // A path that is not a folder counts as 0, so a plain file has to be measured by its length,
    // as the loop below does.
    if (!IsDirectoryCreated(path.c_str()))
        return 0;
    FolderContents contents;
    GetFolderContentsAtPath(path.c_str(), contents);
    int64_t total = 0;
    for (const EngineString& item : contents)
    {
        // Links are not followed: a folder holding a link to itself would
        // be walked without end.
        FileSystemEntry entry(item.c_str());
        if (entry.handler != nullptr && entry.handler->IsSymLink(entry))
            continue;
        total += IsDirectoryCreated(item.c_str()) ? GetFolderSize(item.c_str())
                                                  : static_cast<int64_t>(GetFileLength(item.c_str()));
    }
    return total;
}

Caching& GetCaching()
{
    // Built once, on the first call, even if several threads arrive together, and not deleted
    // afterwards. SetUp runs inside this initialization, so nothing it calls may call GetCaching
    // again.
    static Caching* caching = []
    {
        Caching* made = new Caching();
        made->SetUp();
        return made;
    }();
    return *caching;
}
