/*
 * Parses an archive's block table and node directory from an accessor. Each table starts with a
 * 32-bit count, which is checked against the bytes left before the array is sized and its entries
 * are filled in stored order. The accessor must therefore already stand at the start of the table.
 * Result 0 is success, 1 a failed or short read, and -1 a failed resize or an impossible node
 * range; after a non-zero result the output may be partly filled.
 */
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"

#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Files/Archive/ArchiveFieldIO.h"
#include "Runtime/Files/FileAccessor.h"

namespace
{
// The fewest bytes one stored entry can take: a block; a node of the current
// form and of the older directory (each with an empty path).
constexpr uint64_t kStoredBlockBytes = 10;
// Two 64-bit fields, the 32-bit flags and the NUL of an empty path: 8 + 8 + 4 + 1.
constexpr uint64_t kStoredNodeBytes = 21;
// The NUL of an empty path and two 32-bit fields: 1 + 4 + 4.
constexpr uint64_t kStoredLegacyNodeBytes = 9;

// A stored count is believed only as far as the bytes that remain can hold
// that many entries; a larger one is a short (damaged) archive.
int ReserveForCount(FileAccessor& file, uint32_t count, uint64_t entryBytes)
{
    // The product is taken in 64 bits, so no 32-bit count can wrap it. With 100 bytes left, 4
    // nodes of 21 bytes (84) pass and 5 (105) do not.
    if (static_cast<uint64_t>(count) * entryBytes > ArchiveBytesRemaining(file))
        return 1;
    return 0;
}

// A stored value with its top bit set turns negative in the cast to int64_t and is refused here,
// as is a pair whose sum overflows. The range is not compared with the size of the archive's data.
bool IsValidRange(int64_t offset, int64_t size)
{
    int64_t end = 0;
    return offset >= 0 && size >= 0 && !__builtin_add_overflow(offset, size, &end);
}

// The older directory stores no flags, so they are derived from the name: "level0" and "x.assets"
// count as serialized files, "x.png" does not.
uint32_t LegacyNodeFlags(const EngineString& path)
{
    const EngineString extension = GetPathNameExtension(path);
    if (extension.empty() || extension == "assets" || extension == "sharedAssets")
        return kNodeSerializedFile;
    return 0;
}
}

int ReadArchiveBlocksInfo(FileAccessor& file, ArchiveBlocksInfo& blocksInfo)
{
    uint64_t count = 0;
    if (!file.Read(sizeof(blocksInfo.reserved), blocksInfo.reserved, &count) || count != sizeof(blocksInfo.reserved))
        return 1;
    uint32_t blockCount = 0;
    ARCHIVE_READ(ReadArchiveU32(file, blockCount));
    // This must come before the resize, or a damaged count could ask for billions of entries.
    ARCHIVE_READ(ReserveForCount(file, blockCount, kStoredBlockBytes));
    blocksInfo.blocks.clear();
    if (!blocksInfo.blocks.resize_initialized(blockCount))
        return -1;
    for (StorageBlock& block : blocksInfo.blocks)
    {
        ARCHIVE_READ(ReadArchiveU32(file, block.uncompressedSize));
        ARCHIVE_READ(ReadArchiveU32(file, block.compressedSize));
        ARCHIVE_READ(ReadArchiveU16(file, block.flags));
    }
    return 0;
}

int ReadArchiveDirectory(FileAccessor& file, const ArchiveStorageHeader& header, ArchiveDirectory& directory)
{
    if (header.IsLegacyRaw() || header.IsLegacyWeb())
        return ReadLegacyArchiveDirectory(file, directory);
    uint32_t nodeCount = 0;
    ARCHIVE_READ(ReadArchiveU32(file, nodeCount));
    ARCHIVE_READ(ReserveForCount(file, nodeCount, kStoredNodeBytes));
    directory.clear();
    if (!directory.resize_initialized(nodeCount))
        return -1;
    for (StorageNode& node : directory)
    {
        uint64_t offset = 0;
        uint64_t size = 0;
        ARCHIVE_READ(ReadArchiveU64(file, offset));
        ARCHIVE_READ(ReadArchiveU64(file, size));
        ARCHIVE_READ(ReadArchiveU32(file, node.flags));
        ARCHIVE_READ(ReadArchiveString(file, node.path));
        node.offset = static_cast<int64_t>(offset);
        node.size = static_cast<int64_t>(size);
        // The range can be judged only once both fields are read; it gives -1, so a caller can
        // tell it from a short read.
        if (!IsValidRange(node.offset, node.size))
            return -1;
    }
    return 0;
}

// Here the path comes before offset and size, the reverse of the current form. Both numbers are
// 32-bit, so their sum cannot overflow int64_t and no range check is needed.
int ReadLegacyArchiveDirectory(FileAccessor& file, ArchiveDirectory& directory)
{
    uint32_t nodeCount = 0;
    ARCHIVE_READ(ReadArchiveU32(file, nodeCount));
    ARCHIVE_READ(ReserveForCount(file, nodeCount, kStoredLegacyNodeBytes));
    directory.clear();
    if (!directory.resize_initialized(nodeCount))
        return -1;
    for (StorageNode& node : directory)
    {
        uint32_t offset = 0;
        uint32_t size = 0;
        ARCHIVE_READ(ReadArchiveString(file, node.path));
        ARCHIVE_READ(ReadArchiveU32(file, offset));
        ARCHIVE_READ(ReadArchiveU32(file, size));
        node.offset = offset;
        node.size = size;
        node.flags = LegacyNodeFlags(node.path);
    }
    return 0;
}
