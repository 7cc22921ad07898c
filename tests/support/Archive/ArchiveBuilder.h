// Builds archives in memory in every form the reader accepts, including the
// ones the engine's creator never writes: the current form with the blocks
// info after the header or at the end, compressed blocks info, the web
// signature, LZMA, LZ4, LZ4HC, stored and streamed blocks, and the three
// older forms. Written from the byte layout alone, without the engine's
// writer. The uncompressed stream is the nodes' bytes one after another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ArchiveBuildForm
{
    kCurrent,    // "KovexFS"
    kCurrentWeb, // the current form under "KovexWeb", with its padding byte
    kLegacyWeb,  // "KovexWeb" of version 3: one LZMA body with its directory
    kLegacyRaw,  // "KovexRaw": one stored body with its directory
    kArchiveV5,  // "KovexArchive" with its header at a stored offset
};

struct ArchiveBuildNode
{
    std::string path;
    std::string bytes;
    uint32_t flags = 0;
};

struct ArchiveBuildOptions
{
    ArchiveBuildForm form = ArchiveBuildForm::kCurrent;
    bool blocksInfoAtEnd = false;
    // 0 stored, 1 LZMA, 2 LZ4, 3 LZ4HC.
    uint32_t blocksInfoCompression = 0;
    // Codes given to the blocks in turn; LZ4-family blocks that do not shrink
    // are stored as they are, keeping their code.
    std::vector<uint32_t> blockCodes{2};
    bool streamed = false;
    // Streamed LZ4-family blocks hold one LZ4 frame each, as a stream coder
    // writes them, instead of the block coder's output. The engine reads
    // neither form streamed: the frames show that it refuses the stream,
    // not the bytes.
    bool lz4Frames = false;
    uint32_t blockSize = 64 * 1024;
};

// Where the fields a corruption test changes lie in the built bytes.
struct ArchiveBuildLayout
{
    struct Field
    {
        std::string name;
        size_t offset;
        size_t width;
    };
    std::vector<Field> fields;
    size_t dataOffset = 0;
    std::vector<uint32_t> blockCodes;
};

struct BuiltArchive
{
    std::vector<uint8_t> bytes;
    std::string stream; // the uncompressed stream the archive holds
    ArchiveBuildLayout layout;
};

BuiltArchive BuildArchive(const std::vector<ArchiveBuildNode>& nodes, const ArchiveBuildOptions& options);

// Raw block coders, as archives store them.
std::string CompressBlockLz4(const std::string& bytes);
std::string CompressBlockLz4HC(const std::string& bytes);
// One LZ4 frame of 64 KiB blocks, without checksums.
std::string CompressFrameLz4(const std::string& bytes);
// 5 property bytes, then the coded data with an end mark.
std::string CompressBlockLzma(const std::string& bytes);

// Pseudo-random bytes of a given compressibility: 0 incompressible, larger
// values repeat more.
std::string MakeTestBytes(size_t size, uint32_t seed, int repetition = 4);

void WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes);
