/*
 * Presents named data assets as read-only files behind the file system's handler interface. Open
 * loads an asset and hangs a small record on the entry; Read, ReadAt, Seek and Position work from
 * that record's bytes and position until Close frees it. Size and Exists can also answer for an
 * entry that was never opened, by looking the name up in the catalog. Operations that have no
 * meaning for an asset fail, some with a not-supported status on the entry and some with a plain
 * false.
 */
#include "Runtime/Files/AssetCatalog/AssetCatalogFileSystemHandler.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Platform/DataAssetCatalog.h"

#include <algorithm>
#include <cstring>

namespace
{
// The open state of one asset, kept in the entry's data.
struct AssetCatalogData
{
    // Owned by this record and deleted in Close, after which bytes must not be used.
    DataAsset* asset;
    const uint8_t* bytes;
    uint64_t length;
    // Shared by Read, ReadAt and Seek, so each of them affects where the next Read starts.
    uint64_t position;
};

// Null once Close has cleared the entry, hence the tests in the callers.
AssetCatalogData* DataOf(const FileSystemEntry& entry)
{
    return static_cast<AssetCatalogData*>(entry.data);
}
}

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix, const char* catalogFolder)
    : m_Prefix(prefix != nullptr ? prefix : ""),
      m_CatalogFolder(catalogFolder != nullptr ? EngineString(catalogFolder) : GetDataAssetCatalogPath())
{
}

// The result points into path and lives only as long as it does. With the prefix "res:", both
// "res:icons" and "res:/icons" give "icons". The path must not be null.
const char* AssetCatalogFileSystemHandler::AssetNameOf(const char* path) const
{
    const char* prefix = m_Prefix.c_str();
    // The prefix's terminator ends the loop too, because it cannot equal a path character already
    // known to be nonzero.
    while (*path != '\0' && *path == *prefix)
    {
        ++path;
        ++prefix;
    }
    while (*path == '/')
        ++path;
    return path;
}

bool AssetCatalogFileSystemHandler::Open(FileSystemEntry& entry, uint32_t mode, uint32_t /*flags*/)
{
    // The mode must be exactly read; any other value is refused before anything is loaded.
    if (mode != kFileOpenRead)
        return false;
    DataAsset* asset = DataAsset::Load(m_CatalogFolder, AssetNameOf(entry.path));
    if (asset == nullptr)
        return false;
    AssetCatalogData* data = KOVEX_NEW(AssetCatalogData, MemLabel::File)();
    if (data == nullptr)
    {
        // No record exists to own the asset yet, so it has to be freed here.
        KOVEX_DELETE(asset, MemLabel::File);
        return false;
    }
    data->asset = asset;
    data->bytes = asset->bytes();
    data->length = asset->length();
    data->position = 0;
    entry.data = data;
    entry.handler = this;
    entry.accessorHandler = this;
    return true;
}

// Reads are clipped at the end of the asset and still succeed: with 100 bytes, 20 asked for at
// offset 90 copies 10 and leaves the position at 100. Callers learn of a short read from count
// alone.
bool AssetCatalogFileSystemHandler::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer,
                                           uint64_t* count)
{
    AssetCatalogData* data = DataOf(entry);
    if (data == nullptr || data->bytes == nullptr)
        return false;
    uint64_t copied = 0;
    // Testing the offset first keeps the unsigned subtraction below from wrapping around.
    if (offset <= data->length)
    {
        copied = std::min(length, data->length - offset);
        if (copied != 0)
            memcpy(buffer, data->bytes + offset, copied);
    }
    if (count != nullptr)
        *count = copied;
    // Read depends on this to advance; it does not move the position itself.
    data->position = offset + copied;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t* count)
{
    AssetCatalogData* data = DataOf(entry);
    return data != nullptr && ReadAt(entry, data->position, length, buffer, count);
}

// Fails without touching count or the entry's status, as Write does.
bool AssetCatalogFileSystemHandler::WriteAt(FileSystemEntry& /*entry*/, uint64_t /*offset*/, uint64_t /*length*/,
                                            const void* /*source*/, uint64_t* /*count*/)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Write(FileSystemEntry& /*entry*/, uint64_t /*length*/, const void* /*source*/,
                                          uint64_t* /*count*/)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Close(FileSystemEntry& entry)
{
    AssetCatalogData* data = DataOf(entry);
    if (data == nullptr)
        return false;
    // The asset goes first, since the pointer to it is held in the record deleted next.
    KOVEX_DELETE(data->asset, MemLabel::File);
    KOVEX_DELETE(data, MemLabel::File);
    entry.status = kFileStatusOk;
    // Makes a second Close return false instead of freeing twice.
    entry.data = nullptr;
    return true;
}

// Moves the position only when the target lies within 0 and the length; a refused seek leaves it
// where it was.
bool AssetCatalogFileSystemHandler::Seek(FileSystemEntry& entry, int64_t offset, uint32_t origin)
{
    AssetCatalogData* data = DataOf(entry);
    if (data == nullptr || data->bytes == nullptr)
        return false;
    const int64_t length = static_cast<int64_t>(data->length);
    int64_t target;
    bool overflow;
    switch (origin)
    {
    case kFileSeekBegin:
        target = offset;
        overflow = false;
        break;
    case kFileSeekCurrent:
        // The offset may be negative: from position 40, -10 gives 30. The builtin reports overflow
        // instead of running into undefined signed arithmetic.
        overflow = __builtin_add_overflow(static_cast<int64_t>(data->position), offset, &target);
        break;
    case kFileSeekEnd:
        // Here the offset counts back from the end: with 100 bytes, 10 gives 90, and a negative
        // offset lands past the end and is refused below.
        overflow = __builtin_sub_overflow(length, offset, &target);
        break;
    default:
        data->position = 0;
        return true;
    }
    // A target equal to the length is allowed; a Read from there succeeds with 0 bytes.
    if (overflow || target < 0 || target > length)
        return false;
    data->position = static_cast<uint64_t>(target);
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Position(FileSystemEntry& entry)
{
    AssetCatalogData* data = DataOf(entry);
    return data != nullptr ? data->position : 0;
}

bool AssetCatalogFileSystemHandler::Truncate(FileSystemEntry& /*entry*/, uint64_t /*length*/)
{
    return false;
}

// An open entry answers from its record without asking the catalog. Otherwise the lookup goes by
// name, and a missing asset gives 0 just as an empty one does; Exists tells them apart.
uint64_t AssetCatalogFileSystemHandler::Size(FileSystemEntry& entry)
{
    if (AssetCatalogData* data = DataOf(entry))
        return data->length;
    const int64_t length = DataAsset::LengthOf(m_CatalogFolder, AssetNameOf(entry.path));
    return length > 0 ? static_cast<uint64_t>(length) : 0;
}

// Compares only the prefix, case-sensitively, and does not check that the asset exists.
bool AssetCatalogFileSystemHandler::IsOwner(const char* path)
{
    return path != nullptr && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

// Any '/' the join puts after the prefix is harmless, because AssetNameOf skips it.
EngineString AssetCatalogFileSystemHandler::ToAbsolute(const char* path)
{
    return AppendPathName(m_Prefix, EngineString(path != nullptr ? path : ""));
}

bool AssetCatalogFileSystemHandler::IsAbsolute(const char* path)
{
    return IsOwner(path);
}

// Loads nothing and leaves entry.data alone; Size and Exists need only the path, while reading
// needs Open.
void AssetCatalogFileSystemHandler::Attach(FileSystemEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

// Attach allocates nothing, so there is nothing to undo; the record of an open asset is released
// by Close.
void AssetCatalogFileSystemHandler::Detach(FileSystemEntry& /*entry*/) {}

const char* AssetCatalogFileSystemHandler::GetName()
{
    return "AssetCatalog";
}

// Always returns false, so callers can set the status and fail in one statement.
bool AssetCatalogFileSystemHandler::NotSupported(FileSystemEntry& entry)
{
    entry.status = kFileStatusNotSupported;
    return false;
}

bool AssetCatalogFileSystemHandler::GetParent(const char* /*path*/, EngineString& /*parent*/)
{
    return false;
}

// Callers get null for any path and must be ready for it.
const char* AssetCatalogFileSystemHandler::LastPathComponent(const char* /*path*/)
{
    return nullptr;
}

bool AssetCatalogFileSystemHandler::IsDirectory(FileSystemEntry& /*entry*/)
{
    return false;
}

bool AssetCatalogFileSystemHandler::ReservedEntryQuery(FileSystemEntry& entry)
{
    return NotSupported(entry);
}

bool AssetCatalogFileSystemHandler::IsSymLink(FileSystemEntry& entry)
{
    return NotSupported(entry);
}

DateTime AssetCatalogFileSystemHandler::GetModificationTime(FileSystemEntry& entry)
{
    // The default DateTime returned next carries no information; the status is what marks it as
    // unavailable.
    NotSupported(entry);
    return DateTime();
}

bool AssetCatalogFileSystemHandler::IsLocked(FileSystemEntry& entry)
{
    return NotSupported(entry);
}

bool AssetCatalogFileSystemHandler::ReservedEntryQueryWithArgument(FileSystemEntry& /*entry*/, uint64_t /*argument*/)
{
    return false;
}

bool AssetCatalogFileSystemHandler::SetFlags(FileSystemEntry& /*entry*/, uint32_t /*mask*/, uint32_t /*flags*/)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateAsFile(FileSystemEntry& /*entry*/)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateAsDir(FileSystemEntry& /*entry*/)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Delete(FileSystemEntry& /*entry*/, bool /*recursive*/)
{
    return false;
}

bool AssetCatalogFileSystemHandler::DeleteRecursive(FileSystemEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool AssetCatalogFileSystemHandler::ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& /*target*/)
{
    return NotSupported(entry);
}

// Grants every request without recording it, so IsLocked has no state to report.
bool AssetCatalogFileSystemHandler::Lock(FileSystemEntry& /*entry*/, uint32_t /*mode*/)
{
    return true;
}

// The status is set on the source entry; the destination is left untouched, as in Move.
bool AssetCatalogFileSystemHandler::Copy(FileSystemEntry& source, FileSystemEntry& /*destination*/)
{
    return NotSupported(source);
}

bool AssetCatalogFileSystemHandler::Move(FileSystemEntry& source, FileSystemEntry& /*destination*/)
{
    return NotSupported(source);
}

std::pair<uint64_t, uint64_t> AssetCatalogFileSystemHandler::ReservedEntryPairQuery(FileSystemEntry& /*entry*/)
{
    return {0, 0};
}

bool AssetCatalogFileSystemHandler::ExistsUnlessFlagged(FileSystemEntry& entry, bool /*flag*/)
{
    return NotSupported(entry);
}

// Assets cannot be listed through this handler, and out stays as it was passed in.
bool AssetCatalogFileSystemHandler::Enumerate(FileSystemEntry& /*entry*/, dynamic_array<FileEntryInfo>& /*out*/,
                                              bool /*recursive*/, int* /*userWord*/, uint32_t /*flags*/)
{
    return false;
}

bool AssetCatalogFileSystemHandler::ReservedEntryCheck(FileSystemEntry& entry)
{
    return NotSupported(entry);
}

// Goes by the path alone, so the entry need not be open. A length of 0 counts as existing; only a
// negative one means there is no such asset.
bool AssetCatalogFileSystemHandler::Exists(FileSystemEntry& entry)
{
    return DataAsset::LengthOf(m_CatalogFolder, AssetNameOf(entry.path)) >= 0;
}
