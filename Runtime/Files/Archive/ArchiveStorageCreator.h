// Writes a new archive in the current form: the caller opens a file, begins
// a run of chunked blocks (or one streamed block), adds the bytes of the
// uncompressed stream in order, names the nodes by their ranges in that
// stream and finishes. Chunks are compressed with LZ4 when that makes them
// smaller; the CRC-32 of every byte added is returned by Finish. Every
// failure is reported once, with the archive's path, and answered false.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Core/Memory/LabelAllocator.h"

#include <functional>
#include <map>
#include <set>
#include <string>

class ICompressor;

class ArchiveStorageCreator
{
public:
    ArchiveStorageCreator();
    ~ArchiveStorageCreator();

    ArchiveStorageCreator(const ArchiveStorageCreator&) = delete;
    ArchiveStorageCreator& operator=(const ArchiveStorageCreator&) = delete;

    // Blocks info after the header writes the data to path + ".tmp" first.
    bool Open(const char* path, bool blocksInfoAfterHeader, bool webSignature);
    // Chunks of code 0 or 2 and a streamed block of code 0 begin; any other
    // asks for a coder there is none of (no LZMA or LZ4HC compressor, no LZ4
    // stream) and is answered false, with no message of its own.
    bool BeginBlock(int compression, int level, uint32_t chunkSize);
    bool BeginStreamedBlock(int compression, int level);
    bool AddData(const void* bytes, uint64_t size);
    bool AddNode(const char* path, uint32_t flags, int64_t offset, int64_t size);
    bool Finish(uint32_t* crc);

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const ArchiveBlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }

    // Asked when a write of the data fails (a full disk): a path where the
    // archive goes on, with what it holds so far, or empty to fail.
    void SetOutputFallback(std::function<std::string()> fallback) { m_OutputFallback = std::move(fallback); }
    // A write failed and no fallback took it.
    bool HasWriteFailed() const { return m_WriteFailed; }

private:
    bool WriteOut(const void* bytes, uint64_t size);
    bool Begin(bool streamed, int compression, int level, uint32_t chunkSize);
    bool CheckBegun();
    bool WriteChunk(const uint8_t* bytes, uint32_t size);
    bool WriteStreamData(const uint8_t* bytes, uint64_t size, bool final);
    bool WriteStreamPiece(const uint8_t* bytes, uint64_t size, bool final);
    bool FinishBlock(bool final);
    bool WriteBlocksInfoBlock();
    bool CopyTemporaryData(const EngineString& temporaryPath);
    void CloseStream();
    void Report(const char* format);
    bool IntersectsAddedNode(int64_t offset, int64_t size) const;

    typedef LabelAllocator<std::pair<const EngineString, size_t>, MemLabel::File> NodeNameAllocator;

    EngineString m_Path;
    FileAccessor m_File;
    std::map<EngineString, size_t, std::less<EngineString>, NodeNameAllocator> m_NodeNames;
    // The added ranges by offset, so that a node is checked against its
    // neighbours only: a directory of many nodes (a downloaded bundle's) is
    // added in time proportional to its length, not to its square. The
    // ranges of non-empty nodes never intersect each other.
    std::map<int64_t, int64_t> m_FilledRanges; // offset -> end
    std::multiset<int64_t> m_EmptyNodeOffsets;
    ArchiveStorageHeader m_Header;
    ArchiveBlocksInfo m_BlocksInfo;
    ArchiveDirectory m_Directory{MemLabel::File};
    uint64_t m_UncompressedTotal = 0;
    uint64_t m_CompressedTotal = 0;
    uint32_t m_Crc = 0;
    int m_Level = 5;
    uint32_t m_ChunkSize = 0;
    ICompressor* m_Compressor = nullptr;
    void* m_CompressorStream = nullptr;
    dynamic_array<uint8_t> m_Pending{MemLabel::DynamicArray};
    dynamic_array<uint8_t> m_Compressed{MemLabel::DynamicArray};
    StorageBlock m_Current;
    bool m_BlockBegun = false;
    bool m_UsesTemporaryFile = false;
    bool m_WriteFailed = false;
    std::function<std::string()> m_OutputFallback;
};

// Moving an archive that is being written: when its disk fills up, the
// writer goes on elsewhere with what it has written so far. Closes `file`,
// copies the first `length` bytes of `from` to `to`, deletes `from` and
// leaves `file` open on `to` for reading and writing at the end of those
// bytes. False when any step fails; `file` is then closed and `to` removed.
bool MoveArchiveOutput(FileAccessor& file, const char* from, const char* to, uint64_t length);
