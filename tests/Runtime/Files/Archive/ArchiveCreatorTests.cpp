// The creator's archives: block cutting, stored fallbacks, node checks, the
// CRC, the header it writes, and its output read back by the reader.
#include "Runtime/Files/Archive/ArchiveReadFile.h"
#include "Runtime/Files/Archive/ArchiveStorageCreator.h"
#include "tests/Runtime/Files/Archive/ArchiveTestSupport.h"
#include "tests/support/Log/LogCapture.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace
{
class ArchiveCreatorTest : public FileSystemFixture
{
};

// Gathers the sizes in block order, so one comparison covers both the number of blocks and where
// each was cut.
std::vector<uint32_t> UncompressedSizes(const ArchiveBlocksInfo& info)
{
    std::vector<uint32_t> sizes;
    for (const StorageBlock& block : info.blocks)
        sizes.push_back(block.uncompressedSize);
    return sizes;
}

// Two runs in one archive, one that shrinks and one that does not, followed through cutting,
// storing, the CRC and reading back.
TEST_F(ArchiveCreatorTest, ChunkedLz4RunCutsBlocksAndStoresWhatDoesNotShrink)
{
    const std::string compressible = MakeTestBytes(300000, 11);
    const std::string incompressible = MakeTestBytes(140000, 12, 0);
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Open(Child("a.kovex3d").c_str(), false, false));
    ASSERT_TRUE(creator.BeginBlock(kCompressionLz4, 5, 131072));
    // Pieces of 1000 do not line up with blocks of 131072: the piece starting at 131000 gives 72
    // bytes to the first block and 928 to the second.
    for (size_t at = 0; at < compressible.size(); at += 1000)
        ASSERT_TRUE(creator.AddData(compressible.data() + at, std::min<size_t>(1000, compressible.size() - at)));
    // A new begin closes the open block instead of filling it up. The first run ends with a block
    // of 37856 bytes, and the second starts on a fresh one.
    ASSERT_TRUE(creator.BeginBlock(kCompressionLz4, 5, 131072));
    ASSERT_TRUE(creator.AddData(incompressible.data(), incompressible.size()));
    ASSERT_TRUE(creator.AddNode("one", 4, 0, compressible.size()));
    // Node offsets count uncompressed bytes from the start of the whole stream, across both runs,
    // so this node begins at 300000.
    ASSERT_TRUE(creator.AddNode("two", 0, compressible.size(), incompressible.size()));
    uint32_t crc = 0;
    ASSERT_TRUE(creator.Finish(&crc));

    const ArchiveBlocksInfo& info = creator.GetBlocksInfo();
    // 300000 is 2 * 131072 + 37856, and 140000 is 131072 + 8928.
    EXPECT_EQ(UncompressedSizes(info), (std::vector<uint32_t>{131072, 131072, 37856, 131072, 8928}));
    EXPECT_LT(info.blocks[0].compressedSize, info.blocks[0].uncompressedSize);
    EXPECT_EQ(info.blocks[3].compressedSize, info.blocks[3].uncompressedSize);
    // The block keeps the LZ4 code although its two sizes are equal, so the code alone does not
    // tell whether a block's data is really compressed.
    EXPECT_EQ(info.blocks[3].flags, kCompressionLz4);
    const std::string all = compressible + incompressible;
    // The CRC covers the uncompressed bytes in the order they were added; block cuts and
    // compression have no effect on it.
    EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(all.data()), all.size()));

    ReaderPtr reader = MakeReader();
    ASSERT_EQ(reader->Open(Child("a.kovex3d").c_str()), 0);
    EXPECT_TRUE(ReadStream(*reader, 0, all.size()) == all);
}

// Tries the four combinations of the two Open switches. In the expected header flags 0x40 is
// constant, 0x80 is present exactly when infoAfterHeader is false, and 0x100 exactly when web is
// true: 0x40 + 0x80 + 0x100 gives 0x1C0.
TEST_F(ArchiveCreatorTest, EveryPlacementReadsBackWithTheHeaderItPromises)
{
    struct Placement
    {
        bool infoAfterHeader;
        bool web;
        uint32_t flags;
    };
    const std::vector<ArchiveBuildNode> nodes = SampleNodes();
    for (const Placement& placement : {Placement{false, false, 0xC0}, Placement{true, false, 0x40},
                                       Placement{false, true, 0x1C0}, Placement{true, true, 0x140}})
    {
        // Printed in decimal, so 0xC0 shows as 192 and 0x1C0 as 448.
        SCOPED_TRACE(placement.flags);
        const std::string path = Child("placed.kovex3d");
        ArchiveStorageCreator creator;
        ASSERT_TRUE(creator.Open(path.c_str(), placement.infoAfterHeader, placement.web));
        ASSERT_TRUE(creator.BeginBlock(kCompressionLz4, 5, 65536));
        int64_t offset = 0;
        for (const ArchiveBuildNode& node : nodes)
        {
            ASSERT_TRUE(creator.AddData(node.bytes.data(), node.bytes.size()));
            ASSERT_TRUE(creator.AddNode(node.path.c_str(), node.flags, offset, node.bytes.size()));
            // Lays the nodes end to end in the one run begun above. An empty node leaves the
            // offset alone and shares it with the node after it.
            offset += node.bytes.size();
        }
        ASSERT_TRUE(creator.Finish(nullptr));
        // Once Finish has succeeded, no file with the .tmp suffix may remain beside the archive.
        EXPECT_FALSE(DiskPathExists(path + ".tmp"));
        const std::string file = ReadDiskFile(path);
        EXPECT_EQ(creator.GetHeader().flags, placement.flags);
        EXPECT_EQ(creator.GetHeader().totalSize, file.size());

        ReaderPtr reader = MakeReader();
        ASSERT_EQ(reader->Open(path.c_str()), 0);
        EXPECT_EQ(reader->header.flags, placement.flags);
        EXPECT_EQ(reader->header.totalSize, file.size());
        // Must stop the test on a mismatch, because the loop below indexes both lists together.
        // The directory is expected in the order the nodes were added.
        ASSERT_EQ(reader->directory.size(), nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            ArchiveReadFile node(reader.get(), &reader->directory[i]);
            std::string bytes(nodes[i].bytes.size(), '\0');
            uint64_t count = 0;
            ASSERT_TRUE(node.Read(bytes.size(), bytes.data(), &count));
            EXPECT_TRUE(bytes == nodes[i].bytes);
            EXPECT_EQ(reader->directory[i].flags, nodes[i].flags);
        }
    }
}

TEST_F(ArchiveCreatorTest, CrcOfAbcInAnyPiecesAndAStreamedStoredBlock)
{
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Open(Child("s.kovex3d").c_str(), false, false));
    ASSERT_TRUE(creator.BeginStreamedBlock(kCompressionNone, 0));
    ASSERT_TRUE(creator.AddData("a", 1));
    ASSERT_TRUE(creator.AddData("bc", 2));
    ASSERT_TRUE(creator.AddNode("abc", 0, 0, 3));
    uint32_t crc = 0;
    ASSERT_TRUE(creator.Finish(&crc));
    // The standard CRC-32 of "abc", the same whether the bytes arrive as one piece or as "a" and
    // "bc".
    EXPECT_EQ(crc, 0x352441C2u);
    ASSERT_EQ(creator.GetBlocksInfo().blocks.size(), 1u);
    EXPECT_EQ(creator.GetBlocksInfo().blocks[0].uncompressedSize, 3u);
    // In a block's flags 0x40 marks a streamed block; the chunked LZ4 blocks above carry their
    // code alone. This is a separate field from the header flags, which use 0x40 as well.
    EXPECT_EQ(creator.GetBlocksInfo().blocks[0].flags, 0x40);

    ReaderPtr reader = MakeReader();
    ASSERT_EQ(reader->Open(Child("s.kovex3d").c_str()), 0);
    EXPECT_EQ(ReadStream(*reader, 0, 3), "abc");
}

TEST_F(ArchiveCreatorTest, OnlyStoredOrLz4ChunksAndStoredStreamsBeginAndTheyReadBackInPiecesAndWhole)
{
    const std::string compressible = MakeTestBytes(700000, 31);
    const std::string incompressible = MakeTestBytes(90000, 32, 0);
    const std::string all = compressible + incompressible;
    // There is no LZMA or LZ4HC coder, and LZ4 has no stream: every other
    // begin is refused without a message of its own, and the data that
    // follows it finds no block begun.
    const struct
    {
        int code;
        bool streamed;
        bool begins;
    } cases[] = {
        {kCompressionNone, false, true},
        {kCompressionNone, true, true},
        {kCompressionLzma, false, false},
        {kCompressionLzma, true, false},
        {kCompressionLz4, false, true},
        {kCompressionLz4, true, false},
        {kCompressionLz4HC, false, false},
        {kCompressionLz4HC, true, false},
        {4, false, false},
        {4, true, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << test.code << (test.streamed ? " streamed" : " chunked"));
        const std::string path = Child("begun.kovex3d");
        ArchiveStorageCreator creator;
        ASSERT_TRUE(creator.Open(path.c_str(), false, false));
        // Starts after Open, so the later checks for an empty log concern the begin and what
        // follows it.
        LogCapture log;
        const bool begun =
            test.streamed ? creator.BeginStreamedBlock(test.code, 1) : creator.BeginBlock(test.code, 1, 131072);
        ASSERT_EQ(begun, test.begins);
        if (!begun)
        {
            // The text after << is evaluated only when the check fails, so Messages()[0] is not
            // touched while the list is empty.
            EXPECT_TRUE(log.Empty()) << log.Messages()[0];
            EXPECT_FALSE(creator.AddData(all.data(), 10));
            EXPECT_EQ(
                log.CountExactly("BeginBlock must be called before adding any data to the archive '" + path + "'!"),
                1u);
            // A refused begin leaves nothing to finish or read back, so the creator is dropped
            // here and the next case opens the same path again.
            continue;
        }
        for (size_t at = 0; at < all.size(); at += 50000)
            ASSERT_TRUE(creator.AddData(all.data() + at, std::min<size_t>(50000, all.size() - at)));
        ASSERT_TRUE(creator.AddNode("one", 4, 0, compressible.size()));
        ASSERT_TRUE(creator.AddNode("two", 0, compressible.size(), incompressible.size()));
        uint32_t crc = 0;
        ASSERT_TRUE(creator.Finish(&crc));
        EXPECT_TRUE(log.Empty());
        EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(all.data()), all.size()));
        const ArchiveBlocksInfo& info = creator.GetBlocksInfo();
        // 790000 bytes make six blocks of 131072 and a last one of 3568, while a streamed block
        // takes everything whatever its length.
        ASSERT_EQ(info.blocks.size(), test.streamed ? 1u : 7u);
        EXPECT_EQ(info.blocks[0].GetCompression(), uint32_t(test.code));
        EXPECT_EQ(info.blocks[0].IsStreamed(), test.streamed);
        // Compares two truths: the first block holds compressible data, so it must shrink with LZ4
        // and must keep its size when stored.
        EXPECT_EQ(info.blocks[0].compressedSize < info.blocks[0].uncompressedSize, test.code == kCompressionLz4);

        ReaderPtr reader = MakeReader();
        ASSERT_EQ(reader->Open(path.c_str()), 0);
        // False for the streamed case too, since its block is stored and not compressed.
        EXPECT_FALSE(reader->HasStreamedCompressedBlocks());
        std::string pieces;
        // Steps of 70001 cross block edges; the second read, for one, spans 131072. The last
        // starts at 770011 with 19989 bytes left, so ReadStream has to return just those.
        for (uint64_t offset = 0; offset < all.size(); offset += 70001)
            pieces += ReadStream(*reader, offset, 70001);
        EXPECT_TRUE(pieces == all);
        // Goes back near the start after the stream was read to its end, so reads need not move
        // forward.
        EXPECT_TRUE(ReadStream(*reader, 1000, 5000) == all.substr(1000, 5000));
    }
}

TEST_F(ArchiveCreatorTest, RefusalsReportTheirReason)
{
    // One call, or a chain of calls, that must end in false on a newly opened creator. `message`
    // is a part of the expected log text; null means that the log is not checked.
    struct Refusal
    {
        const char* name;
        bool (*act)(ArchiveStorageCreator&);
        const char* message;
    };
    // Rows with several nodes join the calls with &&, so the last is the one meant to be refused.
    // The duplicate "a" covers 200 to 201, clear of the first, so just its name can be at fault.
    // In the row across two nodes, "b" covers 90 to 210 and touches both others; "c" is named
    // because it was added first, though "a" lies lower. The two rows for finishing without a
    // block check separate messages of the same call.
    const std::vector<Refusal> refusals = {
        {"data before a begin", [](ArchiveStorageCreator& c) { return c.AddData("x", 1); },
         "BeginBlock must be called before adding any data"},
        {"duplicate node",
         [](ArchiveStorageCreator& c) { return c.AddNode("a", 0, 0, 100) && c.AddNode("a", 0, 200, 1); },
         "Node 'a' already exists in the archive"},
        {"overlapping node",
         [](ArchiveStorageCreator& c) { return c.AddNode("a", 0, 0, 100) && c.AddNode("b", 0, 50, 10); },
         "Node 'b' overlaps with existing node 'a' in the archive"},
        {"empty node inside another",
         [](ArchiveStorageCreator& c) { return c.AddNode("a", 0, 0, 100) && c.AddNode("e", 0, 40, 0); },
         "Node 'e' overlaps with existing node 'a'"},
        {"range over an empty node",
         [](ArchiveStorageCreator& c) { return c.AddNode("e", 0, 40, 0) && c.AddNode("b", 0, 30, 20); },
         "Node 'b' overlaps with existing node 'e'"},
        {"range across two nodes, named by the first added",
         [](ArchiveStorageCreator& c)
         { return c.AddNode("c", 0, 200, 50) && c.AddNode("a", 0, 0, 100) && c.AddNode("b", 0, 90, 120); },
         "Node 'b' overlaps with existing node 'c'"},
        {"LZ4HC chunks", [](ArchiveStorageCreator& c) { return c.BeginBlock(kCompressionLz4HC, 0, 1024); }, nullptr},
        {"finish without a block", [](ArchiveStorageCreator& c) { return c.Finish(nullptr); },
         "Unable to process final block of to archive file"},
        {"finish without a block names the missing begin", [](ArchiveStorageCreator& c) { return c.Finish(nullptr); },
         "BeginBlock must be called before adding any data to the archive"},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        LogCapture log;
        ArchiveStorageCreator creator;
        ASSERT_TRUE(creator.Open(Child("r.kovex3d").c_str(), false, false));
        EXPECT_FALSE(refusal.act(creator));
        if (refusal.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(refusal.message));
        }
    }

    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Open(Child("ok.kovex3d").c_str(), false, false));
    EXPECT_TRUE(creator.AddNode("a", 0, 0, 100));
    EXPECT_TRUE(creator.AddNode("b", 0, 100, 10));
    // An empty node may sit on an edge, here where "a" ends and "b" starts, but not inside a node,
    // as the refused one at 40 shows. "before" does the same at offset 0.
    EXPECT_TRUE(creator.AddNode("e", 0, 100, 0));

    EXPECT_TRUE(creator.AddNode("before", 0, 0, 0));
    EXPECT_TRUE(creator.AddNode("d", 0, 110, 5));

    LogCapture log;
    ArchiveStorageCreator unopened;
    // Open does not create missing parent folders; it fails and reports it.
    EXPECT_FALSE(unopened.Open(Child("missing/folder/x.kovex3d").c_str(), false, false));
    EXPECT_TRUE(log.Contains("Unable to open archive file for writing"));
}

TEST_F(ArchiveCreatorTest, ADirectoryOfManyNodesIsCheckedAgainstNeighboursOnly)
{
    // Each node used to be compared with every node before it: at this
    // count that takes far longer than the test may run.
    constexpr int64_t kNodes = 400000;
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Open(Child("many.kovex3d").c_str(), false, false));
    int added = 0;
    // Adds from the highest offset down. Even nodes cover 10 bytes and odd ones are empty, each
    // placed exactly where the even node below it ends, so all of them must be accepted.
    for (int64_t i = kNodes - 1; i >= 0; --i)
        added += creator.AddNode(("n" + std::to_string(i)).c_str(), 0, 10 * i, i % 2 == 0 ? 10 : 0);
    EXPECT_EQ(added, kNodes);
    LogCapture log;
    // Covers 3999985 to 3999995, which overlaps n399998 (3999980 to 3999990) and also spans the
    // empty n399999 at 3999990. The message names n399999 because the descending loop added it
    // first.
    EXPECT_FALSE(creator.AddNode("late", 0, 10 * kNodes - 15, 10));
    EXPECT_TRUE(log.Contains("Node 'late' overlaps with existing node 'n399999'"));
}
}
