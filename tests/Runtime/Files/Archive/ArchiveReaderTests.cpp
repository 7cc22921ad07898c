// Every form the reader accepts, read back byte for byte: whole nodes,
// random ranges, reads across blocks, and many threads on one reader.
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Files/Archive/ArchiveReadFile.h"
#include "tests/Runtime/Files/Archive/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
// The name goes to SCOPED_TRACE in the loops over these cases, so a failure tells which form it
// belongs to.
struct FormCase
{
    const char* name;
    ArchiveBuildOptions options;
};

// The table is built anew on each call. A row added here is picked up by both the single-threaded
// and the eight-thread test.
std::vector<FormCase> FormCases()
{
    // The trailing arguments are positional, so a row that sets a later one must spell out those
    // before it: the StreamedLzma row passes false and 0 only to reach streamed. The legacy rows
    // give no block codes at all.
    auto options = [](ArchiveBuildForm form, std::vector<uint32_t> codes, bool atEnd = false, uint32_t infoCode = 0,
                      bool streamed = false)
    {
        ArchiveBuildOptions built;
        built.form = form;
        built.blockCodes = codes;
        built.blocksInfoAtEnd = atEnd;
        built.blocksInfoCompression = infoCode;
        built.streamed = streamed;
        built.blockSize = kSampleBlockSize;
        return built;
    };
    return {
        {"Lz4InfoAfterHeader", options(ArchiveBuildForm::kCurrent, {2})},
        {"Lz4InfoAtEnd", options(ArchiveBuildForm::kCurrent, {2}, true)},
        {"Lz4HC", options(ArchiveBuildForm::kCurrent, {3})},
        {"Lzma", options(ArchiveBuildForm::kCurrent, {1})},
        {"Stored", options(ArchiveBuildForm::kCurrent, {0})},
        {"MixedCodes", options(ArchiveBuildForm::kCurrent, {2, 0, 1, 3})},
        {"StreamedLzma", options(ArchiveBuildForm::kCurrent, {1}, false, 0, true)},
        {"InfoLz4", options(ArchiveBuildForm::kCurrent, {2}, false, 2)},
        {"InfoLz4HCAtEnd", options(ArchiveBuildForm::kCurrent, {2}, true, 3)},
        {"InfoLzma", options(ArchiveBuildForm::kCurrent, {1}, false, 1)},
        {"WebSignature", options(ArchiveBuildForm::kCurrentWeb, {2})},
        {"WebSignatureInfoAtEnd", options(ArchiveBuildForm::kCurrentWeb, {1}, true)},
        {"LegacyWeb", options(ArchiveBuildForm::kLegacyWeb, {})},
        {"LegacyRaw", options(ArchiveBuildForm::kLegacyRaw, {})},
        {"ArchiveV5", options(ArchiveBuildForm::kArchiveV5, {2, 1, 0})},
    };
}

class ArchiveReaderTest : public FileSystemFixture
{
protected:
    // Writes the built bytes to a file in the test's folder and opens a new reader on it; Open
    // answers 0 on success. The check is an EXPECT because ASSERT macros return without a value
    // and cannot stand in a function that returns one. The default name is overwritten by the next
    // call, so a test that keeps two readers open at once must pass a second name.
    ReaderPtr OpenBuilt(const BuiltArchive& built, const std::string& name = "archive.kovex3d")
    {
        WriteBytesFile(Child(name), built.bytes);
        ReaderPtr reader = MakeReader();
        EXPECT_EQ(reader->Open(Child(name).c_str()), 0);
        return reader;
    }
};

// The legacy web directory is only known after the body's start was read.
void ReadDirectoryIfNeeded(ArchiveStorageReader& reader)
{
    // Does nothing for forms whose directory is already known after Open. For the others the bytes
    // read are thrown away: the read matters only because it fills in reader.directory.
    if (!reader.directoryRead)
        ReadStream(reader, 0, 4096);
}

TEST_F(ArchiveReaderTest, EveryFormReadsNodesRangesAndCrossBlockSpansAsWritten)
{
    const std::vector<ArchiveBuildNode> nodes = SampleNodes();
    // The seed is fixed and the sequence of mt19937 is set by the standard, so a failing range
    // comes back on the next run. The generator lives outside the loop, which gives each form
    // different ranges.
    std::mt19937 random(7);
    for (const FormCase& form : FormCases())
    {
        SCOPED_TRACE(form.name);
        const BuiltArchive built = BuildArchive(nodes, form.options);
        ReaderPtr reader = OpenBuilt(built);
        ReadDirectoryIfNeeded(*reader);
        ASSERT_TRUE(reader->directoryRead);
        // These two are ASSERTs because the loop below indexes directory by the position of the
        // built node; a shorter directory would be read out of bounds.
        ASSERT_EQ(reader->directory.size(), nodes.size());
        EXPECT_EQ(reader->GetUncompressedSize(), built.stream.size());

        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const StorageNode& node = reader->directory[i];
            EXPECT_EQ(node.path, nodes[i].path.c_str());
            // The file is given a pointer to the node inside the reader's directory, so the
            // directory must not change while the file is in use.
            ArchiveReadFile file(reader.get(), &node);
            std::string whole(node.size, '\0');
            uint64_t count = 0;
            ASSERT_TRUE(file.Read(whole.size(), whole.data(), &count));
            EXPECT_EQ(count, nodes[i].bytes.size());
            EXPECT_TRUE(whole == nodes[i].bytes) << node.path.c_str();
        }
        // Random ranges, many of them across a block's end.
        for (int i = 0; i < 40; ++i)
        {
            // The modulo keeps the offset inside the stream, so substr below cannot throw.
            const uint64_t offset = random() % built.stream.size();
            // Sizes run from 0 to 39999 and may pass the stream's end. There substr cuts the
            // expected text short, and the reader has to do the same: in a stream of 50000 bytes,
            // offset 45000 with size 20000 must give 5000 bytes, not a failure.
            const uint64_t size = random() % 40000;
            const std::string expected = built.stream.substr(offset, size);
            ASSERT_TRUE(ReadStream(*reader, offset, size) == expected) << offset << "+" << size;
        }
        // The stream's end: nothing to read there; an empty read before it.
        EXPECT_EQ(ReadStream(*reader, built.stream.size(), 10), "<read failed>");
        // A size of 0 is a success with no bytes, unlike the read at the stream's end, which
        // fails.
        EXPECT_EQ(ReadStream(*reader, 5, 0), "");
    }
}

// Compares checksums in place of the bytes: each thread runs a CRC over what it read, and all
// eight must equal the CRC of the built stream. A block handed to one thread while another still
// changes it would show up as a different CRC.
TEST_F(ArchiveReaderTest, EightThreadsOnOneReaderReadTheSameBytes)
{
    const std::vector<ArchiveBuildNode> nodes = SampleNodes();
    for (const FormCase& form : FormCases())
    {
        if (form.options.form == ArchiveBuildForm::kLegacyWeb)
            continue; // read by one converter thread only
        SCOPED_TRACE(form.name);
        const BuiltArchive built = BuildArchive(nodes, form.options);
        ReaderPtr reader = OpenBuilt(built);
        const uint32_t expected = CRC32End(CRC32Update(CRC32Begin(), built.stream.data(), built.stream.size()));
        // One slot for each thread, so no lock is needed; the vector must not be resized while
        // they run. A slot still at 0 means that the thread gave up on a failed read.
        std::vector<uint32_t> results(8, 0);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < results.size(); ++t)
        {
            // t is captured by value because the loop goes on changing it. The rest is captured by
            // reference, which holds because the threads are joined before any of it goes out of
            // scope.
            threads.emplace_back(
                [&, t]
                {
                    // Each thread walks the stream in its own piece size.
                    const uint64_t piece = 1000 + 2719 * t;
                    // Pieces are 1000 bytes for thread 0, 3719 for thread 1 and 20033 for thread
                    // 7, so the threads soon drift apart and ask for different blocks at the same
                    // time.
                    std::string bytes(piece, '\0');
                    uint32_t crc = CRC32Begin();
                    for (uint64_t offset = 0; offset < built.stream.size(); offset += piece)
                    {
                        uint64_t count = 0;
                        if (!reader->Read(offset, piece, bytes.data(), &count))
                            return;
                        // Uses count and not piece, since the last piece is usually short and the
                        // rest of the buffer still holds older bytes.
                        crc = CRC32Update(crc, bytes.data(), count);
                    }
                    results[t] = CRC32End(crc);
                });
        }
        // Joining comes first: only then are the writes to results visible here.
        for (std::thread& thread : threads)
            thread.join();
        for (uint32_t result : results)
            EXPECT_EQ(result, expected);
    }
}

// All eight ranges lie within bytes 100 to 5106 and overlap almost wholly, so they need the same
// block. The decode count must be 1 however the threads are scheduled, whether they meet during
// the decode or come after it.
TEST_F(ArchiveReaderTest, AThreadAskingForABlockBeingDecodedSharesThatDecode)
{
    ArchiveBuildOptions options;
    options.blockCodes = {1};
    const BuiltArchive built = BuildArchive({{"a", MakeTestBytes(60000, 9)}}, options);
    ReaderPtr reader = OpenBuilt(built);
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] { results[t] = ReadStream(*reader, 100 + t, 5000); });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < results.size(); ++t)
        EXPECT_TRUE(results[t] == built.stream.substr(100 + t, 5000));
    EXPECT_EQ(reader->GetCacheCounters().decodes, 1u);
}

TEST_F(ArchiveReaderTest, StreamedBlockReadsForwardOnceAndRestartsWhenReadBackwards)
{
    ArchiveBuildOptions options;
    options.blockCodes = {1};
    options.streamed = true;
    // Larger than the 300000-byte body, so the whole body sits in a single streamed block and the
    // decode counter speaks for that block alone.
    options.blockSize = 400000;
    const BuiltArchive built = BuildArchive({{"body", MakeTestBytes(300000, 4)}}, options);
    ReaderPtr reader = OpenBuilt(built);
    EXPECT_TRUE(reader->HasStreamedCompressedBlocks());

    std::string forward;
    for (uint64_t offset = 0; offset < built.stream.size(); offset += 1000)
        forward += ReadStream(*reader, offset, 1000);
    EXPECT_TRUE(forward == built.stream);
    // One decode started the stream; every later piece continued it.
    EXPECT_EQ(reader->GetCacheCounters().decodes, 1u);

    // The reader now stands at the stream's end. Going back to offset 1000 cannot continue the
    // running decode, so the counter, which adds up over the reader's life, goes from 1 to 2.
    EXPECT_TRUE(ReadStream(*reader, 1000, 1000) == built.stream.substr(1000, 1000));
    EXPECT_EQ(reader->GetCacheCounters().decodes, 2u);
}

TEST_F(ArchiveReaderTest, StreamedLz4BlocksOpenButNoReadDecodesThemWhateverTheirBytes)
{
    // LZ4 has no stream decoder: a streamed LZ4 or LZ4HC block fails every
    // read that reaches it, whether it holds the block coder's output or a
    // frame as a stream coder writes it. The stored block before it and
    // the same bytes unstreamed read as usual.
    const std::vector<ArchiveBuildNode> nodes = {{"body", MakeTestBytes(300000, 4), 4}};
    const struct
    {
        uint32_t code;
        bool frames;
    } cases[] = {{2, false}, {2, true}, {3, false}, {3, true}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << test.code << (test.frames ? " frames" : " blocks"));
        ArchiveBuildOptions options;
        // With blocks of 100000 bytes the stored block covers offsets 0 to 99999 and the block
        // under test starts at 100000, which is where the offsets below come from.
        options.blockCodes = {0, test.code};
        options.blockSize = 100000;
        options.streamed = true;
        options.lz4Frames = test.frames;
        const BuiltArchive built = BuildArchive(nodes, options);
        ReaderPtr reader = OpenBuilt(built);
        // Opening succeeds and the directory is there; only reading the block's data fails.
        ASSERT_TRUE(reader->directoryRead);
        EXPECT_TRUE(reader->HasStreamedCompressedBlocks());
        EXPECT_TRUE(ReadStream(*reader, 0, 1000) == built.stream.substr(0, 1000));
        // The second round shows that a failed decode leaves nothing behind that a later read
        // would take for good data.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            EXPECT_TRUE(ReadStream(*reader, 100000, 1000) == "<read failed>");
            EXPECT_TRUE(ReadStream(*reader, 150000, 1) == "<read failed>");
            // A read that starts in the stored block stops at the streamed one.
            EXPECT_TRUE(ReadStream(*reader, 99000, 2000) == "<read failed>");
        }
        // The node spans both blocks, so reading it whole through the file fails too, although its
        // first 100000 bytes are readable.
        ArchiveReadFile file(reader.get(), &reader->directory[0]);
        std::string whole(nodes[0].bytes.size(), '\0');
        uint64_t count = 0;
        EXPECT_FALSE(file.Read(whole.size(), whole.data(), &count));

        options.streamed = false;
        const BuiltArchive unstreamed = BuildArchive(nodes, options);
        // The first reader is still open on the default name, so this archive gets a file of its
        // own.
        ReaderPtr control = OpenBuilt(unstreamed, "unstreamed.kovex3d");
        EXPECT_FALSE(control->HasStreamedCompressedBlocks());
        EXPECT_TRUE(ReadStream(*control, 0, unstreamed.stream.size()) == unstreamed.stream);
    }
}

TEST_F(ArchiveReaderTest, LegacyWebDirectoryCompletesInOneReadOrOverSeveral)
{
    const std::vector<ArchiveBuildNode> nodes = SampleNodes();
    ArchiveBuildOptions options;
    options.form = ArchiveBuildForm::kLegacyWeb;
    const BuiltArchive built = BuildArchive(nodes, options);
    for (uint64_t piece : {uint64_t(4096), uint64_t(7)})
    {
        SCOPED_TRACE(piece);
        ReaderPtr reader = OpenBuilt(built);
        EXPECT_FALSE(reader->directoryRead);
        uint64_t offset = 0;
        // The limit ends the loop if the directory never completes; the ASSERT after it then
        // reports the failure.
        while (!reader->directoryRead && offset < 4096)
        {
            ReadStream(*reader, offset, piece);
            // Already counts the read just made, so on leaving the loop it is the number of bytes
            // asked for. One read of 4096 gives 4096, and in steps of 7 the limit of 120 allows at
            // most 17 reads, 119 bytes.
            offset += piece;
        }
        ASSERT_TRUE(reader->directoryRead);
        // The read that completed it, not a later one.
        EXPECT_LT(offset, piece == 7 ? 120u : 4097u);
        ASSERT_EQ(reader->directory.size(), nodes.size());
        EXPECT_EQ(reader->directory[0].flags, 4u); // no extension
        EXPECT_EQ(reader->directory[2].flags, 0u); // "resS"
        EXPECT_EQ(reader->directory[3].flags, 4u); // "assets"
    }
}

TEST_F(ArchiveReaderTest, ReadFileEdgesAtTheNodesEnd)
{
    const BuiltArchive built = BuildArchive(SampleNodes(), ArchiveBuildOptions());
    ReaderPtr reader = OpenBuilt(built);
    const StorageNode& node = reader->directory[1];
    ArchiveReadFile file(reader.get(), &node);
    char byte = 0;
    // Starts at 99 so that the 0 expected below must have been written by the call.
    uint64_t count = 99;
    EXPECT_TRUE(file.ReadAt(node.size, 1, &byte, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(file.ReadAt(node.size + 1, 1, &byte, &count));
    // Seeking to the end from the beginning is refused, although ReadAt accepts that same offset
    // and reads nothing.
    EXPECT_FALSE(file.Seek(node.size, kFileSeekBegin));
    // An offset from the end counts backwards: 1 lands on the last byte, size - 1. The read of 10
    // that follows can then deliver only one byte, which is all that the buffer holds.
    ASSERT_TRUE(file.Seek(1, kFileSeekEnd));
    EXPECT_EQ(file.GetPosition(), static_cast<uint64_t>(node.size - 1));
    ASSERT_TRUE(file.Read(10, &byte, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(byte, SampleNodes()[1].bytes.back());
    EXPECT_FALSE(file.Write(1, &byte, &count));
}

TEST_F(ArchiveReaderTest, AReaderOutlivesItsLastOwnerWhileAFileHoldsIt)
{
    const BuiltArchive built = BuildArchive(SampleNodes(), ArchiveBuildOptions());
    ReaderPtr reader = OpenBuilt(built);
    // release() hands over the pointer without dropping the reference, which is given up by hand
    // below, after the file has taken its own.
    ArchiveStorageReader* raw = reader.release();
    ArchiveReadFile* file = new ArchiveReadFile(raw, &raw->directory[0]);
    raw->Release(MemLabel::File);
    std::string bytes(100, '\0');
    uint64_t count = 0;
    EXPECT_TRUE(file->Read(100, bytes.data(), &count));
    EXPECT_TRUE(bytes == SampleNodes()[0].bytes.substr(0, 100));
    // Deleted only after the read, since the file is by now the one holder that keeps the reader
    // alive.
    delete file;
}
}
