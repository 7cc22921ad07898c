#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestObjects.h"

// Each class comes twice: read as one block (true) and, its twin, field by
// field (false). Every stream must read into the same objects, report the
// same errors and stop at the same position through both.
namespace fixed_layout_test
{
template <bool kFixed>
using Mixed = SmallPersistentObject<kFixed>;

// Aligns inside itself, so that it only starts at multiples of 4.
template <bool kFixed>
struct Aligning
{
    uint8_t m_Byte = 0;
    int32_t m_Word = 0;
    bool m_Flag = false;
    double m_Double = 0;

    static constexpr bool kFixedStreamLayout = kFixed;
    static const char* GetTypeString() { return "Aligning"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Byte);
        transfer.Align();
        TRANSFER(m_Word);
        TRANSFER(m_Flag);
        transfer.Align();
        TRANSFER(m_Double);
    }
};

// Three bytes and no alignment: its objects start anywhere.
template <bool kFixed>
struct Odd
{
    uint16_t m_Short = 0;
    int8_t m_Signed = 0;

    static constexpr bool kFixedStreamLayout = kFixed;
    static const char* GetTypeString() { return "Odd"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Short);
        TRANSFER(m_Signed);
    }
};

// Classes of fixed layout inside one, the inner one aligning from an odd
// offset.
template <bool kFixed>
struct Nested
{
    bool m_First = false;
    Aligning<kFixed> m_Inner;
    Odd<kFixed> m_Odd;
    Vector2f m_Plain;
    int64_t m_Last = 0;

    static constexpr bool kFixedStreamLayout = kFixed;
    static const char* GetTypeString() { return "Nested"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_First);
        TRANSFER(m_Inner);
        TRANSFER(m_Odd);
        TRANSFER(m_Plain);
        TRANSFER(m_Last);
        transfer.Align();
    }
};

// Claims a fixed layout but reads a field only when the byte before it
// says so: the block read must not take more than it measured.
template <bool kFixed>
struct Branching
{
    uint8_t m_HasExtra = 0;
    int32_t m_Extra = 0;
    uint16_t m_Tail = 0;

    static constexpr bool kFixedStreamLayout = kFixed;
    static const char* GetTypeString() { return "Branching"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_HasExtra);
        if (m_HasExtra & 1)
            TRANSFER(m_Extra);
        TRANSFER(m_Tail);
    }
};

constexpr int kObjectCount = 5;

// Any bytes: a stored bool may be any byte, a float any pattern.
dynamic_array<uint8_t> Noise(size_t size, uint32_t seed)
{
    dynamic_array<uint8_t> bytes;
    for (size_t i = 0; i < size; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        bytes.push_back(static_cast<uint8_t>(seed >> 24));
    }
    return bytes;
}

struct Outcome
{
    // The objects written back: equal bytes, equal objects (NaNs included;
    // a bool read as anything but 0 or 1 shows).
    std::vector<uint8_t> objects;
    size_t end = 0;
    bool error = false;
    std::vector<std::string> messages;
};

template <class Reader, class T>
Outcome Read(CacheReaderBase& source, size_t start, size_t size)
{
    Outcome outcome;
    std::vector<T> objects(kObjectCount);
    {
        LogCapture log;
        Reader reader;
        reader.GetCachedReader().InitRead(source, start, size);
        for (T& object : objects)
            reader.Transfer(object, "Base");
        // End checks where the last Align left the cursor.
        outcome.end = reader.GetCachedReader().End();
        outcome.error = reader.GetCachedReader().HasError();
        outcome.messages = log.Messages();
    }
    dynamic_array<uint8_t> written;
    MemoryCacheWriter sink(written);
    StreamWriteTransfer writer;
    writer.GetCachedWriter().InitWrite(sink);
    for (T& object : objects)
        writer.Transfer(object, "Base");
    writer.GetCachedWriter().CompleteWriting();
    outcome.objects.assign(written.begin(), written.end());
    return outcome;
}

// The bytes as one array (256-byte blocks) and as lists of smaller blocks
// (multiples of 4, as every source has: Align counts from the block start).
template <class Reader, class T>
Outcome ReadFrom(const dynamic_array<uint8_t>& bytes, size_t blockSize, size_t start, size_t size)
{
    if (blockSize == 0)
    {
        MemoryCacheReader source(bytes);
        return Read<Reader, T>(source, start, size);
    }
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size(); at += blockSize)
        blocks.push_back(const_cast<uint8_t*>(bytes.data()) + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), blockSize);
    return Read<Reader, T>(source, start, size);
}

// The bytes that kObjectCount objects of T take from start, measured by the
// field-by-field read.
template <class T>
size_t StreamLength(const dynamic_array<uint8_t>& bytes, size_t start)
{
    MemoryCacheReader source(bytes);
    return Read<StreamReadTransfer, T>(source, start, bytes.size() - start).end - start;
}

template <template <bool> class Type, class Reader>
void ExpectSameAsFieldByField(const char* name)
{
    for (uint32_t seed : {1u, 2u})
        for (size_t start : {size_t(0), size_t(1), size_t(4)})
        {
            const dynamic_array<uint8_t> bytes = Noise(400, seed);
            const size_t length = StreamLength<Type<false>>(bytes, start);
            ASSERT_LE(start + length, bytes.size());
            // Every cut from inside the first object (a stream that ends
            // early) to the whole stream, by the range and by the source.
            for (size_t size = length > 60 ? length - 60 : 0; size <= length; ++size)
                for (bool shortSource : {false, true})
                {
                    dynamic_array<uint8_t> data = bytes;
                    if (shortSource)
                        data.resize_uninitialized(start + size);
                    const size_t rangeSize = shortSource ? length : size;
                    for (size_t blockSize : {size_t(0), size_t(4), size_t(12), size_t(16), size_t(64)})
                    {
                        const Outcome byBlock = ReadFrom<Reader, Type<true>>(data, blockSize, start, rangeSize);
                        const Outcome byField = ReadFrom<Reader, Type<false>>(data, blockSize, start, rangeSize);
                        const std::string where = std::string(name) + " seed " + std::to_string(seed) + " start " +
                                                  std::to_string(start) + " size " + std::to_string(size) +
                                                  (shortSource ? " (short source)" : " (range)") + " blocks " +
                                                  std::to_string(blockSize);
                        EXPECT_EQ(byBlock.objects, byField.objects) << where;
                        EXPECT_EQ(byBlock.end, byField.end) << where;
                        EXPECT_EQ(byBlock.error, byField.error) << where;
                        EXPECT_EQ(byBlock.messages, byField.messages) << where;
                        EXPECT_EQ(byField.error, size < length) << where;
                    }
                }
        }
}
} // namespace fixed_layout_test

TEST(FixedStreamLayout, ReadsAsFieldByFieldWhateverTheBytesBlocksAndCut)
{
    using namespace fixed_layout_test;
    ExpectSameAsFieldByField<Mixed, StreamReadTransfer>("Mixed");
    ExpectSameAsFieldByField<Aligning, StreamReadTransfer>("Aligning");
    ExpectSameAsFieldByField<Odd, StreamReadTransfer>("Odd");
    ExpectSameAsFieldByField<Nested, StreamReadTransfer>("Nested");
    ExpectSameAsFieldByField<Branching, StreamReadTransfer>("Branching");
}

TEST(FixedStreamLayout, SwappedReadsAsFieldByField)
{
    using namespace fixed_layout_test;
    ExpectSameAsFieldByField<Mixed, StreamReadSwappedTransfer>("Mixed");
    ExpectSameAsFieldByField<Nested, StreamReadSwappedTransfer>("Nested");
    ExpectSameAsFieldByField<Branching, StreamReadSwappedTransfer>("Branching");
}

// The measure counts what the block reader takes (worked by hand: 4 + 12 +
// 16 + 4 + 1 + 1 + 2; 1 to 4, + 4 + 1 to 12, + 8; 2 + 1; 1, Aligning from
// there to 20, + 3 + 8 + 8 = 39, aligned to 40).
TEST(FixedStreamLayout, MeasuresTheBytesAnObjectTakesAndWhetherItAligns)
{
    using namespace fixed_layout_test;
    struct Measured
    {
        size_t size;
        bool aligns;
    };
    auto measure = [](auto object)
    {
        FixedStreamLayoutMeasure measure(kNoTransferInstructionFlags, MemLabel::Default);
        object.Transfer(measure);
        return Measured{measure.Size(), measure.Aligns()};
    };
    const Measured cases[][2] = {
        {measure(Mixed<true>{}), {40, true}},
        {measure(Aligning<true>{}), {20, true}},
        {measure(Odd<true>{}), {3, false}},
        {measure(Nested<true>{}), {40, true}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(cases[i][0].size, cases[i][1].size) << i;
        EXPECT_EQ(cases[i][0].aligns, cases[i][1].aligns) << i;
    }
}
