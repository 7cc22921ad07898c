/*
 * Writes small values to byte streams, in native and in swapped byte order, and reads them back by
 * two routes. The streamed reads take the bytes in field order with no description of them, while
 * SafeRead follows a TypeTree that says how the data was stored. Most tests wrap the value in
 * Single, so that it sits in a field called m_Value under the root, and build the tree from such
 * an object. A test that needs older or odd data edits the tree or stores a look-alike struct.
 * Expected bytes are spelled out where the layout itself is the contract.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/StreamedResource.h"
#include "tests/support/Serialize/TypeTreeTestSupport.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// Views a stream as floats in host byte order, so it suits unswapped streams. The division rounds
// down, which drops a tail of fewer than 4 bytes, and the copy avoids reading floats through a
// byte pointer.
std::vector<float> AsFloats(const dynamic_array<uint8_t>& bytes)
{
    std::vector<float> floats(bytes.size() / 4);
    std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
    return floats;
}

// A "Vector3f" as another version stored it: x as an int, no z.
struct OddVector
{
    int32_t x = 7;
    float y = 2.5f;
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("Vector3f"); }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
    }
};

// The byte after the hash exposes padding: it has to land at offset 16, directly behind the 16
// hash bytes.
struct HashThenByte
{
    Hash128 m_Hash;
    uint8_t m_After = 0xA5;
    static const char* GetTypeString() { return "HashThenByte"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Hash);
        TRANSFER(m_After);
    }
};
}

TEST(ValueLayouts, MatrixElementsAreStoredRowByRow)
{
    Single<Matrix4x4f> matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Value.m_Data[i] = static_cast<float>(i);
    // m_Data[i] holds i, so the list shows which element is written when. The first stored row is
    // elements 0, 4, 8, 12, meaning that memory runs column by column and row r, column c sits at
    // m_Data[r + 4 * c].
    const std::vector<float> expected = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    EXPECT_EQ(AsFloats(WriteStream(matrix)), expected);
    Single<Matrix4x4f> back;
    ReadStreamSwapped(back, WriteStreamSwapped(matrix));
    // 64 bytes are 16 floats. The read has to undo both the reordering and the byte swap to match.
    EXPECT_EQ(std::memcmp(back.m_Value.m_Data, matrix.m_Value.m_Data, 64), 0);
}

TEST(ValueLayouts, PackedColoursKeepTheirByteOrderInBothByteOrders)
{
    Single<ColorRGBA32> color;
    color.m_Value = ColorRGBA32(10, 20, 30, 40);
    const std::vector<uint8_t> bytes = {10, 20, 30, 40};
    EXPECT_EQ(ToVector(WriteStream(color)), bytes);
    // The colour travels as four single bytes. Stored as one 32-bit integer, the swapped stream
    // would hold 40, 30, 20, 10 instead.
    EXPECT_EQ(ToVector(WriteStreamSwapped(color)), bytes);
    Single<ColorRGBA32> swapped, safe;
    ReadStreamSwapped(swapped, ToBytes(bytes));
    EXPECT_EQ(swapped.m_Value, ColorRGBA32(10, 20, 30, 40));
    TypeTree tree;
    BuildTypeTree(color, tree);
    SafeRead(safe, tree, ToBytes(bytes), kTransferSwapEndian);
    EXPECT_EQ(safe.m_Value, ColorRGBA32(10, 20, 30, 40));

    // A stored colour without "rgba" leaves the value as it was.
    Single<Vector2f> noRgba;
    TypeTree other;
    BuildTypeTree(noRgba, other);
    // Node 1 is m_Value, the first node below the root. Renaming it makes the tree announce a
    // colour whose children are still those of a Vector2f.
    other.SetType(TypeTreeIterator(&other, 1), "ColorRGBA");
    Single<ColorRGBA32> untouched;
    untouched.m_Value = ColorRGBA32(1, 2, 3, 4);
    SafeRead(untouched, other, WriteStream(noRgba), kTransferSwapEndian);
    EXPECT_EQ(untouched.m_Value, ColorRGBA32(1, 2, 3, 4));
}

TEST(ValueLayouts, OldLayerMasksGainTheUpperLayers)
{
    struct Case
    {
        int storedVersion;
        uint32_t stored;
        uint32_t read;
    };
    // In version 1 data a mask with bit 0x20 set gains the upper 16 bits: 0x20 | 0xFFFF0000 =
    // 0xFFFF0020. The second row lacks that bit and the third has the newer version, so both come
    // back unchanged.
    const Case cases[] = {
        {1, 0x20, 0xFFFF0020},
        {1, 0x10, 0x10},
        {2, 0x20, 0x20},
    };
    for (const Case& c : cases)
    {
        Single<BitField> mask;
        mask.m_Value.m_Bits = c.stored;
        TypeTree tree;
        BuildTypeTree(mask, tree);
        // The tree was built from the current type, so the version is overwritten to pass the same
        // bytes off as older data.
        tree.GetNode(1).version = static_cast<int16_t>(c.storedVersion);
        Single<BitField> read;
        SafeRead(read, tree, WriteStream(mask));
        EXPECT_EQ(read.m_Value.m_Bits, c.read) << c.storedVersion << " " << c.stored;
        Single<BitField> streamed;
        // A streamed read gets no tree and hence no stored version, so the bits have to arrive
        // exactly as written, even in the first case.
        ReadStream(streamed, WriteStream(mask));
        EXPECT_EQ(streamed.m_Value.m_Bits, c.stored);
    }
}

TEST(ValueLayouts, GradientsWithFewerThanTwoKeysAreCompleted)
{
    Single<Gradient> stored;
    const ColorRGBA32 color(200, 100, 50, 25);
    stored.m_Value.m_Keys[0] = color;
    stored.m_Value.m_ColorTime[0] = 19661; // 0.3
    stored.m_Value.m_AlphaTime[0] = 19661;
    stored.m_Value.m_NumColorKeys = 1;
    stored.m_Value.m_NumAlphaKeys = 1;
    const dynamic_array<uint8_t> bytes = WriteStream(stored);
    EXPECT_EQ(bytes.size(), 68u); // aligned after the two counts
    TypeTree tree;
    BuildTypeTree(stored, tree);
    Single<Gradient> streamed, safe;
    // The returned count has to include the padding after the counts; otherwise whatever followed
    // the gradient would be read from the wrong offset.
    EXPECT_EQ(ReadStream(streamed, bytes), bytes.size());
    SafeRead(safe, tree, bytes);
    // Both routes have to turn the single key at 19661 into a constant gradient: key 0 moves to
    // time 0, and a copy of its colour is placed at 65535, the end of the range.
    for (const Gradient* g : {&streamed.m_Value, &safe.m_Value})
    {
        EXPECT_EQ(g->m_NumColorKeys, 2);
        EXPECT_EQ(g->m_NumAlphaKeys, 2);
        EXPECT_EQ(g->m_Keys[1], color);
        EXPECT_EQ(g->m_ColorTime[0], 0);
        EXPECT_EQ(g->m_ColorTime[1], 65535);
        EXPECT_EQ(g->m_AlphaTime[1], 65535);
    }
}

TEST(ValueLayouts, CurvesAreReadyForEvaluationAfterAnyRead)
{
    Single<AnimationCurve> stored;
    const Keyframe keys[] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 10.0f)};
    stored.m_Value.Assign(keys, keys + 2);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    // Kind 0 is a native streamed read, kind 1 a swapped one and kind 2 a SafeRead through the
    // tree.
    for (int kind = 0; kind < 3; ++kind)
    {
        Single<AnimationCurve> read;
        // The old curve is flat at 5 over the same 0 to 1 span. If a read left its cached segment
        // in place, the checks below would get 5 instead of 10 and 0.
        const Keyframe old[] = {Keyframe(0.0f, 5.0f), Keyframe(1.0f, 5.0f)};
        read.m_Value.Assign(old, old + 2);
        EXPECT_EQ(read.m_Value.Evaluate(0.5f), 5.0f); // fills the evaluation cache
        if (kind == 0)
            ReadStream(read, WriteStream(stored));
        else if (kind == 1)
            ReadStreamSwapped(read, WriteStreamSwapped(stored));
        else
            SafeRead(read, tree, WriteStream(stored));
        EXPECT_EQ(read.m_Value.Evaluate(1.0f), 10.0f) << kind;
        EXPECT_EQ(read.m_Value.Evaluate(0.0f), 0.0f) << kind;
    }
}

TEST(ValueLayouts, SafeReadsOfFloatValuesConvertOrKeepEachChild)
{
    Single<OddVector> stored;
    TypeTree tree;
    BuildTypeTree(stored, tree);
    Single<Vector3f> read;
    // The 9 in z marks what was there before the read. The stored data has no z, so 9 has to
    // survive, while x is converted from the integer 7 and y is taken over as 2.5.
    read.m_Value = Vector3f(0, 0, 9);
    SafeRead(read, tree, WriteStream(stored));
    EXPECT_EQ(read.m_Value, Vector3f(7.0f, 2.5f, 9.0f));
}

TEST(ValueLayouts, HashesTakeSixteenBytesWithoutAlignment)
{
    HashThenByte value;
    for (int i = 0; i < 16; ++i)
        value.m_Hash.hashData.bytes[i] = static_cast<uint8_t>(i * 3);
    const dynamic_array<uint8_t> bytes = WriteStreamSwapped(value);
    // 16 hash bytes plus 1, with no padding between or after. This has to stop the test on
    // failure, since index 16 is read below.
    ASSERT_EQ(bytes.size(), 17u);
    // Byte 5 was set to 5 * 3 = 15 and stays at index 5 although the stream is swapped, so the
    // hash is stored as plain bytes and not as larger integers.
    EXPECT_EQ(bytes[5], 15);
    EXPECT_EQ(bytes[16], 0xA5);
    HashThenByte back;
    ReadStreamSwapped(back, bytes);
    EXPECT_EQ(back.m_Hash, value.m_Hash);
}

TEST(StreamedResource, LayoutInEveryKind)
{
    Single<StreamedResource> resource;
    resource.m_Value.m_Source = "ab";
    resource.m_Value.m_Offset = 0x0102030405060708ull;
    resource.m_Value.m_Size = 9;
    // A 4-byte length of 2, the characters, two zero bytes up to the next multiple of 4, then the
    // offset and the size as 8 bytes each with the lowest byte first: 4 + 2 + 2 + 8 + 8 = 24.
    const std::vector<uint8_t> little = {2, 0, 0, 0, 'a', 'b', 0, 0, 8, 7, 6, 5, 4, 3, 2, 1, 9, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ToVector(WriteStream(resource)), little);

    TypeTree tree;
    BuildTypeTree(resource, tree);
    // The rows start with depth, type, name and byte size, where -1 stands for a size that depends
    // on the content. kMetaAlignAfter on the Array row accounts for the two zero bytes after "ab",
    // and the nodes above it carry kMetaChildAligned.
    const std::vector<TypeTreeRow> expected = {
        {0, "StreamedResource", "m_Value", -1, kMetaChildAligned},
        {1, "string", "m_Source", -1, kMetaChildAligned},
        {2, "Array", "Array", -1, kMetaAlignAfter | kMetaInternalNode, 1},
        {3, "int", "size", 4, kMetaInternalNode},
        {3, "char", "data", 1, kMetaInternalNode},
        {1, "UInt64", "m_Offset", 8, 0},
        {1, "UInt64", "m_Size", 8, 0},
    };
    EXPECT_EQ(DescribeSubtree(tree.Root().Children()), expected);

    Single<StreamedResource> streamed, swapped, safe;
    EXPECT_EQ(ReadStream(streamed, ToBytes(little)), little.size());
    ReadStreamSwapped(swapped, WriteStreamSwapped(resource));
    SafeRead(safe, tree, WriteStreamSwapped(resource), kTransferSwapEndian);
    EXPECT_TRUE(streamed.m_Value == resource.m_Value);
    EXPECT_TRUE(swapped.m_Value == resource.m_Value);
    EXPECT_TRUE(safe.m_Value == resource.m_Value);
    // The copy differs in m_Size alone, which shows that the size takes part in the comparison.
    Single<StreamedResource> other = resource;
    other.m_Value.m_Size = 10;
    EXPECT_FALSE(other.m_Value == resource.m_Value);
}
