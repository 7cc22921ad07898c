// The converter: archives arriving in pieces, copied as they are or
// re-encoded into LZ4 chunks, inline and on its thread; what it refuses;
// the input it holds on to.
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "tests/Runtime/Files/Support/FaultyMemoryHandler.h"
#include "tests/Runtime/Files/Archive/ArchiveTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <zlib.h>

namespace
{
// Opens the output the test asks for and records what it was told.
class RecordingListener : public IArchiveStorageConverterListener
{
public:
    RecordingListener(std::string path, int code) : m_Path(std::move(path)), m_Code(code) {}
    bool OnArchiveInfoRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++infoCalls;
        return converter.OpenOutput(m_Path.c_str(), m_Code, 131072);
    }
    bool OnDirectoryRead(ArchiveStorageConverter&) override
    {
        ++directoryCalls;
        return acceptDirectory;
    }
    int infoCalls = 0;
    int directoryCalls = 0;
    bool acceptDirectory = true;

private:
    std::string m_Path;
    int m_Code;
};

class ArchiveConverterTest : public FileSystemFixture
{
protected:
    // Feeds the bytes in pieces; the last status of Feed, or -1 at the
    // first failure.
    static int FeedInPieces(ArchiveStorageConverter& converter, const std::vector<uint8_t>& bytes, size_t piece)
    {
        int status = 0;
        for (size_t at = 0; at < bytes.size(); at += piece)
        {
            status = converter.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
            if (status < 0)
                return -1;
        }
        return status;
    }

    // The written archive's nodes and stream, read back by the reader.
    void ExpectArchiveHolds(const std::string& path, const BuiltArchive& built,
                            const std::vector<ArchiveBuildNode>& nodes)
    {
        ReaderPtr reader = MakeReader();
        ASSERT_EQ(reader->Open(path.c_str()), 0);
        ASSERT_TRUE(reader->directoryRead);
        ASSERT_EQ(reader->directory.size(), nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            EXPECT_EQ(reader->directory[i].path, nodes[i].path.c_str());
            EXPECT_EQ(reader->directory[i].flags, nodes[i].flags);
        }
        EXPECT_TRUE(ReadStream(*reader, 0, built.stream.size()) == built.stream);
    }
};

struct ConversionCase
{
    const char* name;
    ArchiveBuildOptions options;
    int code;
    bool copied; // the output is the input, byte for byte
};

ArchiveBuildOptions Options(ArchiveBuildForm form, std::vector<uint32_t> codes, bool streamed, bool infoAtEnd)
{
    ArchiveBuildOptions options;
    options.form = form;
    options.blockCodes = std::move(codes);
    options.streamed = streamed;
    options.blocksInfoAtEnd = infoAtEnd;
    options.blockSize = kSampleBlockSize;
    return options;
}

const ConversionCase kConversions[] = {
    {"lz4 kept", Options(ArchiveBuildForm::kCurrent, {2}, false, false), 2, true},
    {"lz4hc and stored kept", Options(ArchiveBuildForm::kCurrent, {3, 0}, false, false), 2, true},
    {"lz4 info at the end kept", Options(ArchiveBuildForm::kCurrent, {2}, false, true), 2, true},
    {"lzma chunks to lz4", Options(ArchiveBuildForm::kCurrent, {1}, false, false), 2, false},
    {"streamed lzma to lz4", Options(ArchiveBuildForm::kCurrent, {1}, true, false), 2, false},
    {"legacy web lzma to lz4", Options(ArchiveBuildForm::kLegacyWeb, {1}, false, false), 2, false},
    {"legacy raw kept for lz4", Options(ArchiveBuildForm::kLegacyRaw, {0}, false, false), 2, true},
    {"legacy raw kept", Options(ArchiveBuildForm::kLegacyRaw, {0}, false, false), 0, true},
    {"lz4 to stored", Options(ArchiveBuildForm::kCurrent, {2}, false, false), 0, false},
    {"stored kept", Options(ArchiveBuildForm::kCurrent, {0}, false, false), 0, true},
    {"lzma kept for lzma", Options(ArchiveBuildForm::kCurrent, {1}, false, false), 1, true},
};

TEST_F(ArchiveConverterTest, ArrivingArchivesAreCopiedOrReencodedInlineAndThreaded)
{
    const std::vector<ArchiveBuildNode> nodes = SampleNodes();
    for (const ConversionCase& test : kConversions)
    {
        for (bool threaded : {false, true})
        {
            for (size_t piece : {size_t(1000), size_t(70000)})
            {
                SCOPED_TRACE(testing::Message() << test.name << (threaded ? " threaded " : " inline ") << piece);
                const BuiltArchive built = BuildArchive(nodes, test.options);
                const std::string out = Child("out.kovex3d");
                RecordingListener listener(out, test.code);
                uint32_t crc = 1;
                {
                    ArchiveStorageConverter converter(&listener, threaded);
                    EXPECT_EQ(converter.GetProgress(), 0.0f);
                    ASSERT_GE(FeedInPieces(converter, built.bytes, piece), 0);
                    ASSERT_TRUE(converter.Finish(&crc));
                    EXPECT_EQ(converter.GetProgress(), 1.0f);
                    ASSERT_NE(converter.GetDirectory(), nullptr);
                }
                EXPECT_EQ(listener.infoCalls, 1);
                EXPECT_EQ(listener.directoryCalls, 1);
                ExpectArchiveHolds(out, built, nodes);
                const std::string written = ReadDiskFile(out);
                if (test.copied)
                {
                    EXPECT_EQ(crc, 0u);
                    EXPECT_TRUE(written == std::string(built.bytes.begin(), built.bytes.end()));
                }
                else
                {
                    EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(built.stream.data()), built.stream.size()));
                }
            }
        }
    }
}

TEST_F(ArchiveConverterTest, InfoAtTheEndWaitsForTheWholeArchiveAndShortHeadersNeverParse)
{
    const BuiltArchive built = BuildArchive(SampleNodes(), Options(ArchiveBuildForm::kCurrent, {2}, false, true));
    RecordingListener listener(Child("out"), 2);
    ArchiveStorageConverter converter(&listener, false);
    EXPECT_EQ(converter.Feed(built.bytes.data(), 12), 1);
    EXPECT_EQ(converter.GetArchiveSize(), 0u);
    EXPECT_EQ(converter.Feed(built.bytes.data() + 12, built.bytes.size() - 13), 1);
    EXPECT_EQ(listener.infoCalls, 0);
    EXPECT_EQ(converter.Feed(built.bytes.data() + built.bytes.size() - 1, 1), 0);
    EXPECT_EQ(listener.infoCalls, 1);
    EXPECT_EQ(converter.GetArchiveSize(), built.bytes.size());
    // Copied as it is: the whole archive plus room for its info.
    EXPECT_GT(converter.GetOutputSizeEstimate(), built.bytes.size());
}

TEST_F(ArchiveConverterTest, RefusalsStopTheConversion)
{
    LogCapture log;
    const std::vector<ArchiveBuildNode> nodes = SampleNodes();
    struct Refusal
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool rejectDirectory;
        const char* outputPath;
        int code;
    };
    std::vector<uint8_t> garbage(4096, 0x5A);
    std::vector<uint8_t> truncated = BuildArchive(nodes, Options(ArchiveBuildForm::kCurrent, {1}, false, false)).bytes;
    truncated.resize(truncated.size() - 100);
    const std::vector<uint8_t> lz4 = BuildArchive(nodes, Options(ArchiveBuildForm::kCurrent, {2}, false, false)).bytes;
    // A streamed LZ4 block cannot be decoded, so it cannot be rewritten;
    // the frames are what a stream coder would have written.
    ArchiveBuildOptions streamedLz4 = Options(ArchiveBuildForm::kCurrent, {2}, true, false);
    streamedLz4.lz4Frames = true;
    const std::vector<uint8_t> streamedLz4Frames = BuildArchive(nodes, streamedLz4).bytes;
    const Refusal refusals[] = {
        {"old archive form", BuildArchive(nodes, Options(ArchiveBuildForm::kArchiveV5, {0}, false, false)).bytes, false,
         nullptr, 2},
        {"not an archive", garbage, false, nullptr, 2},
        {"directory refused", lz4, true, nullptr, 2},
        {"output cannot open", lz4, false, "/proc/no/such/folder/out", 2},
        {"input ends early", truncated, false, nullptr, 2},
        {"streamed lz4 asked for lz4", streamedLz4Frames, false, nullptr, 2},
        {"streamed lz4 asked for stored", streamedLz4Frames, false, nullptr, 0},
        // Nothing writes LZMA or LZ4HC blocks.
        {"lz4 asked for lzma", lz4, false, nullptr, 1},
        {"lz4 asked for lz4hc", lz4, false, nullptr, 3},
    };
    for (const Refusal& refusal : refusals)
    {
        for (bool threaded : {false, true})
        {
            SCOPED_TRACE(testing::Message() << refusal.name << threaded);
            RecordingListener listener(refusal.outputPath != nullptr ? refusal.outputPath : Child("out"), refusal.code);
            listener.acceptDirectory = !refusal.rejectDirectory;
            ArchiveStorageConverter converter(&listener, threaded);
            FeedInPieces(converter, refusal.bytes, 3000);
            uint32_t crc = 0;
            EXPECT_FALSE(converter.Finish(&crc));
        }
    }
}

TEST_F(ArchiveConverterTest, LargeArchiveConvertsWithBoundedInput)
{
    // 6 MiB of streamed LZMA arriving in 16 KiB pieces, inline: the input
    // held never grows with the archive.
    std::vector<ArchiveBuildNode> nodes = {{"big", MakeTestBytes(6 << 20, 5, 6), 4}};
    ArchiveBuildOptions options = Options(ArchiveBuildForm::kCurrent, {1}, true, false);
    options.blockSize = 8 << 20;
    const BuiltArchive built = BuildArchive(nodes, options);
    RecordingListener listener(Child("out"), 2);
    ArchiveStorageConverter converter(&listener, false);
    uint64_t mostHeld = 0;
    for (size_t at = 0; at < built.bytes.size(); at += 16384)
    {
        ASSERT_GE(converter.Feed(built.bytes.data() + at, std::min<size_t>(16384, built.bytes.size() - at)), 0);
        mostHeld = std::max(mostHeld, converter.GetHeldInputBytes());
    }
    uint32_t crc = 0;
    ASSERT_TRUE(converter.Finish(&crc));
    EXPECT_LT(mostHeld, 512u * 1024u);
    ExpectArchiveHolds(Child("out"), built, nodes);
}
}

namespace
{
TEST_F(ArchiveConverterTest, BlocksLargerThanTheHeldBackWindowDoNotStallTheProducer)
{
    // 2 MiB blocks are decoded whole, so each waits for far more input than
    // a held-back producer may run ahead; the thread lets it go meanwhile.
    std::vector<ArchiveBuildNode> nodes = {{"big", MakeTestBytes(5 << 20, 7, 5), 4}};
    ArchiveBuildOptions options = Options(ArchiveBuildForm::kCurrent, {2}, false, false);
    options.blockSize = 2 << 20;
    const BuiltArchive built = BuildArchive(nodes, options);
    RecordingListener listener(Child("out"), 0);
    ArchiveStorageConverter converter(&listener, true);
    ASSERT_EQ(FeedInPieces(converter, built.bytes, 16384), 0);
    uint32_t crc = 0;
    ASSERT_TRUE(converter.Finish(&crc));
    ExpectArchiveHolds(Child("out"), built, nodes);
}
}

namespace
{
// Gives up the whole program when a feed blocks for good: a deadlocked
// writer can neither be joined nor unwound.
void FeedOrGiveUp(ArchiveStorageConverter& converter, const uint8_t* bytes, size_t size)
{
    std::atomic<int> status{1};
    std::thread feeder([&] { status.store(converter.Feed(bytes, size)); });
    if (!WaitFor([&] { return status.load() != 1; }, 60.0))
    {
        std::fprintf(stderr, "Feed of %zu bytes never returned\n", size);
        std::_Exit(1);
    }
    feeder.join();
    EXPECT_EQ(status.load(), 0);
}

TEST_F(ArchiveConverterTest, OneFeedLargerThanTheRingReturnsWhileTheThreadWaitsForInput)
{
    // Once the header is parsed the ring holds back its writer. The thread
    // has copied all it was given and sleeps until more comes: a feed of
    // megabytes in one call must still go through.
    const std::vector<ArchiveBuildNode> nodes = {{"big", MakeTestBytes(3 << 20, 9, 0), 4}};
    const BuiltArchive built = BuildArchive(nodes, Options(ArchiveBuildForm::kCurrent, {2}, false, false));
    RecordingListener listener(Child("out"), 2);
    ArchiveStorageConverter converter(&listener, true);
    const size_t head = 65536;
    ASSERT_EQ(converter.Feed(built.bytes.data(), head), 0);
    const double copied = double(head) / double(built.bytes.size());
    ASSERT_TRUE(WaitFor([&] { return converter.GetProgress() >= float(copied) * 0.9999f; }));
    FeedOrGiveUp(converter, built.bytes.data() + head, built.bytes.size() - head);
    uint32_t crc = 0;
    ASSERT_TRUE(converter.Finish(&crc));
    ExpectArchiveHolds(Child("out"), built, nodes);
    EXPECT_TRUE(ReadDiskFile(Child("out")) == std::string(built.bytes.begin(), built.bytes.end()));
}
}

namespace
{
TEST_F(ArchiveConverterTest, AStatedSizeShorterThanTheBlocksIsRefusedAsTheReaderRefusesIt)
{
    // The header says the archive ends 100 bytes before its last block does;
    // the bytes after that still arrive. A copy of the stated size is what
    // the reader refuses, so the converter must not finish it either.
    LogCapture log;
    BuiltArchive built = BuildArchive(SampleNodes(), Options(ArchiveBuildForm::kCurrent, {2}, false, false));
    uint64_t stated = 0;
    for (const ArchiveBuildLayout::Field& field : built.layout.fields)
    {
        if (field.name != "total size")
            continue;
        stated = built.bytes.size() - 100;
        for (size_t i = field.width, value = stated; i-- > 0; value >>= 8)
            built.bytes[field.offset + i] = static_cast<uint8_t>(value);
    }
    ASSERT_NE(stated, 0u);

    WriteBytesFile(Child("prefix"), std::vector<uint8_t>(built.bytes.begin(), built.bytes.begin() + stated));
    EXPECT_NE(MakeReader()->Open(Child("prefix").c_str()), 0);
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "inline");
        RecordingListener listener(Child("out"), 2);
        ArchiveStorageConverter converter(&listener, threaded);
        FeedInPieces(converter, built.bytes, 3000);
        uint32_t crc = 0;
        EXPECT_FALSE(converter.Finish(&crc));
    }
}
}

namespace
{
// Writes the output onto a handler whose writes stop after a budget, as a
// full disk does, and offers a second place on the local disk.
class FullDiskListener : public RecordingListener
{
public:
    FullDiskListener(std::string path, int code, std::string fallback)
        : RecordingListener(std::move(path), code), m_Fallback(std::move(fallback))
    {
    }
    std::string OnOutputWriteFailed(ArchiveStorageConverter&) override
    {
        ++writeFailures;
        return m_Fallback;
    }
    int writeFailures = 0;

private:
    std::string m_Fallback;
};

class ArchiveConverterFullDiskTest : public ArchiveConverterTest
{
protected:
    void SetUp() override
    {
        ArchiveConverterTest::SetUp();
        GetFileSystem()->MountHandler(&m_Full);
    }
    void TearDown() override
    {
        GetFileSystem()->UnmountHandler(&m_Full);
        ArchiveConverterTest::TearDown();
    }
    FaultyMemoryHandler m_Full{"full:/"};
};

TEST_F(ArchiveConverterFullDiskTest, AFullOutputMovesWhereTheListenerSaysOrFailsAsAWriteFailure)
{
    LogCapture log;
    const std::vector<ArchiveBuildNode> nodes = SampleNodes();
    const ConversionCase cases[] = {
        {"lz4 kept", Options(ArchiveBuildForm::kCurrent, {2}, false, false), 2, true},
        {"lzma chunks to lz4", Options(ArchiveBuildForm::kCurrent, {1}, false, false), 2, false},
        {"streamed lzma to stored", Options(ArchiveBuildForm::kCurrent, {1}, true, false), 0, false},
    };
    for (const ConversionCase& test : cases)
    {
        for (bool threaded : {false, true})
        {
            for (bool fallback : {true, false})
            {
                SCOPED_TRACE(testing::Message() << test.name << (threaded ? " threaded" : " inline")
                                                << (fallback ? " with a fallback" : " without one"));
                const BuiltArchive built = BuildArchive(nodes, test.options);
                m_Full.writeBudget = 20000;
                const std::string moved = Child("moved");
                FullDiskListener listener("full:/out", test.code, fallback ? moved : std::string());
                uint32_t crc = 0;
                bool finished = false;
                {
                    ArchiveStorageConverter converter(&listener, threaded);
                    const bool fed = FeedInPieces(converter, built.bytes, 7000) >= 0;
                    finished = fed && converter.Finish(&crc);
                    EXPECT_EQ(converter.HasOutputWriteFailed(), !fallback);
                }
                EXPECT_EQ(listener.writeFailures, 1);
                EXPECT_EQ(finished, fallback);
                // A moved output leaves nothing behind; a failed one is the
                // listener's to delete.
                EXPECT_EQ(IsFileCreated("full:/out"), !fallback);
                if (fallback)
                {
                    ExpectArchiveHolds(moved, built, nodes);
                    if (test.copied)
                    {
                        EXPECT_TRUE(ReadDiskFile(moved) == std::string(built.bytes.begin(), built.bytes.end()));
                    }
                }
                DeleteFileOrDirectory("full:/out");
                DeleteFileOrDirectory(moved.c_str());
            }
        }
    }
}
}

namespace
{
TEST_F(ArchiveConverterTest, AnOlderUncompressedBundleWaitsForItsDirectoryToArrive)
{
    // The older uncompressed form keeps its directory after the header, at
    // the data offset: a piece that ends before the directory does is not
    // yet the whole info, and the next pieces complete it.
    const std::vector<ArchiveBuildNode> nodes = SampleNodes();
    const BuiltArchive built = BuildArchive(nodes, Options(ArchiveBuildForm::kLegacyRaw, {0}, false, false));
    const size_t dataOffset = built.layout.dataOffset;
    ASSERT_GT(dataOffset, 13u);
    for (size_t head : {dataOffset, dataOffset + 3, dataOffset + 10})
    {
        for (bool threaded : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "first piece " << head << (threaded ? " threaded" : " inline"));
            const std::string out = Child("out.kovex3d");
            RecordingListener listener(out, 2);
            uint32_t crc = 0;
            {
                ArchiveStorageConverter converter(&listener, threaded);
                ASSERT_GE(converter.Feed(built.bytes.data(), head), 0);
                const std::vector<uint8_t> rest(built.bytes.begin() + static_cast<std::ptrdiff_t>(head),
                                                built.bytes.end());
                ASSERT_GE(FeedInPieces(converter, rest, 5000), 0);
                ASSERT_TRUE(converter.Finish(&crc));
            }
            EXPECT_EQ(listener.infoCalls, 1);
            EXPECT_EQ(listener.directoryCalls, 1);
            ExpectArchiveHolds(out, built, nodes);
            // Its one stored block suits LZ4 output: copied as it is.
            EXPECT_TRUE(ReadDiskFile(out) == std::string(built.bytes.begin(), built.bytes.end()));
        }
    }
}
}

namespace
{
TEST_F(ArchiveConverterTest, AnArchiveThatStatesNoLengthForItsBlocksIsRewrittenNotCopied)
{
    // A copy is as long as the header says the archive is. The older
    // uncompressed form keeps that length just before its data (0 in its
    // first versions): with 0 there a copy would hold nothing, so the
    // archive is rewritten from its directory instead.
    const std::vector<ArchiveBuildNode> nodes = SampleNodes();
    BuiltArchive built = BuildArchive(nodes, Options(ArchiveBuildForm::kLegacyRaw, {0}, false, false));
    const size_t fileSizeAt = built.layout.dataOffset - 8;
    std::fill(built.bytes.begin() + static_cast<std::ptrdiff_t>(fileSizeAt),
              built.bytes.begin() + static_cast<std::ptrdiff_t>(fileSizeAt + 4), uint8_t(0));
    for (int code : {0, 2})
    {
        SCOPED_TRACE(code);
        const std::string out = Child("out.kovex3d");
        RecordingListener listener(out, code);
        uint32_t crc = 0;
        {
            ArchiveStorageConverter converter(&listener, false);
            ASSERT_GE(FeedInPieces(converter, built.bytes, 1000), 0);
            ASSERT_TRUE(converter.Finish(&crc));
        }
        ExpectArchiveHolds(out, built, nodes);
        EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(built.stream.data()), built.stream.size()));
    }
}
}
