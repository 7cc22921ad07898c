/*
 * Reads and writes the headers, block tables and directories of archives told apart by a leading
 * signature string, and computes where their parts lie. ReadSignature has to run first, because it
 * settles header.signature and the flag bits the later steps branch on; ReadHeader then serves the
 * current form, ReadLegacyHeader the legacy web form, and ReadArchiveForm the legacy raw and
 * "KovexArchive" forms. The size and offset functions work on a filled header without touching a
 * file, so their constants must match the Write functions byte for byte.
 */
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"

#include "Runtime/Files/Archive/ArchiveFieldIO.h"
#include "Runtime/Files/FileAccessor.h"

const char kArchiveSignatureFS[] = "KovexFS";
const char kArchiveSignatureWeb[] = "KovexWeb";
const char kArchiveSignatureRaw[] = "KovexRaw";
const char kArchiveSignatureArchive[] = "KovexArchive";

namespace
{
// Size of one stored (offset, code, streamed) triple and one uncompressed
// offset of the "KovexArchive" block tables.
constexpr uint64_t kArchiveFormBlockBytes = 8 + 16;

bool IsKnownSignature(const EngineString& signature)
{
    return signature == kArchiveSignatureFS || signature == kArchiveSignatureWeb || signature == kArchiveSignatureRaw ||
           signature == kArchiveSignatureArchive;
}

// The version and strings sit at a stored header offset, the directory at a second offset counted
// from that one, and the block count and tables directly after the directory. The tables hold
// running offsets rather than sizes, so each block's size is the difference between two
// neighbouring entries.
int ReadArchiveFormBody(FileAccessor& file, ArchiveStorageHeader& header, ArchiveBlocksInfo& blocksInfo,
                        ArchiveDirectory& directory)
{
    uint64_t headerOffset = 0;
    ARCHIVE_READ(ReadArchiveU64(file, headerOffset));
    // The bound keeps the cast to a signed position from turning negative.
    if (headerOffset > static_cast<uint64_t>(INT64_MAX) || !file.Seek(static_cast<int64_t>(headerOffset), 1))
        return 1;
    ARCHIVE_READ(ReadArchiveU32(file, header.formatVersion));
    if (header.formatVersion != 5)
        return -1;
    ARCHIVE_READ(ReadArchiveString(file, header.playerVersion));
    ARCHIVE_READ(ReadArchiveString(file, header.engineVersion));
    ARCHIVE_READ(SkipArchiveBytes(file, 16 + 8));
    uint32_t directoryOffset = 0;
    ARCHIVE_READ(ReadArchiveU32(file, directoryOffset));
    if (!file.Seek(static_cast<int64_t>(headerOffset + directoryOffset), 1))
        return 1;
    uint32_t dataOffset = 0;
    ARCHIVE_READ(ReadArchiveU32(file, dataOffset));
    // This form has no separate blocks-info block, so both size fields carry the data offset,
    // which GetDataOffset later returns from here.
    header.blocksInfoCompressedSize = dataOffset;
    header.blocksInfoUncompressedSize = dataOffset;
    ARCHIVE_READ(ReadArchiveDirectory(file, header, directory));

    uint32_t blockCount = 0;
    ARCHIVE_READ(ReadArchiveU32(file, blockCount));
    blocksInfo.blocks.clear();
    if (blockCount == 0)
        return 0;
    // N + 1 entries of each table; checked against the file before anything
    // is sized by the stored count.
    if ((static_cast<uint64_t>(blockCount) + 1) * kArchiveFormBlockBytes > ArchiveBytesRemaining(file))
        return 1;
    dynamic_array<uint64_t> uncompressed(MemLabel::TempAlloc);
    // The extra entry closes the last block: 2 blocks need 3 entries, 72 bytes over both tables.
    // Adding in 64 bits keeps a count of 0xFFFFFFFF from wrapping to 0.
    if (!uncompressed.resize_uninitialized(blockCount + 1ull) || !blocksInfo.blocks.resize_initialized(blockCount))
        return -1;
    for (uint64_t& offset : uncompressed)
        ARCHIVE_READ(ReadArchiveU64(file, offset));
    uint64_t previousCompressed = 0;
    // Entry i ends block i - 1 and starts block i: compressed offsets 0, 100, 250 give blocks of
    // 100 and 150 bytes. The final entry has only an end to give, so its code and streamed values
    // are read and dropped.
    for (uint64_t i = 0; i <= blockCount; ++i)
    {
        uint64_t compressedOffset = 0;
        uint32_t code = 0;
        uint32_t streamed = 0;
        ARCHIVE_READ(ReadArchiveU64(file, compressedOffset));
        ARCHIVE_READ(ReadArchiveU32(file, code));
        ARCHIVE_READ(ReadArchiveU32(file, streamed));
        if (i > 0)
        {
            // Offsets that go backwards or sizes beyond 32 bits describe no
            // block this reader can hold.
            const uint64_t compressedSize = compressedOffset - previousCompressed;
            const uint64_t uncompressedSize = uncompressed[i] - uncompressed[i - 1];
            // The order tests are needed beside the size limits, because a backward step can wrap
            // to a small number: 2^64 - 1 followed by 0 would pass as a size of 1.
            if (compressedOffset < previousCompressed || uncompressed[i] < uncompressed[i - 1] ||
                compressedSize > UINT32_MAX || uncompressedSize > UINT32_MAX)
                return -1;
            StorageBlock& block = blocksInfo.blocks[i - 1];
            block.compressedSize = static_cast<uint32_t>(compressedSize);
            block.uncompressedSize = static_cast<uint32_t>(uncompressedSize);
        }
        if (i < blockCount)
        {
            StorageBlock& block = blocksInfo.blocks[i];
            // Just the compression bits of the code and the lowest bit of the streamed value are
            // kept; other bits are ignored rather than refused.
            block.flags = static_cast<uint16_t>((code & kBlockCompressionMask) | ((streamed & 1) ? kBlockStreamed : 0));
        }
        previousCompressed = compressedOffset;
    }
    return 0;
}
}

// Moves the file position, so a caller that goes on to read the archive has to seek back first. A
// failed read answers false just as an unknown signature does.
bool ArchiveStorageHeader::IdentifySignature(FileAccessor& file)
{
    EngineString signature;
    return ReadArchiveString(file, signature) == 0 && IsKnownSignature(signature);
}

// On success the file stands right after the signature string, which is where ReadHeader,
// ReadLegacyHeader and ReadArchiveForm expect it.
int ArchiveStorageHeader::ReadSignature(FileAccessor& file, ArchiveStorageHeader& header)
{
    ARCHIVE_READ(ReadArchiveString(file, header.signature));
    if (header.signature == kArchiveSignatureFS)
        return 0;
    if (header.signature == kArchiveSignatureArchive || header.signature == kArchiveSignatureRaw)
    {
        header.flags = (header.flags & ~0x7Fu) | kArchiveHasDirectory;
        return 0;
    }
    if (header.signature == kArchiveSignatureWeb)
    {
        // The web signature covers two layouts that differ by the version after it. Version 6 is
        // treated as the current form from here on; any other version keeps the web signature and
        // goes through ReadLegacyHeader.
        const uint64_t position = file.Position();
        uint32_t version = 0;
        ARCHIVE_READ(ReadArchiveU32(file, version));
        if (version == 6)
        {
            header.signature = kArchiveSignatureFS;
            // With the signature replaced, this bit is the only record of what the file really
            // begins with; ReadHeader, GetHeaderSize and WriteHeader rely on it.
            header.flags |= kArchiveWebSignature;
        }
        // The version was only peeked at, and the header reader that follows reads it again.
        if (!file.Seek(static_cast<int64_t>(position), 1))
            return 1;
        header.flags &= ~0x7Fu;
        return 0;
    }
    return -1;
}

// Needs the signature and flags left by ReadSignature, and refuses the forms that have other
// layouts.
int ArchiveStorageHeader::ReadHeader(FileAccessor& file, ArchiveStorageHeader& header)
{
    if (!header.IsCurrentForm())
        return -1;
    const uint32_t webSignature = header.flags & kArchiveWebSignature;
    ARCHIVE_READ(ReadArchiveU32(file, header.formatVersion));
    ARCHIVE_READ(ReadArchiveString(file, header.playerVersion));
    ARCHIVE_READ(ReadArchiveString(file, header.engineVersion));
    ARCHIVE_READ(ReadArchiveU64(file, header.totalSize));
    ARCHIVE_READ(ReadArchiveU32(file, header.blocksInfoCompressedSize));
    ARCHIVE_READ(ReadArchiveU32(file, header.blocksInfoUncompressedSize));
    uint32_t storedFlags = 0;
    ARCHIVE_READ(ReadArchiveU32(file, storedFlags));
    if (header.formatVersion > 6 || header.blocksInfoCompressedSize > header.blocksInfoUncompressedSize ||
        storedFlags > kArchiveFlagsMax)
        return -1;
    // The web bit decides the header size, so it must agree with the
    // signature: a plain signature has no padding byte to account for.
    if ((storedFlags & kArchiveWebSignature) != 0 && webSignature == 0)
        return -1;
    // The web bit is kept even if the stored flags lack it, since the extra byte skipped below
    // depends on the signature alone.
    header.flags = storedFlags | webSignature;
    if (webSignature != 0)
        ARCHIVE_READ(SkipArchiveBytes(file, 1));
    return 0;
}

// Reduces the older layout to the fields of the current one: a single streamed block, and the
// header size stored as the data offset.
int ArchiveStorageHeader::ReadLegacyHeader(FileAccessor& file, ArchiveStorageHeader& header,
                                           ArchiveBlocksInfo& blocksInfo)
{
    ARCHIVE_READ(ReadArchiveU32(file, header.formatVersion));
    ARCHIVE_READ(ReadArchiveString(file, header.playerVersion));
    ARCHIVE_READ(ReadArchiveString(file, header.engineVersion));
    if (header.formatVersion >= 4)
        ARCHIVE_READ(SkipArchiveBytes(file, 16 + 4));
    ARCHIVE_READ(SkipArchiveBytes(file, 4));
    uint32_t headerSize = 0;
    uint32_t count = 0;
    uint32_t pairCount = 0;
    ARCHIVE_READ(ReadArchiveU32(file, headerSize));
    ARCHIVE_READ(ReadArchiveU32(file, count));
    ARCHIVE_READ(ReadArchiveU32(file, pairCount));
    if (count > pairCount)
        return 1;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    // Each pass overwrites the one before, so the last pair describes the block. Without pairs
    // both sizes stay 0.
    for (uint32_t i = 0; i < pairCount; ++i)
    {
        ARCHIVE_READ(ReadArchiveU32(file, compressedSize));
        ARCHIVE_READ(ReadArchiveU32(file, uncompressedSize));
    }
    uint32_t fileSize = 0;
    if (header.formatVersion >= 2)
        ARCHIVE_READ(ReadArchiveU32(file, fileSize));
    if (header.formatVersion >= 3)
        ARCHIVE_READ(SkipArchiveBytes(file, 4));

    // Stays 0 before version 2, which stores no file size, so 0 has to be read as unknown.
    header.totalSize = fileSize;
    header.blocksInfoCompressedSize = headerSize;
    header.blocksInfoUncompressedSize = headerSize;
    header.flags = 0;
    StorageBlock block;
    block.compressedSize = compressedSize;
    block.uncompressedSize = uncompressedSize;
    // The compression is not stored in this layout; it follows from the signature, LZMA for web
    // and none for raw.
    block.flags = static_cast<uint16_t>(kBlockStreamed | (header.IsLegacyWeb() ? kCompressionLzma : kCompressionNone));
    blocksInfo.blocks.clear();
    blocksInfo.blocks.push_back(block);
    return 0;
}

// Reads the forms whose directory can be read straight from the file. A legacy web archive is
// refused with -1, because its directory lies inside the compressed data.
int ArchiveStorageHeader::ReadArchiveForm(FileAccessor& file, ArchiveStorageHeader& header,
                                          ArchiveBlocksInfo& blocksInfo, ArchiveDirectory& directory)
{
    if (header.IsLegacyRaw())
    {
        ARCHIVE_READ(ReadLegacyHeader(file, header, blocksInfo));
        if (!file.Seek(static_cast<int64_t>(GetDataOffset(header)), 1))
            return 1;
        return ReadLegacyArchiveDirectory(file, directory);
    }
    if (header.IsArchiveForm())
    {
        ARCHIVE_READ(ReadArchiveFormBody(file, header, blocksInfo, directory));
        header.flags = kArchiveHasDirectory;
        return 0;
    }
    return -1;
}

bool ArchiveStorageHeader::WriteHeader(FileAccessor& file, const ArchiveStorageHeader& header)
{
    const bool web = (header.flags & kArchiveWebSignature) != 0;
    // In memory a version 6 web archive carries the plain signature, so the web one is put back
    // here; ReadSignature would otherwise not expect the padding byte.
    const EngineString signature(web ? kArchiveSignatureWeb : header.signature.c_str());
    bool written = WriteArchiveString(file, signature) && WriteArchiveU32(file, header.formatVersion) &&
                   WriteArchiveString(file, header.playerVersion) && WriteArchiveString(file, header.engineVersion) &&
                   WriteArchiveU64(file, header.totalSize) && WriteArchiveU32(file, header.blocksInfoCompressedSize) &&
                   WriteArchiveU32(file, header.blocksInfoUncompressedSize) && WriteArchiveU32(file, header.flags);
    if (written && web)
    {
        const uint8_t padding = 0;
        written = WriteArchiveBytes(file, &padding, 1);
    }
    return written;
}

// Writes the uncompressed size before the compressed one, the reverse of the pairs in
// ReadLegacyHeader. GetBlocksInfoSize has to change along with this layout.
bool ArchiveStorageHeader::WriteBlocksInfo(FileAccessor& file, const ArchiveBlocksInfo& blocksInfo)
{
    if (!WriteArchiveBytes(file, blocksInfo.reserved, sizeof(blocksInfo.reserved)) ||
        !WriteArchiveU32(file, static_cast<uint32_t>(blocksInfo.blocks.size())))
        return false;
    for (const StorageBlock& block : blocksInfo.blocks)
    {
        if (!WriteArchiveU32(file, block.uncompressedSize) || !WriteArchiveU32(file, block.compressedSize) ||
            !WriteArchiveU16(file, block.flags))
            return false;
    }
    return true;
}

bool ArchiveStorageHeader::WriteDirectory(FileAccessor& file, const ArchiveDirectory& directory)
{
    if (!WriteArchiveU32(file, static_cast<uint32_t>(directory.size())))
        return false;
    for (const StorageNode& node : directory)
    {
        if (!WriteArchiveU64(file, static_cast<uint64_t>(node.offset)) ||
            !WriteArchiveU64(file, static_cast<uint64_t>(node.size)) || !WriteArchiveU32(file, node.flags) ||
            !WriteArchiveString(file, node.path))
            return false;
    }
    return true;
}

// Counts the bytes WriteHeader produces. The fixed part is 4 + 8 + 3 * 4 = 24 bytes, and each of
// the three strings takes one byte beyond its characters, which makes 27.
uint64_t ArchiveStorageHeader::GetHeaderSize(const ArchiveStorageHeader& header)
{
    // The 8 characters of the web signature and the padding byte are already in the 36 (27 + 8 +
    // 1); header.signature.size() would count the 7 of the plain one. Version strings of 5 and 10
    // characters give 51 here and 49 for a plain header.
    if ((header.flags & kArchiveWebSignature) != 0)
        return 36 + header.playerVersion.size() + header.engineVersion.size();
    return 27 + header.signature.size() + header.playerVersion.size() + header.engineVersion.size();
}

uint64_t ArchiveStorageHeader::GetBlocksInfoSize(const ArchiveBlocksInfo& blocksInfo)
{
    // 16 reserved bytes and the 4-byte count, then 4 + 4 + 2 per block: 3 blocks take 50 bytes.
    return 20 + 10 * static_cast<uint64_t>(blocksInfo.blocks.size());
}

uint64_t ArchiveStorageHeader::GetDirectorySize(const ArchiveDirectory& directory)
{
    // The count takes 4 bytes, and each node 8 + 8 + 4 plus its path and one more byte; a single
    // node with a 4-character path gives 29.
    uint64_t size = 4;
    for (const StorageNode& node : directory)
        size += node.path.size() + 21;
    return size;
}

// Answers -1 when the block sits at the end but the total size cannot place it. With a total of
// 1000 and a compressed size of 80 it starts at 920.
int64_t ArchiveStorageHeader::GetBlocksInfoOffset(const ArchiveStorageHeader& header)
{
    if ((header.flags & kArchiveBlocksInfoAtEnd) != 0)
    {
        if (header.totalSize == 0 || header.totalSize < header.blocksInfoCompressedSize ||
            header.totalSize > static_cast<uint64_t>(INT64_MAX))
            return -1;
        return static_cast<int64_t>(header.totalSize - header.blocksInfoCompressedSize);
    }
    return static_cast<int64_t>(GetHeaderSize(header));
}

uint64_t ArchiveStorageHeader::GetDataOffset(const ArchiveStorageHeader& header)
{
    // The older forms keep their data offset in the blocks-info size fields.
    if (!header.IsCurrentForm())
        return header.blocksInfoCompressedSize;
    uint64_t offset = GetHeaderSize(header);
    // A block at the end of the file leaves the data directly behind the header; otherwise the
    // data starts after the block.
    if ((header.flags & kArchiveBlocksInfoAtEnd) == 0)
        offset += header.blocksInfoCompressedSize;
    return offset;
}

// Counts from the start of the file. A block at the end makes this the whole archive, and 0 means
// the header does not tell.
uint64_t ArchiveStorageHeader::GetBytesNeededForInfo(const ArchiveStorageHeader& header)
{
    if (!header.IsCurrentForm())
        return header.blocksInfoCompressedSize;
    if ((header.flags & kArchiveBlocksInfoAtEnd) != 0 && header.totalSize == 0)
        return 0;
    const int64_t offset = GetBlocksInfoOffset(header);
    return offset < 0 ? 0 : static_cast<uint64_t>(offset) + header.blocksInfoCompressedSize;
}
