#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTraitsCurves.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/FixedLayoutComparison.h"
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

// A gradient is read as one block, its keys completed after the read either way.
TEST(FixedStreamLayout, AGradientReadsAsFieldByField)
{
    using namespace fixed_layout_test;
    static_assert(kFixedStreamLayout<Gradient>);
    ExpectSameAsFieldByField<EngineTwin<Gradient>::Type, StreamReadTransfer>("Gradient");
    ExpectSameAsFieldByField<EngineTwin<Gradient>::Type, StreamReadSwappedTransfer>("Gradient");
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
