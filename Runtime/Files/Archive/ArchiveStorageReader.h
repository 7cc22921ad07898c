// An open archive serving reads of any byte range of its uncompressed stream
// to any number of threads. Stored blocks are read straight from the file;
// compressed blocks are decoded into a cache of entries shared by every
// reader of the archive, and streamed blocks are decoded forward in windows.
//
// Shared between the archive file systems and the files opened from it: the
// count starts at 1 and the last Release (label File) destroys it.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/Archive/ArchiveLegacyDirectoryScan.h"
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystemEntry.h"

#include <atomic>
#include <cstdint>

class IDecompressor;
class MemoryFile;
struct BlockCacheEntry;

class ArchiveStorageReader : public ThreadSharedObject
{
public:
    ArchiveStorageReader();
    ~ArchiveStorageReader() override;

    // 0 success, 1 a short or damaged archive, -1 unreadable or not an
    // archive. Errors are reported with the path.
    int Open(const char* path);
    int Open(const FileSystemEntry& entry);

    // Copies the stream's bytes [offset, offset + size). False outside the
    // stream, without blocks, or when a block cannot be read or decoded;
    // true with fewer bytes when the stream ends or a streamed block has no
    // more data yet.
    bool Read(uint64_t offset, uint64_t size, void* destination, uint64_t* count);

    bool HasStreamedCompressedBlocks() const;
    uint64_t GetUncompressedSize() const;
    // Where the archive's data begins in its file.
    uint64_t GetDataOffset() const { return m_DataOffset; }
    // The file offset just past the furthest byte read from the archive's
    // file so far: how far a forward reader of an arriving archive got.
    uint64_t GetRawReadEnd() const { return m_RawReadEnd.load(std::memory_order_acquire); }

    // Set before Open for a file that is still arriving: the blocks need not
    // be in the file yet, only the header, blocks info and directory.
    // Reads of bytes not yet there answer fewer bytes.
    bool acceptsArrivingData = false;

    // The forms' blocks info and directory, read from an accessor positioned
    // at them.
    static int ReadBlocksInfo(FileAccessor& file, ArchiveBlocksInfo& blocksInfo);
    static int ReadDirectory(FileAccessor& file, const ArchiveStorageHeader& header, ArchiveDirectory& directory);

    // How often a compressed read found its block already decoded, and how
    // many blocks were decoded; for the benchmarks and the tests.
    struct CacheCounters
    {
        uint64_t hits;
        uint64_t decodes;
    };
    CacheCounters GetCacheCounters() const;
    // Decoded bytes the cache keeps before a new block takes the place of
    // the one used least recently: random reads over a large archive reuse
    // warm buffers instead of growing the cache by every block touched.
    static constexpr uint64_t kCacheBudgetBytes = 16ull << 20;
    // How often a legacy directory was parsed; for the tests.
    uint64_t GetDirectoryParseCount() const { return m_DirectoryParses; }

    ArchiveStorageHeader header;
    ArchiveBlocksInfo blocksInfo;
    ArchiveDirectory directory{MemLabel::File};
    dynamic_array<uint64_t> uncompressedOffsets{MemLabel::DynamicArray};
    dynamic_array<uint64_t> compressedOffsets{MemLabel::DynamicArray};
    bool directoryRead = false;
    // Set by the archive file system that mounts the reader; read only there.
    EngineString mountPrefix;

private:
    int OpenEntry();
    int ReadHeaderAndInfo();
    int ReadCurrentFormInfo();
    int CheckAgainstFile();
    void LockArchiveFile();

    bool ReadFromBlock(uint32_t index, uint32_t offsetInBlock, uint32_t length, uint8_t* destination, uint64_t* count);
    bool DecodeBlockInto(uint32_t index, uint8_t* destination);
    // Compressed, not streamed, not stored as it is, and not held decoded.
    bool IsDirectDecode(uint32_t index);
    bool DecodeBlockRunInto(uint32_t first, uint32_t count, uint64_t compressedBytes, uint8_t* destination,
                            uint64_t* produced);
    bool RawRead(uint64_t position, uint64_t size, void* destination, uint64_t* count);

    BlockCacheEntry* GetCacheEntry(uint32_t index, uint32_t offsetInBlock, int* status);
    BlockCacheEntry* ChooseEntryToFill(uint32_t index);
    BlockCacheEntry* FindCachedNonStreamed(uint32_t index);
    // A block whose complete data failed to decode from `from` on stays
    // failed: reads reaching there fail at once instead of decoding again.
    void RememberDamage(uint32_t index, uint32_t from);
    bool IsKnownDamaged(uint32_t index, uint64_t endInBlock);
    void ResetEntry(BlockCacheEntry& entry, uint32_t index);
    void ReleaseEntry(BlockCacheEntry& entry);
    int DecodeWholeBlock(BlockCacheEntry& entry);
    int DecodeNextChunk(BlockCacheEntry& entry);
    IDecompressor* GetDecompressor(uint32_t code);

    void AccumulateDirectory(uint64_t offset, const uint8_t* bytes, uint64_t size);
    bool TryParseDirectory(FileSystemEntry entry);
    bool IsDirectoryInsideStream(const ArchiveDirectory& nodes) const;

    FileSystemEntry m_Entry;
    FileAccessor m_File;
    // A second, read-only open of the archive that holds the advisory lock,
    // so that locking never creates the file and a refused lock never
    // closes the stream the blocks are read from.
    FileAccessor m_LockFile;
    bool m_Locked = false;
    uint64_t m_DataOffset = 0;
    std::atomic<uint64_t> m_RawReadEnd{0};
    bool m_SkipLzmaSizeField = false;
    Mutex m_FileMutex;

    // Entries, their bytes counted against a budget (blocks beyond it reuse
    // the entry used least recently), and the damaged blocks; all under
    // m_CacheMutex.
    dynamic_array<BlockCacheEntry*> m_Cache{MemLabel::File};
    uint64_t m_CacheBytes = 0;
    static constexpr uint32_t kNotDamaged = 0xFFFFFFFFu;
    dynamic_array<uint32_t> m_DamagedFrom{MemLabel::File};
    std::atomic<uint64_t> m_UseClock{0};
    Mutex m_CacheMutex;
    IDecompressor* m_Decompressors[kCompressionCount] = {};
    std::atomic<uint64_t> m_CacheHits{0};
    std::atomic<uint64_t> m_CacheDecodes{0};

    MemoryFile* m_DirectoryBuffer = nullptr;
    LegacyDirectoryScan m_DirectoryScan;
    uint64_t m_DirectoryBytesSeen = 0;
    bool m_DirectoryDamaged = false;
    uint64_t m_DirectoryParses = 0;
    // The code of a blocks-info block no decompressor reads, for the message.
    static constexpr uint32_t kNoUnsupportedCompression = 0xFFFFFFFFu;
    uint32_t m_UnsupportedCompression = kNoUnsupportedCompression;
};
