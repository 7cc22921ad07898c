// The container's fixed sizes and its signature rules, against bytes written
// by hand, and the compressors' contracts.
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/Archive/Compressor.h"
#include "Runtime/Files/Archive/Lz4Compressor.h"
#include "Runtime/Files/Archive/LzmaDecompressor.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/Memory/MemoryFileEntry.h"
#include "tests/Runtime/Files/Archive/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <lz4.h>

namespace
{
// Checks sizes, signatures and directories against bytes and numbers worked out by hand, then runs
// the compressors and decompressors directly. Parsing tests wrap a string in a memory entry
// through OpenBytes and hand the accessor to the static readers. Coder tests take packed input
// from the CompressBlock and CompressFrame helpers and compare the decoded output with the source
// text. The size arguments of the coders go in as room or input length and come back changed, so
// they are mostly set again before a call.
class ArchiveFormatTest : public FileSystemFixture
{
protected:
    // An accessor over the bytes (kept by the test for the accessor's life).
    void OpenBytes(FileAccessor& file, std::string& bytes)
    {
        // A failed ASSERT here leaves just this helper; the calling test runs on with an accessor
        // that is not open.
        ASSERT_TRUE(file.Open(CreateMemoryFileEntry(MemLabel::File, kFileOpenRead, bytes.data(), bytes.size(), false),
                              kFileOpenRead, 0));
    }
};

// Most significant byte first, as the container stores its numbers: 300 becomes 00 00 01 2C. The
// braces build a string of exactly four characters, so zero bytes are kept.
std::string Be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

TEST_F(ArchiveFormatTest, SizesOfTheHeaderBlocksInfoAndDirectory)
{
    ArchiveStorageHeader header;
    // The 5 and 7 are the lengths of the two version strings. The 34 are the signature with its
    // terminator (8), the version (4), the terminators of both strings (2), the total size (8) and
    // three numbers of 4 bytes. AnEmptyArchiveIsValid writes out the same 46 bytes.
    EXPECT_EQ(ArchiveStorageHeader::GetHeaderSize(header), 34u + 5 + 7);
    header.flags = kArchiveWebSignature;
    EXPECT_EQ(ArchiveStorageHeader::GetHeaderSize(header), 36u + 5 + 7);

    ArchiveBlocksInfo info;
    // Sixteen bytes and a block count of 4 make 20. Each block adds 10: two sizes of 4 bytes and
    // flags of 2, so three blocks give 50.
    EXPECT_EQ(ArchiveStorageHeader::GetBlocksInfoSize(info), 20u);
    info.blocks.resize_initialized(3);
    EXPECT_EQ(ArchiveStorageHeader::GetBlocksInfoSize(info), 50u);
    ArchiveDirectory directory;
    // The node count alone takes 4 bytes. Each node adds an offset and a size of 8 bytes, flags of
    // 4 and its path with a terminator: 20 + 7 = 27 for "level0" and 20 + 2 = 22 for "a".
    EXPECT_EQ(ArchiveStorageHeader::GetDirectorySize(directory), 4u);
    directory.resize_initialized(2);
    directory[0].path = "level0";
    directory[1].path = "a";
    EXPECT_EQ(ArchiveStorageHeader::GetDirectorySize(directory), 4u + 27 + 22);

    // Blocks info at the end with no total size cannot be found yet.
    ArchiveStorageHeader atEnd;
    // Info at the end is located backwards from the total size: 1000 - 24 = 976. Everything up to
    // the end is then needed to read it, so the answer is 1000 bytes, while the data starts right
    // behind the header at 46.
    atEnd.flags = kArchiveBlocksInfoAtEnd;
    atEnd.blocksInfoCompressedSize = 24;
    EXPECT_EQ(ArchiveStorageHeader::GetBlocksInfoOffset(atEnd), -1);
    EXPECT_EQ(ArchiveStorageHeader::GetBytesNeededForInfo(atEnd), 0u);
    atEnd.totalSize = 1000;
    EXPECT_EQ(ArchiveStorageHeader::GetBlocksInfoOffset(atEnd), 976);
    EXPECT_EQ(ArchiveStorageHeader::GetBytesNeededForInfo(atEnd), 1000u);
    EXPECT_EQ(ArchiveStorageHeader::GetDataOffset(atEnd), 46u);
}

TEST_F(ArchiveFormatTest, WebSignatureOfVersionSixIsTheCurrentFormOthersAreLegacy)
{
    struct Case
    {
        std::string bytes;
        int result;
        const char* signature;
        uint32_t flags;
    };
    // Lengths are passed explicitly because the terminator is part of the bytes, and a plain C
    // string would end before it. A result of 0 is a known signature and -1 a complete but unknown
    // one. "Kovex" has no terminator, so the signature may still be arriving and the result is 1.
    const std::vector<Case> cases = {
        {std::string("KovexWeb\0", 9) + Be32(6), 0, "KovexFS", kArchiveWebSignature},
        {std::string("KovexWeb\0", 9) + Be32(3), 0, "KovexWeb", 0},
        {std::string("KovexFS\0", 8) + Be32(6), 0, "KovexFS", 0},
        {std::string("KovexRaw\0", 9) + Be32(3), 0, "KovexRaw", kArchiveHasDirectory},
        {std::string("KovexArchive\0", 13), 0, "KovexArchive", kArchiveHasDirectory},
        {std::string("KovexZip\0", 9), -1, "KovexZip", 0},
        {std::string("Kovex"), 1, "", 0},
    };
    // Copied by value, since OpenBytes needs bytes it may write to and the table is const.
    for (Case c : cases)
    {
        SCOPED_TRACE(c.signature);
        FileAccessor file;
        OpenBytes(file, c.bytes);
        ArchiveStorageHeader header;
        EXPECT_EQ(ArchiveStorageHeader::ReadSignature(file, header), c.result);
        if (c.result != 1)
        {
            EXPECT_EQ(header.signature, c.signature);
            EXPECT_EQ(header.flags, c.flags);
        }
        if (c.result == 0)
        {
            // The accessor must stand right behind the terminator, although telling the two
            // "KovexWeb" forms apart takes the version after it. For those cases the position is
            // 9, not 13, so the version can be read again as part of the header.
            EXPECT_EQ(file.Position(), c.bytes.find('\0') + 1);
        }
        file.Close();
    }
}

TEST_F(ArchiveFormatTest, AnEmptyArchiveIsValid)
{
    ArchiveStorageHeader header;
    // Sixteen bytes, no blocks and no nodes: 24 bytes of info. The header below therefore gives a
    // total of 46 + 24 = 70, and 24 for both the compressed and the uncompressed size, as the info
    // is stored unpacked.
    std::string info(16, '\0');
    info += Be32(0) + Be32(0);
    std::string bytes = std::string("KovexFS\0", 8) + Be32(6) + std::string("5.x.x\0", 6) +
                        std::string("5.3.1f1\0", 8) + std::string(4, '\0') + Be32(46 + 24) + Be32(24) + Be32(24) +
                        Be32(0x40) + info;
    const std::string path = Child("empty.kovex3d");
    WriteDiskFile(path, bytes);
    ReaderPtr reader = MakeReader();
    ASSERT_EQ(reader->Open(path.c_str()), 0);
    EXPECT_TRUE(reader->directoryRead);
    EXPECT_TRUE(reader->directory.empty());
    // Opening works, but without blocks there is no data, so even one byte at offset 0 cannot be
    // read.
    EXPECT_EQ(ReadStream(*reader, 0, 1), "<read failed>");
}

TEST_F(ArchiveFormatTest, TheDirectoryReadFollowsTheSignatureOfItsHeader)
{
    // One node "ab" at 7, 300 bytes long, in the directory of the current
    // form and in that of the older streamed forms.
    const std::string current =
        Be32(1) + std::string(4, '\0') + Be32(7) + std::string(4, '\0') + Be32(300) + Be32(4) + std::string("ab\0", 3);
    const std::string older = Be32(1) + std::string("ab\0", 3) + Be32(7) + Be32(300);
    struct Case
    {
        const char* signature;
        const std::string* bytes;
        int result;
    };
    const Case cases[] = {
        {"KovexFS", &current, 0},
        {"KovexRaw", &older, 0},
        {"KovexWeb", &older, 0},
        // Its directory is part of its own header form, read with it.
        {"KovexArchive", &current, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.signature);
        std::string bytes = *c.bytes;
        FileAccessor file;
        OpenBytes(file, bytes);
        ArchiveStorageHeader header;
        // The bytes do not say which form they are in; ReadDirectory chooses by this signature
        // alone.
        header.signature = c.signature;
        ArchiveDirectory directory;
        ASSERT_EQ(ArchiveStorageReader::ReadDirectory(file, header, directory), c.result);
        if (c.result == 0)
        {
            ASSERT_EQ(directory.size(), 1u);
            EXPECT_EQ(directory[0].path, "ab");
            EXPECT_EQ(directory[0].offset, 7);
            EXPECT_EQ(directory[0].size, 300);
            // Stored so in the current form; an older node without an
            // extension is a serialized file.
            EXPECT_EQ(directory[0].flags, uint32_t(kNodeSerializedFile));
        }
        file.Close();
    }
}

// Turns the class behind a coder pointer into a value that fits in a table. An unexpected class
// becomes kOther, which no row expects, so it fails the comparison.
enum class CoderKind
{
    kNone,
    kLz4,
    kLzma,
    kOther,
};

CoderKind KindOf(ICompressor* compressor)
{
    if (compressor == nullptr)
        return CoderKind::kNone;
    return dynamic_cast<Lz4Compressor*>(compressor) != nullptr ? CoderKind::kLz4 : CoderKind::kOther;
}

CoderKind KindOf(IDecompressor* decompressor)
{
    // Null has to be checked first: a dynamic_cast of null gives null again, and a missing
    // decompressor would pass for kOther.
    if (decompressor == nullptr)
        return CoderKind::kNone;
    if (dynamic_cast<Lz4Decompressor*>(decompressor) != nullptr)
        return CoderKind::kLz4;
    return dynamic_cast<LzmaDecompressor*>(decompressor) != nullptr ? CoderKind::kLzma : CoderKind::kOther;
}

TEST_F(ArchiveFormatTest, FactoriesGiveLz4ToCompressAndLzmaOrLz4ToDecompress)
{
    // Nothing compresses with LZMA or with LZ4's high-compression coder:
    // code 3 is read with the LZ4 decompressor and written by nothing.
    const struct
    {
        // Goes to both factories. Values outside the four named codes must give null from each of
        // them.
        int code;
        CoderKind compressor;
        CoderKind decompressor;
    } cases[] = {
        {-1, CoderKind::kNone, CoderKind::kNone},
        {kCompressionNone, CoderKind::kNone, CoderKind::kNone},
        {kCompressionLzma, CoderKind::kNone, CoderKind::kLzma},
        {kCompressionLz4, CoderKind::kLz4, CoderKind::kLz4},
        {kCompressionLz4HC, CoderKind::kNone, CoderKind::kLz4},
        {4, CoderKind::kNone, CoderKind::kNone},
        {5, CoderKind::kNone, CoderKind::kNone},
        {63, CoderKind::kNone, CoderKind::kNone},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.code);
        ICompressor* compressor = CreateCompressor(test.code, MemLabel::File);
        IDecompressor* decompressor = CreateDecompressor(test.code, MemLabel::File);
        EXPECT_EQ(KindOf(compressor), test.compressor);
        EXPECT_EQ(KindOf(decompressor), test.decompressor);
        if (compressor != nullptr)
        {
            EXPECT_EQ(compressor->GetType(), kCompressionLz4);
        }
        if (decompressor != nullptr)
        {
            // The decompressor for code 3 is the plain LZ4 one and reports that type, not the code
            // it was asked for.
            EXPECT_EQ(decompressor->GetType(), test.code == kCompressionLzma ? kCompressionLzma : kCompressionLz4);
        }
        // Freed under the label they were created with. Rows without a coder reach this with null.
        KOVEX_DELETE(compressor, MemLabel::File);
        KOVEX_DELETE(decompressor, MemLabel::File);
    }
}

TEST_F(ArchiveFormatTest, Lz4CodersAreOneShotAndAnswerEveryStreamCallWithFailure)
{
    Lz4Compressor compressor;
    // Noise does not shrink, so an output buffer of just the input's size is too small. Compress
    // must then answer false and not write past the end.
    const std::string noise = MakeTestBytes(5000, 3, 0);
    std::string out(noise.size(), '\0');
    size_t size = out.size();
    EXPECT_FALSE(compressor.Compress(noise.data(), noise.size(), out.data(), &size, 5));

    const std::string text = MakeTestBytes(5000, 4);
    const std::string packed = CompressBlockLz4(text);
    Lz4Decompressor decompressor;
    // One byte short, 4999 for 5000: decoding must fail, not return a cut text.
    std::string small(text.size() - 1, '\0');
    size_t packedSize = packed.size();
    size = small.size();
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &packedSize, small.data(), &size));
    std::string whole(text.size(), '\0');
    size = whole.size();
    ASSERT_TRUE(decompressor.Decompress(packed.data(), &packedSize, whole.data(), &size));
    EXPECT_EQ(size, text.size());
    EXPECT_TRUE(whole == text);

    // Compression streams: none begins, none runs, ending one touches
    // nothing (not even a state it never made).
    void* state = nullptr;
    ASSERT_FALSE(compressor.BeginStream(&state, 5));
    EXPECT_EQ(state, nullptr);
    // More room than the worst case needs, so a failure of the stream call cannot come from a lack
    // of space.
    std::string room(compressor.GetMaxCompressedSize(text.size()) + 64, '\0');
    for (bool finish : {false, true})
    {
        size_t consumed = text.size();
        size_t produced = room.size();
        EXPECT_FALSE(compressor.CompressStream(state, text.data(), &consumed, room.data(), &produced, finish));
    }
    // Its address serves as a stream state that no coder made. Freeing it or writing through it
    // would break the test, so EndStream has to leave the pointer alone.
    int untouched = 7;
    compressor.EndStream(&untouched);
    EXPECT_EQ(untouched, 7);

    // Decompression streams, of the block coder's bytes and of a frame as a
    // stream coder writes it: neither a new state nor a given one begins,
    // and no source decodes.
    ASSERT_FALSE(decompressor.BeginStream(&state));
    EXPECT_EQ(state, nullptr);
    void* given = &untouched;
    EXPECT_FALSE(decompressor.BeginStream(&given));
    EXPECT_EQ(given, &untouched);
    for (const std::string& source : {packed, CompressFrameLz4(text)})
    {
        for (void* stream : {static_cast<void*>(nullptr), static_cast<void*>(&untouched)})
        {
            for (bool finish : {false, true})
            {
                size_t consumed = source.size();
                size_t produced = whole.size();
                EXPECT_FALSE(
                    decompressor.DecompressStream(stream, source.data(), &consumed, whole.data(), &produced, finish));
            }
        }
    }
    decompressor.EndStream(&untouched);
    EXPECT_EQ(untouched, 7);
}

TEST_F(ArchiveFormatTest, LzmaStreamFedByteByByteMatchesOneCallAndRestarts)
{
    const std::string text = MakeTestBytes(20000, 8);
    const std::string packed = CompressBlockLzma(text);
    LzmaDecompressor decompressor;

    std::string once(text.size(), '\0');
    size_t packedSize = packed.size();
    size_t size = once.size();
    ASSERT_TRUE(decompressor.Decompress(packed.data(), &packedSize, once.data(), &size));
    EXPECT_EQ(size, text.size());
    EXPECT_TRUE(once == text);

    // Kept over both rounds: the second BeginStream gets the state the first one left and must
    // restart it. EndStream therefore comes once, after the loop.
    void* state = nullptr;
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(decompressor.BeginStream(&state));
        std::string streamed;
        // The properties come whole in the first call, then one byte at a time.
        size_t at = 0;
        // The condition lets the loop run on when all input is used, with an empty piece, so that
        // output still held in the decoder can come out. The break at the end stops it once a call
        // neither takes nor gives a byte.
        while (streamed.size() < text.size() && at <= packed.size())
        {
            // LZMA properties are 5 bytes: one for the coding parameters and four for the
            // dictionary size.
            const size_t piece = at == 0 ? 5 : std::min<size_t>(1, packed.size() - at);
            char out[4096];
            size_t consumed = piece;
            size_t produced = sizeof(out);
            ASSERT_TRUE(decompressor.DecompressStream(state, packed.data() + at, &consumed, out, &produced,
                                                      at + piece == packed.size()));
            streamed.append(out, produced);
            // Moves on by what was consumed, not by what was offered, so a byte the decoder left
            // is offered again.
            at += consumed;
            if (consumed == 0 && produced == 0)
                break;
        }
        EXPECT_TRUE(streamed == text) << "round " << round;
    }
    decompressor.EndStream(state);

    // A stream whose properties ask for a dictionary of 4 GiB - 1 still
    // starts, with only the memory its output can need.
    std::string huge = packed;
    // Bytes 1 to 4 hold the dictionary size; byte 0 stays as it was, so the coding parameters
    // remain valid.
    huge[1] = huge[2] = huge[3] = huge[4] = '\xFF';
    state = nullptr;
    ASSERT_TRUE(decompressor.BeginStream(&state));
    // Set between BeginStream and the first input, because the properties arrive with that input
    // and the dictionary is sized from them. The limit here is the 20000 bytes of the text.
    LzmaDecompressor::SetStreamOutputLimit(state, text.size());
    char out[64];
    size_t consumed = huge.size();
    size_t produced = sizeof(out);
    EXPECT_TRUE(decompressor.DecompressStream(state, huge.data(), &consumed, out, &produced, false));
    decompressor.EndStream(state);
}
}
