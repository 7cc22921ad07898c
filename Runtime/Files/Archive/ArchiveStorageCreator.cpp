/*
 * Turns the bytes given to AddData into blocks on disk, then writes the tables that describe them.
 * Data passes through the pending buffer and WriteChunk for chunked blocks, or through
 * WriteStreamData and WriteStreamPiece for a streamed one; both paths meet in WriteOut, which can
 * move the output elsewhere when a write fails. Calls run Open, a Begin call, AddData, then
 * Finish, while AddNode touches just the directory and its lookup maps and can come anywhere
 * between Open and Finish. The compressed total is shared by all of this: Finish checks the file
 * length against it, so data written but not counted makes Finish fail.
 */
#include "Runtime/Files/Archive/ArchiveStorageCreator.h"

#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/Archive/Compressor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Memory/MemoryFileEntry.h"
#include "Runtime/Files/Utilities/FileUtilities.h"

#include <algorithm>
#include <cstring>

namespace
{
// Fills the chunk size argument for a streamed block. AddData takes the stream path before it
// looks at m_ChunkSize, so this value does not limit anything.
constexpr uint32_t kStreamedChunkSize = 0xFFFFFFFFu;
// Room for the output of one CompressStream call, 131072 bytes. Larger output is drained by
// calling again, so this is not a limit on a piece.
constexpr size_t kStreamOutputSize = 0x20000;
constexpr uint64_t kCopyPieceSize = 32768;
constexpr uint64_t kMaxBlockSize = 0xFFFFFFFFu;

// A short write counts as a failure even when Write itself answers true, because callers add the
// full size to their totals afterwards.
bool WriteAll(FileAccessor& file, const void* bytes, uint64_t size)
{
    uint64_t count = 0;
    return file.Write(size, bytes, &count) && count == size;
}
}

bool ArchiveStorageCreator::WriteOut(const void* bytes, uint64_t size)
{
    // The position is taken before the write, since a failed write may have stored part of its
    // bytes. With the position at 1000 and a 500-byte write that stops after 200, the move copies
    // the first 1000 bytes and the retry writes all 500 again. The position counts from the start
    // of the file, so the reserved header moves along too.
    const uint64_t before = m_File.Position();
    if (WriteAll(m_File, bytes, size))
        return true;
    // Only an archive written in place can move: a temporary file has a
    // second file behind it.
    const std::string fallback = m_OutputFallback && !m_UsesTemporaryFile ? m_OutputFallback() : std::string();
    if (fallback.empty() || !MoveArchiveOutput(m_File, m_Path.c_str(), fallback.c_str(), before))
    {
        m_WriteFailed = true;
        return false;
    }
    // From here on messages name the new path. A later failing write may ask for a fallback again,
    // but this one is retried once.
    m_Path = fallback.c_str();
    if (WriteAll(m_File, bytes, size))
        return true;
    m_WriteFailed = true;
    return false;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The format may take one string argument, the current path. Callers pass literals; the warning is
// switched off because the literal is not visible here.
void ArchiveStorageCreator::Report(const char* format)
{
    ErrorString(FormatString(format, m_Path.c_str()));
}
#pragma GCC diagnostic pop

ArchiveStorageCreator::ArchiveStorageCreator() = default;

ArchiveStorageCreator::~ArchiveStorageCreator()
{
    // The stream has to end before its compressor is deleted, because EndStream is called on that
    // compressor. An archive that was not finished is closed but stays on disk.
    CloseStream();
    if (m_Compressor != nullptr)
        KOVEX_DELETE(m_Compressor, MemLabel::File);
    if (m_File.isOpen)
        m_File.Close();
}

void ArchiveStorageCreator::CloseStream()
{
    if (m_Compressor != nullptr && m_CompressorStream != nullptr)
        m_Compressor->EndStream(m_CompressorStream);
    // Clearing the pointer makes a second call harmless and lets Begin see that a new stream has
    // to be started.
    m_CompressorStream = nullptr;
}

bool ArchiveStorageCreator::Open(const char* path, bool blocksInfoAfterHeader, bool webSignature)
{
    m_Path = path != nullptr ? path : "";
    m_NodeNames.clear();
    m_FilledRanges.clear();
    m_EmptyNodeOffsets.clear();
    m_BlocksInfo.blocks.clear();
    memset(m_BlocksInfo.reserved, 0, sizeof(m_BlocksInfo.reserved));
    m_Directory.clear();
    m_Header = ArchiveStorageHeader();
    m_Header.flags = blocksInfoAfterHeader ? 0 : kArchiveBlocksInfoAtEnd;
    // Chosen before the header size is asked for below, because the signature is part of the
    // header and the web form adds a padding byte.
    if (webSignature)
    {
        m_Header.signature = kArchiveSignatureWeb;
        m_Header.flags |= kArchiveWebSignature;
    }
    m_UncompressedTotal = 0;
    m_CompressedTotal = 0;
    m_Crc = CRC32Begin();
    // Blocks info that stands before the data has a size known only once all data is compressed.
    // The data therefore waits in a temporary file, which holds no header, so its length must
    // equal m_CompressedTotal.
    m_UsesTemporaryFile = blocksInfoAfterHeader;

    const EngineString target = m_UsesTemporaryFile ? m_Path + ".tmp" : m_Path;
    if (!m_File.Open(target.c_str(), kFileOpenWrite, 0))
    {
        m_File.Close();
        ErrorString(FormatString("Unable to open archive file for writing: '%s'", target.c_str()));
        return false;
    }
    if (!m_UsesTemporaryFile)
    {
        // The empty file is stretched to the header's size and writing goes on behind it. Finish
        // comes back to offset 0 to fill the gap.
        if (!m_File.Truncate(ArchiveStorageHeader::GetHeaderSize(m_Header)) || !m_File.Seek(0, kFileSeekEnd))
        {
            Report("Unable to reserve header in the archive file: '%s'");
            return false;
        }
    }
    return true;
}

bool ArchiveStorageCreator::BeginBlock(int compression, int level, uint32_t chunkSize)
{
    return Begin(false, compression, level, chunkSize);
}

bool ArchiveStorageCreator::BeginStreamedBlock(int compression, int level)
{
    return Begin(true, compression, level, kStreamedChunkSize);
}

bool ArchiveStorageCreator::Begin(bool streamed, int compression, int level, uint32_t chunkSize)
{
    // The tail of the previous run must be written before anything below changes, as it still
    // needs the old compressor, level and block flags. An archive can thus mix runs of different
    // compression.
    if (m_BlockBegun && !FinishBlock(true))
        return false;
    // A compressor of the same type is reused. One of another type is deleted, and when the new
    // code is kCompressionNone none replaces it: a null m_Compressor is what makes the write
    // methods store bytes as they are.
    if (m_Compressor != nullptr)
    {
        const bool sameType = m_Compressor->GetType() == compression;
        bool keep = sameType;
        if (sameType && streamed)
        {
            CloseStream();
            keep = m_Compressor->BeginStream(&m_CompressorStream, level);
        }
        if (!keep)
        {
            CloseStream();
            if (!sameType)
            {
                KOVEX_DELETE(m_Compressor, MemLabel::File);
                m_Compressor = nullptr;
            }
        }
    }
    m_ChunkSize = chunkSize;
    m_Level = level;
    if (compression != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(compression, MemLabel::File);
        if (m_Compressor == nullptr)
            return false;
    }
    // Reached with no stream when the compressor is new or when restarting the stream above
    // failed, which gives the latter a second try.
    if (streamed && m_Compressor != nullptr && m_CompressorStream == nullptr &&
        !m_Compressor->BeginStream(&m_CompressorStream, level))
        return false;
    // A chunk size of 0 would never complete a chunk.
    if (!streamed && chunkSize == 0)
        return false;
    m_Current = StorageBlock();
    // The code and the streamed bit share one field: a streamed block without compression gets
    // 0x40, LZ4 chunks get 2. Each block recorded in this run copies these flags.
    m_Current.flags = static_cast<uint16_t>((streamed ? kBlockStreamed : 0) | (compression & kBlockCompressionMask));
    m_BlockBegun = true;
    return true;
}

// FinishBlock asks this too, so Finish fails unless a block was begun, even for an archive without
// data. Finish clears the flag, after which adding data needs a new Begin call.
bool ArchiveStorageCreator::CheckBegun()
{
    if (m_BlockBegun)
        return true;
    Report("BeginBlock must be called before adding any data to the archive '%s'!");
    return false;
}

bool ArchiveStorageCreator::AddData(const void* bytes, uint64_t size)
{
    if (!CheckBegun())
        return false;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (m_Current.IsStreamed())
    {
        // Pending bytes belong to chunked blocks. Begin flushes them before it switches to a
        // stream, so the buffer has to be empty here.
        if (!m_Pending.empty())
        {
            Report("Compression buffer must not be used for the streamed block!");
            return false;
        }
        return WriteStreamData(data, size, false);
    }
    while (size > 0)
    {
        // Between rounds the buffer holds less than one chunk, so there is room and the loop
        // advances. With a chunk size of 100, 30 bytes held and 250 added, 70 complete the held
        // chunk, 100 are compressed straight from the caller's memory and the last 80 are kept.
        const uint64_t room = m_ChunkSize - m_Pending.size();
        const uint64_t piece = std::min<uint64_t>(size, room);
        if (m_Pending.empty() && piece == m_ChunkSize)
        {
            // A whole chunk is compressed from the caller's memory.
            if (!WriteChunk(data, static_cast<uint32_t>(piece)))
                return false;
        }
        else
        {
            const size_t held = m_Pending.size();
            if (!m_Pending.resize_uninitialized(held + piece))
                return false;
            memcpy(m_Pending.data() + held, data, piece);
            if (m_Pending.size() == m_ChunkSize)
            {
                if (!WriteChunk(m_Pending.data(), static_cast<uint32_t>(m_Pending.size())))
                    return false;
                m_Pending.clear();
            }
        }
        data += piece;
        size -= piece;
    }
    return true;
}

// Writes one chunk as one block. It must get the chunks in stream order, because both the CRC and
// the block list depend on it.
bool ArchiveStorageCreator::WriteChunk(const uint8_t* bytes, uint32_t size)
{
    // The CRC covers the bytes before compression, so it does not change with the compression,
    // level or chunk size.
    m_Crc = CRC32Update(m_Crc, bytes, size);
    const uint8_t* chosen = bytes;
    size_t chosenSize = size;
    if (m_Compressor != nullptr && m_Compressed.resize_uninitialized(size))
    {
        // The output buffer is just as large as the input, and a result is taken only when it is
        // smaller. Otherwise, or when compression fails, the original bytes are stored; the block
        // keeps its flags and its two sizes come out equal.
        size_t produced = size;
        if (m_Compressor->Compress(bytes, size, m_Compressed.data(), &produced, m_Level) && produced < size)
        {
            chosen = m_Compressed.data();
            chosenSize = produced;
        }
    }
    if (!WriteOut(chosen, chosenSize))
    {
        Report("Failed to write compressed chunk to the archive '%s'!");
        return false;
    }
    m_UncompressedTotal += size;
    m_CompressedTotal += chosenSize;
    m_Current.uncompressedSize += size;
    m_Current.compressedSize += static_cast<uint32_t>(chosenSize);
    m_BlocksInfo.blocks.push_back(m_Current);
    // Only the sizes are reset: the flags stay for the next chunk of the run.
    m_Current.uncompressedSize = 0;
    m_Current.compressedSize = 0;
    return true;
}

bool ArchiveStorageCreator::WriteStreamData(const uint8_t* bytes, uint64_t size, bool final)
{
    // A block's sizes are 32-bit: a stream that outgrows one block closes it
    // and goes on in the next.
    while (m_Current.uncompressedSize + size > kMaxBlockSize)
    {
        const uint64_t fits = kMaxBlockSize - m_Current.uncompressedSize;
        if (!WriteStreamPiece(bytes, fits, true))
            return false;
        // The piece above was a final one for the coder, so the next block needs a stream of its
        // own.
        if (m_Compressor != nullptr && !m_Compressor->BeginStream(&m_CompressorStream, m_Level))
            return false;
        bytes += fits;
        size -= fits;
    }
    return WriteStreamPiece(bytes, size, final);
}

bool ArchiveStorageCreator::WriteStreamPiece(const uint8_t* bytes, uint64_t size, bool final)
{
    // FinishBlock ends a stream with the empty pending buffer, so a size of 0 is normal here and
    // adds nothing to the CRC.
    if (size > 0)
        m_Crc = CRC32Update(m_Crc, bytes, static_cast<size_t>(size));
    uint64_t written = 0;
    if (m_Compressor == nullptr)
    {
        if (size > 0 && !WriteOut(bytes, size))
        {
            Report("Failed to write compressed stream to the archive '%s'!");
            return false;
        }
        written = size;
    }
    else
    {
        if (!m_Compressed.resize_uninitialized(kStreamOutputSize))
            return false;
        uint64_t remaining = size;
        for (;;)
        {
            // Both counts go in as limits and come back as amounts used: input taken and output
            // made. Either may be less than offered, which is why the pointers and totals move by
            // the returned values.
            size_t consumed = static_cast<size_t>(remaining);
            size_t produced = m_Compressed.size();
            // The end of the stream is asked for only in a call that has no input left.
            const bool finish = final && remaining == 0;
            if (!m_Compressor->CompressStream(m_CompressorStream, bytes, &consumed, m_Compressed.data(), &produced,
                                              finish))
            {
                Report("Failed to compress stream when creating archive '%s'!");
                return false;
            }
            if (!WriteOut(m_Compressed.data(), produced))
            {
                Report("Failed to write compressed stream to the archive '%s'!");
                return false;
            }
            bytes += consumed;
            remaining -= consumed;
            written += produced;
            if (remaining == 0 && (!final || produced == 0))
                break;
        }
    }
    m_UncompressedTotal += size;
    m_CompressedTotal += written;
    m_Current.uncompressedSize += static_cast<uint32_t>(size);
    m_Current.compressedSize += static_cast<uint32_t>(written);
    // Sizes gather over any number of AddData calls and become one entry when the stream ends. A
    // stream that received no bytes adds no entry.
    if (final && m_Current.uncompressedSize > 0)
    {
        m_BlocksInfo.blocks.push_back(m_Current);
        m_Current.uncompressedSize = 0;
        m_Current.compressedSize = 0;
    }
    return true;
}

// For chunks the flag makes no difference, as each is complete in itself; what remains is a short
// last one. With chunks of 131072 bytes and 300000 added, two are already written and 37856 bytes
// are flushed here.
bool ArchiveStorageCreator::FinishBlock(bool final)
{
    if (!CheckBegun())
        return false;
    if (!m_Current.IsStreamed())
    {
        if (!m_Pending.empty())
        {
            if (!WriteChunk(m_Pending.data(), static_cast<uint32_t>(m_Pending.size())))
                return false;
            m_Pending.clear();
        }
        return true;
    }
    return WriteStreamData(m_Pending.data(), m_Pending.size(), final);
}

// Offsets refer to the uncompressed stream, not to the file. A node needs no begun block and may
// be added before the bytes it names. A null path counts as an empty name, and names must be
// unique.
bool ArchiveStorageCreator::AddNode(const char* path, uint32_t flags, int64_t offset, int64_t size)
{
    const EngineString name(path != nullptr ? path : "");
    if (m_NodeNames.find(name) != m_NodeNames.end())
    {
        ErrorString(FormatString("Node '%s' already exists in the archive", name.c_str()));
        return false;
    }
    const int64_t end = offset + size;
    // This quick test and the loop below must apply the same rule: the loop finds the name for the
    // message, and a node it finds no match for would still be added.
    if (IntersectsAddedNode(offset, size))
    {
        // Only a refused node looks at every node, for the first one in order
        // that it meets.
        for (const StorageNode& node : m_Directory)
        {
            const int64_t nodeEnd = node.offset + node.size;
            // Ranges that only touch do not intersect; an empty range
            // intersects only a range that strictly contains its offset.
            const bool intersects = size == 0        ? (node.offset < offset && offset < nodeEnd)
                                    : node.size == 0 ? (offset < node.offset && node.offset < end)
                                                     : (offset < nodeEnd && node.offset < end);
            if (intersects)
            {
                ErrorString(FormatString("Node '%s' overlaps with existing node '%s' in the archive", name.c_str(),
                                         node.path.c_str()));
                return false;
            }
        }
    }
    StorageNode node;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path = name;
    // The size is read before the node is appended, so the stored number is the node's index in
    // the directory.
    m_NodeNames.emplace(name, m_Directory.size());
    m_Directory.push_back(node);
    if (size == 0)
        m_EmptyNodeOffsets.insert(offset);
    else
        m_FilledRanges.emplace(offset, end);
    return true;
}

bool ArchiveStorageCreator::IntersectsAddedNode(int64_t offset, int64_t size) const
{
    const int64_t end = offset + size;
    // The non-empty range starting last before the end (before the offset
    // itself for an empty node) is the only one that can reach into it.
    const auto after = m_FilledRanges.lower_bound(size == 0 ? offset : end);
    if (after != m_FilledRanges.begin())
    {
        const auto before = std::prev(after);
        if (size == 0 ? before->first < offset && offset < before->second : offset < before->second)
            return true;
    }
    if (size == 0)
        return false;
    // The search starts strictly after the offset, so an empty node at 100 allows [100,150) but
    // refuses [50,150).
    const auto empty = m_EmptyNodeOffsets.upper_bound(offset);
    return empty != m_EmptyNodeOffsets.end() && *empty < end;
}

bool ArchiveStorageCreator::Finish(uint32_t* crc)
{
    if (!FinishBlock(true))
    {
        Report("Unable to process final block of to archive file: '%s'");
        return false;
    }
    m_BlockBegun = false;
    CloseStream();
    const uint64_t headerSize = ArchiveStorageHeader::GetHeaderSize(m_Header);
    const EngineString temporaryPath = m_Path + ".tmp";
    if (m_UsesTemporaryFile)
    {
        // The temporary file is closed before CopyTemporaryData opens it again for reading. The
        // same accessor then serves the final file.
        if (!m_File.Close())
        {
            Report("Failed to close temporary archive file: '%s'");
            return false;
        }
        m_File.isOpen = false;
        if (!m_File.Open(m_Path.c_str(), kFileOpenWrite, 0))
        {
            m_File.Close();
            Report("Unable to open final archive file for writing: %s");
            return false;
        }
        if (!m_File.Truncate(headerSize) || !m_File.Seek(0, kFileSeekEnd))
        {
            Report("Unable to reserve header in the archive file: '%s'");
            return false;
        }
    }
    m_Crc = CRC32End(m_Crc);
    // One call serves both layouts, as it writes at the current position: behind the data in an
    // archive written in place, or directly after the reserved header when the data is still in
    // the temporary file.
    if (!WriteBlocksInfoBlock())
    {
        Report("Unable to write directory to archive file: '%s'");
        return false;
    }
    if (m_UsesTemporaryFile && !CopyTemporaryData(temporaryPath))
        return false;
    // The header goes in last because WriteBlocksInfoBlock has only now set its flags and sizes.
    // It must fill exactly the bytes reserved earlier.
    if (!m_File.Seek(0, kFileSeekBegin))
    {
        Report("Unable to seek archive file: '%s'");
        return false;
    }
    if (!ArchiveStorageHeader::WriteHeader(m_File, m_Header))
    {
        Report("Unable to write header to archive file: '%s'");
        return false;
    }
    // Catches bytes lost or counted twice. A 50-byte header, 1000 bytes of data and 120 of blocks
    // info must give a file of 1170.
    const uint64_t expected = headerSize + m_CompressedTotal + m_Header.blocksInfoCompressedSize;
    const uint64_t actual = m_File.Size();
    if (actual != expected)
    {
        ErrorString(FormatString("Mismatching archive size: '%s'. Expected %llu, got %llu", m_Path.c_str(),
                                 static_cast<unsigned long long>(expected), static_cast<unsigned long long>(actual)));
        return false;
    }
    // A failed close also fails the archive, and the CRC is handed out only after the close has
    // succeeded.
    const bool closed = m_File.Close();
    m_File.isOpen = false;
    if (!closed)
    {
        Report("Failed to close archive file: '%s'");
        return false;
    }
    if (crc != nullptr)
        *crc = m_Crc;
    return true;
}

bool ArchiveStorageCreator::WriteBlocksInfoBlock()
{
    // This size must match what the two writers below produce: the buffer starts uninitialized,
    // and all of it goes into the archive.
    const uint64_t size =
        ArchiveStorageHeader::GetBlocksInfoSize(m_BlocksInfo) + ArchiveStorageHeader::GetDirectorySize(m_Directory);
    dynamic_array<uint8_t> buffer(MemLabel::TempAlloc);
    if (!buffer.resize_uninitialized(size))
        return false;
    FileAccessor info;
    bool filled = info.Open(CreateMemoryFileEntry(MemLabel::TempAlloc, kFileOpenReadWrite, buffer.data(), size, false),
                            kFileOpenReadWrite, 0) &&
                  info.Truncate(0) && ArchiveStorageHeader::WriteBlocksInfo(info, m_BlocksInfo) &&
                  ArchiveStorageHeader::WriteDirectory(info, m_Directory);
    info.Close();
    if (!filled)
        return false;

    const uint8_t* chosen = buffer.data();
    uint64_t chosenSize = size;
    uint32_t code = kCompressionNone;
    dynamic_array<uint8_t> compressed(MemLabel::TempAlloc);
    if (ICompressor* compressor = CreateCompressor(kCompressionLz4HC, MemLabel::TempAlloc))
    {
        size_t produced = size;
        if (compressed.resize_uninitialized(size) &&
            compressor->Compress(buffer.data(), size, compressed.data(), &produced, 5) && produced < size)
        {
            chosen = compressed.data();
            chosenSize = produced;
            code = kCompressionLz4HC;
        }
        KOVEX_DELETE(compressor, MemLabel::TempAlloc);
    }
    // Clears the old code and directory bit but keeps the position and web bits. Flags of 0x80
    // become 0xC3 with LZ4HC, or 0xC0 when there is no compressor or its result is not smaller.
    m_Header.flags = (m_Header.flags & ~0x7Fu) | kArchiveHasDirectory | code;
    m_Header.blocksInfoCompressedSize = static_cast<uint32_t>(chosenSize);
    m_Header.blocksInfoUncompressedSize = static_cast<uint32_t>(size);
    m_Header.totalSize = chosenSize + ArchiveStorageHeader::GetHeaderSize(m_Header) + m_CompressedTotal;
    return WriteOut(chosen, chosenSize);
}

bool ArchiveStorageCreator::CopyTemporaryData(const EngineString& temporaryPath)
{
    FileAccessor source;
    if (!source.Open(temporaryPath.c_str(), kFileOpenRead, 0))
    {
        source.Close();
        ErrorString(FormatString("Unable to open temporary archive file for reading: '%s'", temporaryPath.c_str()));
        return false;
    }
    dynamic_array<uint8_t> piece(MemLabel::TempAlloc);
    piece.resize_uninitialized(kCopyPieceSize);
    uint64_t copied = 0;
    for (;;)
    {
        uint64_t got = 0;
        // A failed read and the end of the file both just leave the loop. The comparison of the
        // copied count below tells success from failure.
        if (!source.Read(piece.size(), piece.data(), &got) || got == 0)
            break;
        if (!WriteAll(m_File, piece.data(), got))
            break;
        copied += got;
    }
    if (copied != m_CompressedTotal)
    {
        source.Close();
        Report("Copying data failed when creating archive file: '%s'");
        return false;
    }
    source.Close();
    FileSystem* fileSystem = GetFileSystem();
    // The temporary file is deleted only after a complete copy, and the result of deleting it does
    // not affect the archive.
    if (fileSystem != nullptr)
        fileSystem->Delete(temporaryPath.c_str(), false);
    return true;
}

namespace
{
constexpr uint64_t kOutputMovePieceSize = 65536;

bool CopyArchiveOutputHead(const char* from, const char* to, uint64_t length)
{
    FileAccessor source, target;
    dynamic_array<uint8_t> piece(MemLabel::TempAlloc);
    bool fine = source.Open(from, kFileOpenRead, 0) && target.Open(to, kFileOpenWrite, 0) &&
                piece.resize_uninitialized(static_cast<size_t>(std::min(length, kOutputMovePieceSize)));
    // For a length of 150000 the pieces are 65536, 65536 and 18928 bytes. A length of 0 copies
    // nothing and just leaves the target opened and closed. A source shorter than the length fails
    // the copy.
    for (uint64_t done = 0; fine && done < length;)
    {
        const uint64_t wanted = std::min<uint64_t>(length - done, piece.size());
        uint64_t got = 0, written = 0;
        fine = source.Read(wanted, piece.data(), &got) && got == wanted && target.Write(got, piece.data(), &written) &&
               written == got;
        done += got;
    }
    source.Close();
    // Close stands first so that the target is closed even after a failed copy, and so that a
    // failed close counts as a failure.
    return target.Close() && fine;
}
} // namespace

bool MoveArchiveOutput(FileAccessor& file, const char* from, const char* to, uint64_t length)
{
    file.Close();
    // The end position must equal the length, so a target longer or shorter than the copied part
    // is refused.
    if (!CopyArchiveOutputHead(from, to, length) || !file.Open(to, kFileOpenReadWrite, 0) ||
        !file.Seek(0, kFileSeekEnd) || file.Position() != length)
    {
        file.Close();
        DeleteFileOrDirectory(to);
        return false;
    }
    // The old file is deleted only once the new one is open at the right place; on failure it is
    // left as it was.
    DeleteFileOrDirectory(from);
    return true;
}
