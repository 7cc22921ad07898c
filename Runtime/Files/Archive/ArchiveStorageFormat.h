// The byte layout of the engine's archive container: one uncompressed stream
// cut into stored or compressed blocks, and a directory of the files (nodes)
// inside that stream. The current form ("KovexFS", also written under
// "KovexWeb" with a padding byte) and the three older forms the reader still
// accepts are parsed here; the reader and the creator never parse bytes by
// themselves. All integers are big-endian; strings end with one NUL byte.
//
// Reading operations answer 0 on success, 1 when a read returned fewer bytes
// than asked (the data is short, or has not arrived yet) and -1 when the
// bytes are not a valid or supported archive.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"

#include <cstdint>

class FileAccessor;

enum CompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3, // read with the LZ4 decompressor
    kCompressionCount = 5, // codes the reader keeps a decompressor slot for
};

// Codes this reader can decode; any other names a compression it lacks.
inline bool IsSupportedCompression(uint32_t code)
{
    return code <= kCompressionLz4HC;
}

// Header flags.
constexpr uint32_t kArchiveCompressionMask = 0x3F; // code of the blocks-info block
constexpr uint32_t kArchiveHasDirectory = 0x40;
constexpr uint32_t kArchiveBlocksInfoAtEnd = 0x80;
constexpr uint32_t kArchiveWebSignature = 0x100; // current form under "KovexWeb", one padding byte
constexpr uint32_t kArchiveFlagsMax = 0x1FF;

// Block flags.
constexpr uint32_t kBlockCompressionMask = 0x3F;
constexpr uint32_t kBlockStreamed = 0x40; // decoded as one sequential stream

// Node flags; other bits are carried along unread.
constexpr uint32_t kNodeDirectory = 1;
constexpr uint32_t kNodeSerializedFile = 4;

struct StorageBlock
{
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    uint16_t flags = 0;

    uint32_t GetCompression() const { return flags & kBlockCompressionMask; }
    bool IsStreamed() const { return (flags & kBlockStreamed) != 0; }
};

struct StorageNode
{
    int64_t offset = 0;
    int64_t size = 0;
    uint32_t flags = 0;
    EngineString path;
};

struct ArchiveBlocksInfo
{
    uint8_t reserved[16] = {};
    dynamic_array<StorageBlock> blocks{MemLabel::File};
};

typedef dynamic_array<StorageNode> ArchiveDirectory;

extern const char kArchiveSignatureFS[];      // "KovexFS"
extern const char kArchiveSignatureWeb[];     // "KovexWeb"
extern const char kArchiveSignatureRaw[];     // "KovexRaw"
extern const char kArchiveSignatureArchive[]; // "KovexArchive"

class ArchiveStorageHeader
{
public:
    EngineString signature{kArchiveSignatureFS};
    uint32_t formatVersion = 6;
    EngineString playerVersion{"5.x.x"};
    EngineString engineVersion{"5.3.1f1"};
    uint64_t totalSize = 0;
    uint32_t blocksInfoCompressedSize = 0;
    uint32_t blocksInfoUncompressedSize = 0;
    uint32_t flags = 0;

    bool IsCurrentForm() const { return signature == kArchiveSignatureFS; }
    bool IsLegacyWeb() const { return signature == kArchiveSignatureWeb; }
    bool IsLegacyRaw() const { return signature == kArchiveSignatureRaw; }
    bool IsArchiveForm() const { return signature == kArchiveSignatureArchive; }

    // Reads a signature and answers whether it names one of the four forms.
    static bool IdentifySignature(FileAccessor& file);
    // Leaves the accessor directly after the signature.
    static int ReadSignature(FileAccessor& file, ArchiveStorageHeader& header);
    // The current form's fields after the signature.
    static int ReadHeader(FileAccessor& file, ArchiveStorageHeader& header);
    // "KovexRaw" and the old "KovexWeb": one block for the whole body.
    static int ReadLegacyHeader(FileAccessor& file, ArchiveStorageHeader& header, ArchiveBlocksInfo& blocksInfo);
    // "KovexRaw" (header and its directory) or "KovexArchive" (the whole form).
    static int ReadArchiveForm(FileAccessor& file, ArchiveStorageHeader& header, ArchiveBlocksInfo& blocksInfo,
                               ArchiveDirectory& directory);

    // False as soon as one write stores fewer bytes than given.
    static bool WriteHeader(FileAccessor& file, const ArchiveStorageHeader& header);
    static bool WriteBlocksInfo(FileAccessor& file, const ArchiveBlocksInfo& blocksInfo);
    static bool WriteDirectory(FileAccessor& file, const ArchiveDirectory& directory);

    static uint64_t GetHeaderSize(const ArchiveStorageHeader& header);
    static uint64_t GetBlocksInfoSize(const ArchiveBlocksInfo& blocksInfo);
    static uint64_t GetDirectorySize(const ArchiveDirectory& directory);
    // -1 when the blocks info is at the end and the total size is unknown.
    static int64_t GetBlocksInfoOffset(const ArchiveStorageHeader& header);
    static uint64_t GetDataOffset(const ArchiveStorageHeader& header);
    // Leading bytes needed before the blocks info and directory can be read;
    // 0 while that is not known yet.
    static uint64_t GetBytesNeededForInfo(const ArchiveStorageHeader& header);
};

// The current form's blocks info and directory, and the older forms'
// directory, read from an accessor positioned at them. Counts are checked
// against the bytes the accessor still holds before anything is allocated.
int ReadArchiveBlocksInfo(FileAccessor& file, ArchiveBlocksInfo& blocksInfo);
int ReadArchiveDirectory(FileAccessor& file, const ArchiveStorageHeader& header, ArchiveDirectory& directory);
int ReadLegacyArchiveDirectory(FileAccessor& file, ArchiveDirectory& directory);
