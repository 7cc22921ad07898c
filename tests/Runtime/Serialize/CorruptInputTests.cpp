/*
 * Feeds damaged input to the stream readers and the type-tree-driven SafeRead, and checks that
 * damage is reported and contained. Valid objects are written first, then their bytes are cut,
 * their element counts replaced by impossible ones, or their type trees altered. Containers with a
 * refused count must stay empty, and a read through a damaged tree must end within the data.
 * Corruption messages are counted with a lower bound, because one bad input may be reported more
 * than once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// Stores a count followed by raw bytes, so the tests reach the typeless transfer calls that the
// containers do not stand for.
struct Blob
{
    dynamic_array<uint8_t> m_Data;
    static const char* GetTypeString() { return "Blob"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // When writing, this is the real size; when reading, the transfer replaces it with the
        // stored count. The resize has to come before m_Data.data() is taken, since it can move
        // the buffer.
        uint32_t size = static_cast<uint32_t>(m_Data.size());
        transfer.TransferTypeless(&size, "m_Data");
        if constexpr (TransferFunction::kIsReading)
            m_Data.resize_uninitialized(size);
        transfer.TransferTypelessData(size, m_Data.data());
    }
};

// Returns a copy of the first length bytes; length must not exceed bytes.size().
dynamic_array<uint8_t> Truncated(const dynamic_array<uint8_t>& bytes, size_t length)
{
    dynamic_array<uint8_t> cut;
    cut.assign(bytes.begin(), bytes.begin() + length);
    return cut;
}

// Read lowest byte first, the count is 0x7FFFFFFF, or 2147483647, with just 4 bytes of data behind
// it.
const std::vector<uint8_t> kHugeCount = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
// The count is 0xFFFFFFF0: -16 as a signed number, 4294967280 as an unsigned one. Neither reading
// may be accepted.
const std::vector<uint8_t> kNegativeCount = {0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};

template <class T>
void ExpectCorruptCountRefused(const std::vector<uint8_t>& bytes)
{
    LogCapture log;
    Single<T> read;
    ReadStream(read, ToBytes(bytes));
    EXPECT_TRUE(read.m_Value.empty());
    EXPECT_GE(log.Count(kCorruptedMessage), 1u);
}
}

// The tree describes the complete object and only the data is cut, so the three kinds of read each
// meet an early end. Lengths go up in steps of 7 and stay below the full size.
TEST(CorruptInput, TruncatedDataIsReportedByEveryReadKind)
{
    EveryKindObject written;
    written.Fill();
    const dynamic_array<uint8_t> little = WriteStream(written);
    const dynamic_array<uint8_t> big = WriteStreamSwapped(written);
    TypeTree tree;
    BuildTypeTree(written, tree);
    LogCapture log;
    for (size_t length = 0; length < little.size(); length += 7)
    {
        // The log is shared by all lengths, so the count so far is the base; the three reads
        // together must add at least three messages.
        const size_t before = log.Count(kCorruptedMessage);
        EveryKindObject a, b, c;
        ReadStream(a, Truncated(little, length));
        ReadStreamSwapped(b, Truncated(big, length));
        SafeRead(c, tree, Truncated(little, length));
        EXPECT_GE(log.Count(kCorruptedMessage), before + 3) << length;
    }
}

TEST(CorruptInput, OversizedCountsAreErrorsBeforeAnyAllocation)
{
    // An array sized from this count would need almost 8 GiB, so the count has to be compared with
    // the remaining bytes first. The narrowest case further down claims 2 integers, which need 8
    // bytes, with 7 left.
    ExpectCorruptCountRefused<dynamic_array<int32_t>>(kHugeCount);
    ExpectCorruptCountRefused<dynamic_array<uint8_t>>(kHugeCount);
    ExpectCorruptCountRefused<dynamic_array<EngineString>>(kHugeCount);
    ExpectCorruptCountRefused<std::vector<TestRecord>>(kHugeCount);
    ExpectCorruptCountRefused<EngineString>(kHugeCount);
    ExpectCorruptCountRefused<EngineString>(kNegativeCount);
    ExpectCorruptCountRefused<std::map<EngineString, int32_t>>(kHugeCount);
    ExpectCorruptCountRefused<std::set<int32_t>>(kNegativeCount);
    // A count that only just does not fit.
    ExpectCorruptCountRefused<dynamic_array<int32_t>>({2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0});

    LogCapture log;
    Blob blob;
    ReadStream(blob, ToBytes(kHugeCount));
    EXPECT_TRUE(blob.m_Data.empty());
    Blob swapped;
    // The swapped reader takes the highest byte first, so the same 0x7FFFFFFF is spelled the other
    // way round here.
    ReadStreamSwapped(swapped, ToBytes({0x7F, 0xFF, 0xFF, 0xFF, 1}));
    EXPECT_TRUE(swapped.m_Data.empty());
    EXPECT_GE(log.Count(kCorruptedMessage), 2u);
}

TEST(CorruptInput, SafeReadsRefuseCountsTheDataCannotHold)
{
    Single<dynamic_array<int32_t>> numbers;
    numbers.m_Value = {1, 2, 3};
    Single<dynamic_array<EngineString>> words;
    words.m_Value = {EngineString("a"), EngineString("b")};
    Blob blob;
    blob.m_Data = {1, 2, 3};
    // The trees come from intact objects, so the count in the data is the only thing wrong.
    TypeTree numbersTree, wordsTree, blobTree;
    BuildTypeTree(numbers, numbersTree);
    BuildTypeTree(words, wordsTree);
    BuildTypeTree(blob, blobTree);

    LogCapture log;
    Single<dynamic_array<int32_t>> readNumbers;
    SafeRead(readNumbers, numbersTree, ToBytes(kHugeCount));
    EXPECT_TRUE(readNumbers.m_Value.empty());
    Single<dynamic_array<EngineString>> readWords;
    SafeRead(readWords, wordsTree, ToBytes(kNegativeCount));
    EXPECT_TRUE(readWords.m_Value.empty());
    Single<dynamic_array<float>> converted; // element by element through the conversion
    SafeRead(converted, numbersTree, ToBytes(kHugeCount));
    EXPECT_TRUE(converted.m_Value.empty());
    Blob readBlob;
    SafeRead(readBlob, blobTree, ToBytes(kHugeCount));
    EXPECT_TRUE(readBlob.m_Data.empty());
    EXPECT_GE(log.Count(kCorruptedMessage), 4u);
}

// Alters one node of a valid tree at a time and reads intact data through it. What lands in the
// object is not checked, just that the read ends no further than the data does.
TEST(CorruptInput, MalformedStoredTreesNeverLeadOutsideTheData)
{
    EveryKindObject written;
    written.Fill();
    const dynamic_array<uint8_t> bytes = WriteStream(written);
    TypeTree original;
    BuildTypeTree(written, original);
    // Every node in turn claims a huge, a negative, a zero or a variable size,
    // or becomes an array, or loses its alignment.
    struct Damage
    {
        const char* what;
        void (*apply)(TypeTreeNode&);
    };
    const Damage damages[] = {
        {"huge size", [](TypeTreeNode& n) { n.byteSize = 0x7FFFFFFF; }},
        {"negative size", [](TypeTreeNode& n) { n.byteSize = -5; }},
        {"zero size", [](TypeTreeNode& n) { n.byteSize = 0; }},
        {"variable size", [](TypeTreeNode& n) { n.byteSize = -1; }},
        {"array", [](TypeTreeNode& n) { n.isArray = 1; }},
        {"no array", [](TypeTreeNode& n) { n.isArray = 0; }},
        {"unaligned", [](TypeTreeNode& n) { n.metaFlags &= ~uint32_t(kMetaAlignAfter | kMetaChildAligned); }},
    };
    LogCapture log;
    for (const Damage& damage : damages)
    {
        // Damages nodes 1, 4, 7 and so on, leaving the root at 0 as it is.
        for (size_t i = 1; i < original.GetNodeCount(); i += 3)
        {
            // A fresh copy for each node keeps one alteration from carrying over into the next.
            TypeTree tree = original;
            damage.apply(tree.GetNode(i));
            EveryKindObject read;
            const size_t end = SafeRead(read, tree, bytes);
            EXPECT_LE(end, bytes.size()) << damage.what << " at node " << i;
        }
    }
}
