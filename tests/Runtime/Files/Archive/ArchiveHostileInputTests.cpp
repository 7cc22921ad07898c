// Archives shaped to make a reader redo work or allocate what they only
// claim: a damaged block read through many nodes, a legacy directory that
// arrives over many reads, stored decoded sizes of gigabytes, compression
// codes no decoder reads. Each costs work and memory in proportion to its
// bytes and ends in a clear error.
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Files/Archive/ArchiveReadFile.h"
#include "tests/Runtime/Files/Archive/ArchiveTestSupport.h"
#include "tests/support/Log/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// Most tests build a valid archive, overwrite a few bytes and check how the reader answers and
// what that cost it. FindField looks up a field's place in the layout recorded while building, and
// Put and Get write and read the number there. Memory is judged by allocator peaks: AllocatorPeaks
// runs before the reader does, LargestPeakGrowth after it, and the growth must stay below
// kClaimSlack. Repeated work is judged by the reader's own counters of decodes, cache hits and
// directory parses.
class ArchiveHostileInputTest : public FileSystemFixture
{
protected:
    // Every call writes to the same name and replaces the archive before it, so a test has to be
    // done with one file before it writes the next.
    std::string Write(const std::vector<uint8_t>& bytes)
    {
        const std::string path = Child("hostile.kovex3d");
        WriteBytesFile(path, bytes);
        return path;
    }
};

// The reference points into the layout of the given archive, which has to outlive it. Where
// several fields share a name, the first is returned.
const ArchiveBuildLayout::Field& FindField(const BuiltArchive& built, const char* name)
{
    for (const ArchiveBuildLayout::Field& field : built.layout.fields)
    {
        if (field.name == name)
            return field;
    }
    // Static, so the reference stays valid after the return. Its width of 0 makes Put write
    // nothing and Get return 0, and the test goes on with the failure recorded.
    static const ArchiveBuildLayout::Field none{"", 0, 0};
    ADD_FAILURE() << "no field " << name;
    return none;
}

// Fills the field from its last byte to its first, so the most significant byte comes first: 5 in
// a field of 2 bytes becomes 00 05. Bits that do not fit the width are dropped.
void Put(std::vector<uint8_t>& bytes, const ArchiveBuildLayout::Field& field, uint64_t value)
{
    for (size_t i = field.width; i-- > 0; value >>= 8)
        bytes[field.offset + i] = static_cast<uint8_t>(value);
}

uint64_t Get(const std::vector<uint8_t>& bytes, const ArchiveBuildLayout::Field& field)
{
    uint64_t value = 0;
    for (size_t i = 0; i < field.width; ++i)
        value = (value << 8) | bytes[field.offset + i];
    return value;
}

// The highest peak any allocator reached; a buffer sized from a claim of
// gigabytes lifts it far above anything the tests before could have.
// Every allocator of the memory manager, once each.
std::vector<BaseAllocator*> AllAllocators()
{
    MemoryManager& manager = GetMemoryManager();
    std::vector<BaseAllocator*> allocators = {manager.GetFallbackHeap(), manager.GetTempAllocator()};
    for (int i = 0; i < manager.GetRegisteredAllocatorCount(); ++i)
        allocators.push_back(manager.GetRegisteredAllocator(i));
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        allocators.push_back(manager.GetAllocator(static_cast<MemLabel>(label)));
    // One allocator may serve several labels, and counting it twice would falsify the sum of held
    // bytes. Sorting by address also gives the same order on each call while the set stays the
    // same, which comparing peaks by index depends on.
    std::sort(allocators.begin(), allocators.end());
    allocators.erase(std::unique(allocators.begin(), allocators.end()), allocators.end());
    allocators.erase(std::remove(allocators.begin(), allocators.end(), nullptr), allocators.end());
    return allocators;
}

// Peaks, not current sizes, because a huge buffer that was freed again before the check still
// shows in them.
std::vector<size_t> AllocatorPeaks()
{
    std::vector<size_t> peaks;
    for (BaseAllocator* allocator : AllAllocators())
        peaks.push_back(allocator->GetPeakAllocatedMemorySize());
    return peaks;
}

// Bytes held by all allocators now.
size_t AllocatedEverywhere()
{
    size_t total = 0;
    for (BaseAllocator* allocator : AllAllocators())
        total += allocator->GetAllocatedMemorySize();
    return total;
}

// Pairs the lists by index, so both must come from the same set of allocators. The subtraction is
// unsigned and counts on peaks that do not fall.
size_t LargestPeakGrowth(const std::vector<size_t>& before)
{
    const std::vector<size_t> after = AllocatorPeaks();
    size_t growth = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        growth = std::max(growth, after[i] - before[i]);
    return growth;
}

// 64 MiB, about a 64th of the sizes claimed below: room for the real work of a test, but far too
// little for a buffer of the claimed size.
constexpr size_t kClaimSlack = 64ull << 20;

TEST_F(ArchiveHostileInputTest, ADamagedBlockIsDecodedOnceHoweverManyNodesAreReadFromIt)
{
    std::vector<ArchiveBuildNode> nodes;
    for (int i = 0; i < 40; ++i)
        nodes.push_back({"n" + std::to_string(i), std::string(1, static_cast<char>('a' + i % 26))});
    ArchiveBuildOptions options;
    options.blockCodes = {1};
    BuiltArchive built = BuildArchive(nodes, options);
    // The LZMA properties byte of the one block: no decoder takes 0xFF.
    built.bytes[built.layout.dataOffset] = 0xFF;

    ReaderPtr reader = MakeReader();
    // Opening succeeds because data blocks are not decoded until something reads from them.
    ASSERT_EQ(reader->Open(Write(built.bytes).c_str()), 0);
    for (const StorageNode& node : reader->directory)
    {
        // A new file object for each node, so the knowledge that the block is bad has to sit in
        // the reader they share. 40 node reads and one direct read fail, with a single decode.
        ArchiveReadFile file(reader.get(), &node);
        char byte = 0;
        uint64_t count = 0;
        EXPECT_FALSE(file.Read(1, &byte, &count)) << node.path.c_str();
    }
    EXPECT_EQ(ReadStream(*reader, 0, 40), "<read failed>");
    EXPECT_EQ(reader->GetCacheCounters().decodes, 1u);
}

TEST_F(ArchiveHostileInputTest, ALegacyDirectoryArrivingOverManyReadsIsParsedOnce)
{
    // The path alone fills 64 pieces of 4096 bytes. Parsing from the start again with each piece
    // would show in the parse count.
    const std::string longPath(256 * 1024, 'p');
    ArchiveBuildOptions options;
    options.form = ArchiveBuildForm::kLegacyWeb;
    const BuiltArchive built = BuildArchive({{longPath, "tail"}, {"b", "bytes"}}, options);

    ReaderPtr reader = MakeReader();
    ASSERT_EQ(reader->Open(Write(built.bytes).c_str()), 0);
    // Opening this form does not yet give the directory; it lies in the data and becomes known as
    // the reads below go on.
    ASSERT_FALSE(reader->directoryRead);
    std::vector<char> piece(4096);
    uint64_t offset = 0;
    while (!reader->directoryRead)
    {
        uint64_t count = 0;
        ASSERT_TRUE(reader->Read(offset, piece.size(), piece.data(), &count));
        // Without progress the directory would never complete, so an empty read has to end the
        // loop.
        ASSERT_GT(count, 0u);
        offset += count;
    }
    EXPECT_EQ(reader->GetDirectoryParseCount(), 1u);
    ASSERT_EQ(reader->directory.size(), 2u);
    EXPECT_EQ(reader->directory[0].path.size(), longPath.size());
    EXPECT_EQ(ReadStream(*reader, static_cast<uint64_t>(reader->directory[1].offset), 5), "bytes");
}

TEST_F(ArchiveHostileInputTest, ABlocksInfoClaimingGigabytesIsDecodedIntoWhatItHolds)
{
    // Enough incompressible names that the compressed blocks info may
    // honestly claim 4 GiB.
    std::vector<ArchiveBuildNode> nodes;
    // 24 random bytes for each of 12000 names, 288000 in all. Written as hex they double in length
    // but still cannot be packed much below 288000 bytes, which is above the 262144 asserted
    // below.
    const std::string noise = MakeTestBytes(12000 * 24, 7, 0);
    for (size_t i = 0; i < 12000; ++i)
    {
        std::string name;
        for (size_t j = 0; j < 24; ++j)
        {
            char hex[3];
            // The cast matters where char is signed: a negative value would be widened and print
            // as ffffff and more, not as two digits.
            std::snprintf(hex, sizeof(hex), "%02x", static_cast<uint8_t>(noise[i * 24 + j]));
            name += hex;
        }
        nodes.push_back({name, ""});
    }
    ArchiveBuildOptions options;
    options.blocksInfoCompression = 1;
    BuiltArchive built = BuildArchive(nodes, options);
    ASSERT_GE(Get(built.bytes, FindField(built, "blocks info compressed size")), 262144u);
    // Just the claim changes, the packed bytes stay whole. Decoding yields far less than claimed,
    // and Open has to report that as a failure.
    Put(built.bytes, FindField(built, "blocks info uncompressed size"), 0xFFFFFFFFu);

    const std::string path = Write(built.bytes);
    // Taken after the archive is built, so the memory used for building is already in the peaks
    // and does not count as growth.
    const std::vector<size_t> before = AllocatorPeaks();
    LogCapture log;
    ReaderPtr reader = MakeReader();
    EXPECT_EQ(reader->Open(path.c_str()), 1);
    EXPECT_TRUE(log.Contains(path));
    EXPECT_LT(LargestPeakGrowth(before), kClaimSlack);
}

TEST_F(ArchiveHostileInputTest, ADataBlockClaimingGigabytesFailsItsReadWithoutTheBuffer)
{
    ArchiveBuildOptions options;
    options.blockCodes = {1};
    // Blocks of 1 MiB put all 300000 bytes into one block, so the changed size belongs to the
    // block that is read.
    options.blockSize = 1 << 20;
    BuiltArchive built = BuildArchive({{"noise", MakeTestBytes(300000, 9, 0)}}, options);
    Put(built.bytes, FindField(built, "block uncompressed size"), 0xFFFFFFF0u);

    const std::string path = Write(built.bytes);
    const std::vector<size_t> before = AllocatorPeaks();
    ReaderPtr reader = MakeReader();
    // The claimed size does not stop the archive from opening; the read that needs the block is
    // what fails.
    ASSERT_EQ(reader->Open(path.c_str()), 0);
    EXPECT_EQ(ReadStream(*reader, 0, 100), "<read failed>");
    EXPECT_LT(LargestPeakGrowth(before), kClaimSlack);
}

// Reads of one byte in each of many blocks keep at most the cache's budget
// decoded, dropping the blocks used least recently first.
TEST_F(ArchiveHostileInputTest, TheBlockCacheKeepsItsBudgetAndDropsTheLeastRecentlyUsedBlock)
{
    constexpr uint32_t kBlock = 64 * 1024;
    // Twice as many blocks as the budget holds, so a cache that dropped nothing would end at
    // double the budget.
    const size_t blockCount = 2 * ArchiveStorageReader::kCacheBudgetBytes / kBlock;
    ArchiveBuildOptions options;
    options.blockSize = kBlock;
    const BuiltArchive built = BuildArchive({{"stream", MakeTestBytes(blockCount * kBlock, 11)}}, options);
    ReaderPtr reader = MakeReader();
    ASSERT_EQ(reader->Open(Write(built.bytes).c_str()), 0);
    ASSERT_EQ(reader->blocksInfo.blocks.size(), blockCount);

    const size_t before = AllocatedEverywhere();
    // One byte from each block in turn, so every read needs a block not used before.
    for (size_t block = 0; block < blockCount; ++block)
        ASSERT_EQ(ReadStream(*reader, block * kBlock + 1, 1), built.stream.substr(block * kBlock + 1, 1));
    // Four blocks, 256 KiB, are allowed on top of the budget for what the reader holds besides
    // cached blocks.
    EXPECT_LE(AllocatedEverywhere() - before, ArchiveStorageReader::kCacheBudgetBytes + 4 * kBlock);

    // The counters are compared with this snapshot. The last block was read just now and must be a
    // hit; block 0 is the one unused the longest, so it was dropped and must be decoded again.
    const ArchiveStorageReader::CacheCounters start = reader->GetCacheCounters();
    EXPECT_EQ(ReadStream(*reader, (blockCount - 1) * kBlock + 7, 1),
              built.stream.substr((blockCount - 1) * kBlock + 7, 1));
    EXPECT_EQ(reader->GetCacheCounters().hits, start.hits + 1);
    EXPECT_EQ(ReadStream(*reader, 7, 1), built.stream.substr(7, 1));
    EXPECT_EQ(reader->GetCacheCounters().decodes, start.decodes + 1);
}

TEST_F(ArchiveHostileInputTest, AnUnknownCompressionCodeIsNamedAsSuch)
{
    const BuiltArchive intact = BuildArchive(SampleNodes(), ArchiveBuildOptions());
    const ArchiveBuildLayout::Field& blockSize = FindField(intact, "block compressed size");
    // The layout is not asked for the flags: they are the 2 bytes right behind the block's
    // compressed size, so the field is made from that one.
    const ArchiveBuildLayout::Field blockFlags{"block flags", blockSize.offset + blockSize.width, 2};
    const ArchiveBuildLayout::Field& headerFlags = FindField(intact, "flags");
    struct Case
    {
        const ArchiveBuildLayout::Field* field;
        uint64_t value;
    };
    // The code sits in the low six bits, so 0x3F is code 63. For the header those bits are cleared
    // and set to 7, while the higher flags stay, so the archive differs in its compression code
    // alone.
    const Case cases[] = {
        {&blockFlags, 5},
        {&blockFlags, 0x3F},
        {&headerFlags, (Get(intact.bytes, headerFlags) & ~0x3Full) | 7},
    };
    for (const Case& c : cases)
    {
        // A new copy for each case, so that one changed field is tested at a time.
        std::vector<uint8_t> bytes = intact.bytes;
        Put(bytes, *c.field, c.value);
        const std::string path = Write(bytes);
        LogCapture log;
        ReaderPtr reader = MakeReader();
        EXPECT_EQ(reader->Open(path.c_str()), -1) << c.field->name;
        const unsigned code = static_cast<unsigned>(c.value & 0x3F);
        EXPECT_TRUE(log.Contains("unsupported compression (code " + std::to_string(code) + "): " + path))
            << c.field->name;
        // The bytes are all there, so the message must not blame a file that is too short.
        EXPECT_FALSE(log.Contains("truncated"));
    }
}
}
