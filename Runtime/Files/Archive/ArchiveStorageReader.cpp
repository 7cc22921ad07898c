/*
 * Opens an archive, checks what its header claims against the file, and supplies raw reads and
 * directory parsing to the rest of the reader. Open stores the entry and runs OpenEntry, which
 * reads the header and tables, lets CheckAgainstFile build the offset tables and bound the blocks,
 * and takes the lock last. Later reads depend on the header, blocksInfo and offset tables filled
 * on that path. A legacy web archive keeps its directory inside the decoded stream, so
 * directoryRead stays false after opening until AccumulateDirectory has gathered enough bytes to
 * parse it.
 */
#include "Runtime/Files/Archive/ArchiveStorageReader.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/Archive/ArchiveBlockCacheEntry.h"
#include "Runtime/Files/Archive/ArchiveBlockDecode.h"
#include "Runtime/Files/Archive/ArchiveSizeLimits.h"
#include "Runtime/Files/Archive/Compressor.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/Memory/IFileAdapter.h"
#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/Memory/MemoryFileEntry.h"

#include <cstring>

namespace
{
// The legacy web body begins with 5 property bytes and an 8-byte size that
// the raw decoder must not see.
constexpr uint64_t kLzmaPropertyBytes = 5;
constexpr uint64_t kLzmaSizeFieldBytes = 8;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void ReportArchiveError(const char* format, const char* path)
{
    ErrorString(FormatString(format, path));
}
#pragma GCC diagnostic pop

void ReportUnsupportedCompression(uint32_t code, const char* path)
{
    ErrorString(FormatString("Archive file uses an unsupported compression (code %u): %s", code, path));
}
}

ArchiveStorageReader::ArchiveStorageReader() = default;

// Order matters: streams are ended through their decompressors before those are deleted, and the
// lock is given back through m_LockFile before that file is closed.
ArchiveStorageReader::~ArchiveStorageReader()
{
    if (m_DirectoryBuffer != nullptr)
        KOVEX_DELETE(m_DirectoryBuffer, MemLabel::File);
    for (BlockCacheEntry* entry : m_Cache)
    {
        // An entry may still hold a half-decoded stream, which has to be ended by a decompressor
        // of the code it was started with.
        if (entry->stream != nullptr)
        {
            if (IDecompressor* decompressor = GetDecompressor(entry->streamCode))
                decompressor->EndStream(entry->stream);
        }
        KOVEX_DELETE(entry, MemLabel::File);
    }
    for (IDecompressor*& decompressor : m_Decompressors)
    {
        if (decompressor != nullptr)
            KOVEX_DELETE(decompressor, MemLabel::File);
    }
    if (m_Locked && m_LockFile.entry.handler != nullptr)
        m_LockFile.entry.handler->Lock(m_LockFile.entry, kFileLockUnlock);
    m_LockFile.Close();
    m_File.Close();
}

int ArchiveStorageReader::Open(const char* path)
{
    // A null path becomes an empty one, so the failure is reported by OpenEntry like any other.
    m_Entry.Set(path != nullptr ? path : "");
    return OpenEntry();
}

int ArchiveStorageReader::Open(const FileSystemEntry& entry)
{
    m_Entry = entry;
    return OpenEntry();
}

int ArchiveStorageReader::OpenEntry()
{
    if (!m_File.Open(m_Entry, kFileOpenRead, 0))
    {
        m_File.Close();
        ReportArchiveError("Unable to open archive file: %s", m_Entry.path);
        return -1;
    }
    int result = ReadHeaderAndInfo();
    // Tested first because ReadCurrentFormInfo also returns -1 in this case, and the general
    // header message would hide the real cause.
    if (m_UnsupportedCompression != kNoUnsupportedCompression)
        ReportUnsupportedCompression(m_UnsupportedCompression, m_Entry.path);
    else if (result == -1)
        ReportArchiveError("Unable to read header from archive file: %s", m_Entry.path);
    else if (result == 1)
        ReportArchiveError("Archive file is truncated or its sizes are damaged: %s", m_Entry.path);
    else
        result = CheckAgainstFile();
    if (result != 0)
    {
        m_File.Close();
        return result;
    }
    // Taken only once the archive has been accepted. A lock that cannot be had does not make the
    // open fail.
    LockArchiveFile();
    return 0;
}

void ArchiveStorageReader::LockArchiveFile()
{
    // An open file object handed over through an adapter entry has no path
    // to lock, and its adapter serves only the one open of m_File.
    if (m_Entry.handler == nullptr)
        return;
    // The result is not needed: the lock only keeps other holders out.
    if (m_LockFile.Open(m_Entry, kFileOpenRead, 0) && m_LockFile.entry.handler != nullptr)
        m_Locked = m_LockFile.entry.handler->Lock(m_LockFile.entry, kFileLockExclusive);
    // Without the lock the second open serves no purpose, and the destructor unlocks only when
    // m_Locked is set.
    if (!m_Locked)
        m_LockFile.Close();
}

int ArchiveStorageReader::ReadBlocksInfo(FileAccessor& file, ArchiveBlocksInfo& info)
{
    return ReadArchiveBlocksInfo(file, info);
}

int ArchiveStorageReader::ReadDirectory(FileAccessor& file, const ArchiveStorageHeader& archiveHeader,
                                        ArchiveDirectory& nodes)
{
    // That form's directory sits inside its own header and is read with it.
    if (archiveHeader.IsArchiveForm())
        return -1;
    return ReadArchiveDirectory(file, archiveHeader, nodes);
}

// Picks the reader for the form the signature names, then fixes m_DataOffset. A signature that
// cannot be read answers -1 even if the file was merely too short.
int ArchiveStorageReader::ReadHeaderAndInfo()
{
    if (!m_File.Seek(0, kFileSeekBegin) || ArchiveStorageHeader::ReadSignature(m_File, header) != 0)
        return -1;
    int result = 0;
    if (header.IsArchiveForm() || header.IsLegacyRaw())
    {
        result = ArchiveStorageHeader::ReadArchiveForm(m_File, header, blocksInfo, directory);
        directoryRead = result == 0;
    }
    else if (header.IsLegacyWeb())
    {
        result = ArchiveStorageHeader::ReadLegacyHeader(m_File, header, blocksInfo);
        // The nodes are still compressed at this point; AccumulateDirectory fills them in from
        // decoded bytes.
        directoryRead = false;
    }
    else
    {
        result = ReadCurrentFormInfo();
    }
    if (result != 0)
        return result;

    m_DataOffset = ArchiveStorageHeader::GetDataOffset(header);
    if (m_DataOffset > static_cast<uint64_t>(INT64_MAX) || !m_File.Seek(static_cast<int64_t>(m_DataOffset), 1))
        return 1;
    if (header.IsLegacyWeb() && !blocksInfo.blocks.empty() &&
        blocksInfo.blocks[0].compressedSize >= kLzmaPropertyBytes + 4)
    {
        // From here on the block counts only the bytes the decoder gets: 1000 stored bytes become
        // 992, and RawRead steps over the 8 in between. CheckAgainstFile adds them back when it
        // measures the file.
        m_SkipLzmaSizeField = true;
        blocksInfo.blocks[0].compressedSize -= kLzmaSizeFieldBytes;
    }
    return 0;
}

// Reads blocks info and directory either straight from the file or from a decoded copy in memory.
// In both cases the directory follows the blocks info, so ReadDirectory continues where
// ReadBlocksInfo stopped.
int ArchiveStorageReader::ReadCurrentFormInfo()
{
    int result = ArchiveStorageHeader::ReadHeader(m_File, header);
    if (result != 0)
        return result;
    const int64_t infoOffset = ArchiveStorageHeader::GetBlocksInfoOffset(header);
    const uint64_t fileSize = m_File.Size();
    // A total size beyond the file says the file was cut short, unless the
    // rest is still arriving.
    if (header.totalSize > fileSize && !acceptsArrivingData)
        return 1;
    // The blocks-info block must lie inside the file before its stored size
    // is allowed to size a buffer.
    if (infoOffset < 0 || static_cast<uint64_t>(infoOffset) > fileSize ||
        header.blocksInfoCompressedSize > fileSize - static_cast<uint64_t>(infoOffset) ||
        !m_File.Seek(infoOffset, kFileSeekBegin))
        return 1;

    const uint32_t code = header.flags & kArchiveCompressionMask;
    const bool hasDirectory = (header.flags & kArchiveHasDirectory) != 0;
    if (code == kCompressionNone)
    {
        // Stored as it is, the block has one size.
        if (header.blocksInfoCompressedSize != header.blocksInfoUncompressedSize)
            return -1;
        result = ReadBlocksInfo(m_File, blocksInfo);
        if (result == 0 && hasDirectory)
            result = ReadDirectory(m_File, header, directory);
        directoryRead = result == 0;
        return result;
    }

    // A temporary decompressor used for this block alone, separate from those in m_Decompressors,
    // so each return below has to delete it.
    IDecompressor* decompressor =
        IsSupportedCompression(code) ? CreateDecompressor(static_cast<int>(code), MemLabel::TempAlloc) : nullptr;
    if (decompressor == nullptr)
    {
        // Kept for OpenEntry, which turns it into the message that names the code.
        m_UnsupportedCompression = code;
        return -1;
    }
    // Refuses a claimed size the compressed bytes could not produce, before any buffer is sized by
    // it.
    if (header.blocksInfoUncompressedSize > MaxDecodedSize(code, header.blocksInfoCompressedSize))
    {
        KOVEX_DELETE(decompressor, MemLabel::TempAlloc);
        return 1;
    }
    dynamic_array<uint8_t> compressed(MemLabel::TempAlloc);
    dynamic_array<uint8_t> decoded(MemLabel::TempAlloc);
    uint64_t count = 0;
    // Stays 1 if an allocation, the read, the decoding or the opening of the memory file fails;
    // only the parse replaces it.
    result = 1;
    if (compressed.resize_uninitialized(header.blocksInfoCompressedSize) &&
        m_File.Read(compressed.size(), compressed.data(), &count) && count == compressed.size() &&
        DecodeToClaimedSize(*decompressor, compressed.data(), compressed.size(), header.blocksInfoUncompressedSize,
                            decoded))
    {
        FileAccessor info;
        // The memory file borrows the decoded bytes; they outlive it.
        if (info.Open(CreateMemoryFileEntry(MemLabel::TempAlloc, kFileOpenRead, decoded.data(), decoded.size(), false),
                      kFileOpenRead, 0))
        {
            result = ReadBlocksInfo(info, blocksInfo);
            if (result == 0 && hasDirectory)
                result = ReadDirectory(info, header, directory);
            directoryRead = result == 0;
        }
        info.Close();
    }
    KOVEX_DELETE(decompressor, MemLabel::TempAlloc);
    return result;
}

// Builds the running offsets that place blocks in the file and in the stream, and refuses sizes
// that cannot be true. Reports each refusal of an archive's contents itself.
int ArchiveStorageReader::CheckAgainstFile()
{
    const uint32_t blockCount = static_cast<uint32_t>(blocksInfo.blocks.size());
    if (!uncompressedOffsets.resize_uninitialized(blockCount + 1ull) ||
        !compressedOffsets.resize_uninitialized(blockCount + 1ull) ||
        !m_DamagedFrom.resize_initialized(blockCount, kNotDamaged))
        return -1;
    uncompressedOffsets[0] = 0;
    compressedOffsets[0] = 0;
    // Failures are collected instead of returned at once, so that an unsupported compression in a
    // later block still gets its own message.
    bool sane = true;
    for (uint32_t i = 0; i < blockCount; ++i)
    {
        const StorageBlock& block = blocksInfo.blocks[i];
        if (!IsSupportedCompression(block.GetCompression()))
        {
            ReportUnsupportedCompression(block.GetCompression(), m_Entry.path);
            return -1;
        }
        // Entry i is where block i starts and the extra last entry is the total: sizes 100 and 50
        // give 0, 100, 150. The 64-bit sums cannot overflow, with both count and sizes limited to
        // 32 bits.
        uncompressedOffsets[i + 1] = uncompressedOffsets[i] + block.uncompressedSize;
        compressedOffsets[i + 1] = compressedOffsets[i] + block.compressedSize;
        // A compressed block cannot decode to more than its code allows;
        // a larger stored size would only size a buffer nobody can fill.
        if (block.GetCompression() != kCompressionNone && block.compressedSize != block.uncompressedSize &&
            block.uncompressedSize > MaxDecodedSize(block.GetCompression(), block.compressedSize))
            sane = false;
        // A stored block's bytes are its stored bytes: more would be read
        // from the blocks that follow it.
        if (block.GetCompression() == kCompressionNone && block.uncompressedSize > block.compressedSize)
            sane = false;
    }
    uint64_t storedBytes = compressedOffsets[blockCount];
    if (m_SkipLzmaSizeField)
        storedBytes += kLzmaSizeFieldBytes;
    // The blocks must lie in the file; in an archive still arriving, in the
    // size its header states, which is all a converter copies of it (so it
    // never finishes an archive this reader then refuses). The older forms
    // state no size that bounds their blocks.
    uint64_t available = m_File.Size();
    bool blocksChecked = !acceptsArrivingData;
    if (acceptsArrivingData && header.IsCurrentForm() && header.totalSize != 0)
    {
        available = header.totalSize;
        blocksChecked = true;
    }
    // Compared by subtraction so that huge values cannot wrap: with 1000 bytes available and data
    // at 200, the blocks may take up to 800.
    const bool blocksFit = m_DataOffset <= available && storedBytes <= available - m_DataOffset;
    if (!sane || (!blocksFit && blocksChecked))
    {
        ReportArchiveError("Archive file is truncated or its sizes are damaged: %s", m_Entry.path);
        return 1;
    }
    // A directory still inside the stream is checked by TryParseDirectory instead.
    if (directoryRead && !IsDirectoryInsideStream(directory))
    {
        ReportArchiveError("Archive file has a node outside its data: %s", m_Entry.path);
        return -1;
    }
    return 0;
}

// Needs uncompressedOffsets to be filled, since it measures nodes against the stream's total size.
// In a stream of 100 bytes a node at 60 may have 40 bytes but not 41; an empty node at 100 is
// accepted.
bool ArchiveStorageReader::IsDirectoryInsideStream(const ArchiveDirectory& nodes) const
{
    const uint64_t streamSize = GetUncompressedSize();
    for (const StorageNode& node : nodes)
    {
        // Negative values are ruled out before the casts, and the offset is bounded before it is
        // subtracted.
        if (node.offset < 0 || node.size < 0 || static_cast<uint64_t>(node.offset) > streamSize ||
            static_cast<uint64_t>(node.size) > streamSize - static_cast<uint64_t>(node.offset))
            return false;
    }
    return true;
}

// The last running offset is the stream's total; before the tables are built the answer is 0.
uint64_t ArchiveStorageReader::GetUncompressedSize() const
{
    return uncompressedOffsets.empty() ? 0 : uncompressedOffsets.back();
}

bool ArchiveStorageReader::HasStreamedCompressedBlocks() const
{
    for (const StorageBlock& block : blocksInfo.blocks)
    {
        if (block.IsStreamed() && block.GetCompression() != kCompressionNone)
            return true;
    }
    return false;
}

// Position counts from the archive's data as the decoder sees it, without the size field. Reading
// 10 bytes at position 3 takes 2 property bytes at 3 and then 8 bytes from 13 on, 5 having been
// moved past the field. A short read succeeds with a smaller count, while on failure count is left
// unset.
bool ArchiveStorageReader::RawRead(uint64_t position, uint64_t size, void* destination, uint64_t* count)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t total = 0;
    if (m_SkipLzmaSizeField && position < kLzmaPropertyBytes && size > 0)
    {
        const uint64_t head = size < kLzmaPropertyBytes - position ? size : kLzmaPropertyBytes - position;
        uint64_t got = 0;
        {
            // The inner scope frees the mutex before the second read below takes it again.
            Mutex::AutoLock lock(m_FileMutex);
            if (!m_File.ReadAt(m_DataOffset + position, head, out, &got))
                return false;
        }
        out += got;
        size -= got;
        position += got;
        total += got;
        // The properties ended early, so going on would join bytes across a gap.
        if (got < head)
            size = 0;
    }
    if (size > 0)
    {
        if (m_SkipLzmaSizeField)
            position += kLzmaSizeFieldBytes;
        uint64_t got = 0;
        Mutex::AutoLock lock(m_FileMutex);
        if (!m_File.ReadAt(m_DataOffset + position, size, out, &got))
            return false;
        total += got;
        const uint64_t end = m_DataOffset + position + got;
        uint64_t seen = m_RawReadEnd.load(std::memory_order_relaxed);
        // Only ever raises the mark: with 700 recorded, a read ending at 500 changes nothing. A
        // failed exchange reloads seen, so the loop stops once another thread has stored a higher
        // end.
        while (end > seen && !m_RawReadEnd.compare_exchange_weak(seen, end, std::memory_order_acq_rel))
        {
        }
    }
    *count = total;
    return true;
}

// Takes decoded stream bytes and parses the directory once the scan has seen all of it.
// Overlapping pieces are trimmed: with 100 bytes seen, a piece at 80 of 50 bytes adds its last 30,
// and a piece at 110 is ignored.
void ArchiveStorageReader::AccumulateDirectory(uint64_t offset, const uint8_t* bytes, uint64_t size)
{
    // The directory is read from the stream's start in order: only bytes
    // that continue what was seen count, and a gap would read as zeros.
    if (m_DirectoryDamaged || offset > m_DirectoryBytesSeen || offset + size <= m_DirectoryBytesSeen)
        return;
    const uint64_t skip = m_DirectoryBytesSeen - offset;
    const bool complete = m_DirectoryScan.Feed(bytes + skip, size - skip);
    m_DirectoryBytesSeen += size - skip;
    // No buffer means nothing was gathered before, so this piece starts at stream offset 0 and can
    // be parsed whole.
    if (complete && m_DirectoryBuffer == nullptr)
    {
        // All of it in one read from the start: parsed where it is.
        directoryRead = TryParseDirectory(
            CreateMemoryFileEntry(MemLabel::TempAlloc, kFileOpenRead, const_cast<uint8_t*>(bytes), size, false));
        // A failed parse is final: the test at the top turns later pieces away.
        m_DirectoryDamaged = !directoryRead;
        return;
    }
    if (m_DirectoryBuffer == nullptr)
        m_DirectoryBuffer = KOVEX_NEW(MemoryFile, MemLabel::File)(MemLabel::File, nullptr, kFileOpenReadWrite);
    uint64_t written = 0;
    // Appends at the current end, so the buffer holds the stream's bytes from offset 0 without
    // gaps or repeats.
    m_DirectoryBuffer->WriteAt(m_DirectoryBuffer->GetSize(), size - skip, bytes + skip, &written);
    if (!complete)
        return;
    // Parsed once, when its last byte has arrived.
    directoryRead = TryParseDirectory(CreateFileAdapterReader(MemLabel::File, m_DirectoryBuffer, false));
    m_DirectoryDamaged = !directoryRead;
    // TryParseDirectory has closed its accessor by now, so nothing still reads from the buffer.
    KOVEX_DELETE(m_DirectoryBuffer, MemLabel::File);
    m_DirectoryBuffer = nullptr;
}

// Parses into a local array and swaps it in only if the nodes also fit the stream, so a failed
// attempt leaves the directory as it was.
bool ArchiveStorageReader::TryParseDirectory(FileSystemEntry entry)
{
    ++m_DirectoryParses;
    FileAccessor parse;
    bool parsed = false;
    if (parse.Open(entry, kFileOpenRead, 0) && parse.Seek(0, kFileSeekBegin))
    {
        ArchiveDirectory nodes(MemLabel::File);
        parsed = ReadDirectory(parse, header, nodes) == 0 && IsDirectoryInsideStream(nodes);
        if (parsed)
            directory.swap(nodes);
    }
    parse.Close();
    return parsed;
}
