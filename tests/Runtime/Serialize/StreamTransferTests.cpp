/*
 * Pins the bytes that the binary stream transfers write and read, in both byte orders, and checks
 * that values survive the round trip. Most tests pass an object through WriteStream or
 * WriteStreamSwapped, compare the result with literal bytes, and feed it back through ReadStream
 * or ReadStreamSwapped, whose return value is compared with the input size. Where those helpers do
 * not fit, a test sets up the cached writer or reader itself. The reference test installs
 * conversion hooks first and puts default ones back at its end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Serialize/PPtrTransferHooks.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// The order of the TRANSFER lines is the order of the bytes, so moving one changes both literals
// in the golden test. The one-byte flag comes first so that m_Value starts at offset 1, which
// shows that the stream adds no padding unless asked.
struct GoldenObject
{
    bool m_Flag = false;
    int32_t m_Value = 0;
    EngineString m_Text;
    dynamic_array<uint16_t> m_Shorts;
    TestReference m_Ref;

    static const char* GetTypeString() { return "GoldenObject"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Flag);
        TRANSFER(m_Value);
        TRANSFER(m_Text);
        TRANSFER(m_Shorts);
        // The third short ends at offset 22 (1 + 4 + 7 + 4 + 6), so Align writes two zero bytes
        // and m_Ref starts at 24. Without it the reference would start at 22.
        transfer.Align();
        TRANSFER(m_Ref);
    }
};

GoldenObject MakeGolden()
{
    GoldenObject object;
    object.m_Flag = true;
    // Four different bytes, so a reversed or shifted read cannot give the same number.
    object.m_Value = 0x11223344;
    object.m_Text = "abc";
    object.m_Shorts = {1, 2, 3};
    object.m_Ref.instanceID = 5;
    return object;
}

// Objects of "file" 3 are referenced as (fileID 1, pathID 1000 + ID).
int32_t TestFileAndLocalIDToInstanceID(int32_t fileID, int64_t pathID)
{
    // Undoes TestInstanceIDToFileAndLocalID: path ID 1077 in file 1 gives 77. Another file ID
    // gives 0, so a misread file ID fails the comparison of instance IDs.
    return fileID == 1 ? static_cast<int32_t>(pathID - 1000) : 0;
}
SerializedObjectIdentifier TestInstanceIDToFileAndLocalID(int32_t instanceID)
{
    return SerializedObjectIdentifier{1, 1000 + instanceID};
}
}

TEST(StreamTransfer, GoldenBytesInBothByteOrders)
{
    const std::vector<uint8_t> little = {
        0x01,                                                       // m_Flag
        0x44, 0x33, 0x22, 0x11,                                     // m_Value, no padding before it
        0x03, 0x00, 0x00, 0x00, 'a',  'b',  'c',                    // "abc", already aligned after it
        0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00,             // three UInt16
        0x03, 0x00, 0x00, 0x00,                                     // the last one, then Align
        0x05, 0x00, 0x00, 0x00, 0,    0,    0,    0,    0, 0, 0, 0, // instance ID 5 and a zero path ID
    };
    // The same 36 bytes with each number reversed within its own width. The flag, the letters and
    // the padding stay where they were.
    const std::vector<uint8_t> big = {
        0x01, 0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0x00, 0x03, 'a',  'b', 'c', 0x00, 0x00, 0x00, 0x03, 0x00, 0x01,
        0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0,   0,   0,    0,    0,    0,    0,    0,
    };
    GoldenObject object = MakeGolden();
    EXPECT_EQ(ToVector(WriteStream(object)), little);
    EXPECT_EQ(ToVector(WriteStreamSwapped(object)), big);

    GoldenObject fromLittle, fromBig;
    // The count must cover the whole input, so a reader that skipped the padding or left the path
    // ID unread would fail even with all values right.
    EXPECT_EQ(ReadStream(fromLittle, ToBytes(little)), little.size());
    EXPECT_EQ(ReadStreamSwapped(fromBig, ToBytes(big)), big.size());
    for (const GoldenObject* read : {&fromLittle, &fromBig})
    {
        EXPECT_TRUE(read->m_Flag);
        EXPECT_EQ(read->m_Value, 0x11223344);
        EXPECT_EQ(read->m_Text, "abc");
        // An ASSERT, because the next line indexes the third element.
        ASSERT_EQ(read->m_Shorts.size(), 3u);
        EXPECT_EQ(read->m_Shorts[2], 3);
        EXPECT_EQ(read->m_Ref.instanceID, 5);
    }
}

TEST(StreamTransfer, StringsAndTypelessBlobsAlignAfterThemselves)
{
    struct Case
    {
        const char* text;
        std::vector<uint8_t> bytes;
    };
    // The length counts towards the alignment: 4 + 3 = 7 bytes need one zero, 4 + 5 = 9 need
    // three. The empty string is its length alone, already aligned.
    const Case cases[] = {
        {"", {0, 0, 0, 0}},
        {"abc", {3, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"abcde", {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Single<EngineString> object;
        object.m_Value = c.text;
        EXPECT_EQ(ToVector(WriteStream(object)), c.bytes) << c.text;
        Single<EngineString> back;
        EXPECT_EQ(ReadStream(back, ToBytes(c.bytes)), c.bytes.size());
        EXPECT_EQ(back.m_Value, c.text);
    }

    dynamic_array<uint8_t> blob;
    MemoryCacheWriter sink(blob);
    StreamWriteTransfer writer;
    // The writer is driven by hand here because a typeless blob is two calls, size and then data.
    // InitWrite has to come before them, and CompleteWriting before blob is looked at.
    writer.GetCachedWriter().InitWrite(sink);
    uint32_t size = 0;
    writer.TransferTypeless(&size, "m_Blob");
    // With a size of 0 the data pointer may be null. Nothing follows the four bytes of the size,
    // not even padding.
    writer.TransferTypelessData(0, nullptr);
    writer.GetCachedWriter().CompleteWriting();
    EXPECT_EQ(ToVector(blob), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(StreamTransfer, ReferencesCrossAsInstanceIDsOrFileIdentifiers)
{
    Single<TestReference> object;
    object.m_Value.instanceID = 77;
    const dynamic_array<uint8_t> plain = WriteStream(object);
    // Without the flag the instance ID fills the four bytes of the file ID and the path ID is
    // zero, so a reference takes 12 bytes in either form.
    EXPECT_EQ(ToVector(plain), (std::vector<uint8_t>{77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Single<TestReference> back;
    ReadStream(back, plain);
    EXPECT_EQ(back.m_Value.instanceID, 77);

    PPtrTransferHooks hooks;
    hooks.fileAndLocalIDToInstanceID = TestFileAndLocalIDToInstanceID;
    hooks.instanceIDToFileAndLocalID = TestInstanceIDToFileAndLocalID;
    // The hooks have to be in place before a transfer with kTransferPPtrsAsFileIDs, which gets its
    // identifiers from them.
    SetPPtrTransferHooks(hooks);
    const dynamic_array<uint8_t> asFileIDs = WriteStream(object, kTransferPPtrsAsFileIDs);
    // Instance 77 becomes file 1 and path 1000 + 77 = 1077, which is 0x0435, low byte first.
    EXPECT_EQ(ToVector(asFileIDs), (std::vector<uint8_t>{1, 0, 0, 0, 0x35, 0x04, 0, 0, 0, 0, 0, 0}));
    Single<TestReference> resolved;
    ReadStream(resolved, asFileIDs, kTransferPPtrsAsFileIDs);
    EXPECT_EQ(resolved.m_Value.instanceID, 77);
    Single<TestReference> swapped;
    ReadStreamSwapped(swapped, WriteStreamSwapped(object, kTransferPPtrsAsFileIDs), kTransferPPtrsAsFileIDs);
    EXPECT_EQ(swapped.m_Value.instanceID, 77);
    // Default hooks go back in so that the mapping of this test does not reach tests that run
    // after it.
    SetPPtrTransferHooks(PPtrTransferHooks());
}

TEST(StreamTransfer, EveryKindRoundTripsInBothByteOrders)
{
    EveryKindObject written;
    written.Fill();
    const dynamic_array<uint8_t> little = WriteStream(written);
    const dynamic_array<uint8_t> big = WriteStreamSwapped(written);
    ASSERT_EQ(little.size(), big.size());
    // A swapped writer and reader that both swapped nothing would still round trip, so the two
    // streams must also differ.
    EXPECT_NE(ToVector(little), ToVector(big));

    EveryKindObject fromLittle, fromBig;
    EXPECT_EQ(ReadStream(fromLittle, little), little.size());
    EXPECT_EQ(ReadStreamSwapped(fromBig, big), big.size());
    EXPECT_TRUE(fromLittle == written);
    EXPECT_TRUE(fromBig == written);

    // A second write of what was read gives the same bytes.
    EXPECT_EQ(ToVector(WriteStream(fromBig)), ToVector(little));
}

TEST(StreamTransfer, SwappedReaderReversesMultiByteScalarsOnly)
{
    Single<float> one;
    // 1.0f is 0x3F800000, given here with its high byte first.
    EXPECT_EQ(ReadStreamSwapped(one, ToBytes({0x3F, 0x80, 0x00, 0x00})), 4u);
    EXPECT_EQ(one.m_Value, 1.0f);

    Single<double> half;
    ReadStreamSwapped(half, ToBytes({0x3F, 0xE0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(half.m_Value, 0.5);

    Single<dynamic_array<uint8_t>> bytes;
    // The count is a four-byte number and is reversed to 2. The elements are single bytes and keep
    // their order, so 0xAB stays first.
    ReadStreamSwapped(bytes, ToBytes({0, 0, 0, 2, 0xAB, 0xCD}));
    ASSERT_EQ(bytes.m_Value.size(), 2u);
    EXPECT_EQ(bytes.m_Value[0], 0xAB);

    Single<bool> flag;
    // A stored byte other than 0 or 1 still reads as true.
    ReadStream(flag, ToBytes({2}));
    EXPECT_TRUE(flag.m_Value);
}

TEST(StreamTransfer, ContainersWithoutStorageTakeTheTransfersLabel)
{
    Single<dynamic_array<int32_t>> written;
    written.m_Value = {1, 2};
    const dynamic_array<uint8_t> bytes = WriteStream(written);
    Single<dynamic_array<int32_t>> read;
    MemoryCacheReader source(bytes);
    // Built by hand because the label is a constructor argument. The array in read has no storage
    // yet, so the memory it gets for its two elements comes under Physics.
    StreamReadTransfer reader(0, MemLabel::Physics);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    reader.Transfer(read, "Base");
    reader.GetCachedReader().End();
    EXPECT_EQ(read.m_Value.get_memory_label(), MemLabel::Physics);
    EXPECT_EQ(read.m_Value.size(), 2u);
}

namespace
{
// 55 bytes with no Align: the 256-byte blocks of the memory reader cut a
// run of them at every offset of every field.
struct UnalignedRecord
{
    // In the stream the fields take 1 + 2 + 4 + 8 + 4 + 8 + 12 + 16 = 55 bytes. A new field
    // changes that sum and the size checked in the test below.
    uint8_t m_Byte = 0;
    uint16_t m_Short = 0;
    uint32_t m_Int = 0;
    uint64_t m_Long = 0;
    float m_Float = 0;
    double m_Double = 0;
    Vector3f m_Position;
    Quaternionf m_Rotation;

    static const char* GetTypeString() { return "UnalignedRecord"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Byte);
        TRANSFER(m_Short);
        TRANSFER(m_Int);
        TRANSFER(m_Long);
        TRANSFER(m_Float);
        TRANSFER(m_Double);
        TRANSFER(m_Position);
        TRANSFER(m_Rotation);
    }
    bool operator==(const UnalignedRecord& o) const
    {
        return m_Byte == o.m_Byte && m_Short == o.m_Short && m_Int == o.m_Int && m_Long == o.m_Long &&
               m_Float == o.m_Float && m_Double == o.m_Double && m_Position == o.m_Position &&
               m_Rotation == o.m_Rotation;
    }
};
}

TEST(StreamTransfer, ValuesCutByBlockEndsRoundTripInBothByteOrders)
{
    Single<std::vector<UnalignedRecord>> written;
    // 256 and 55 share no factor, so 55 block ends in a row fall on 55 different offsets of a
    // record. 300 records make 16504 bytes and 64 block ends, enough to cover them all; far fewer
    // records would leave some offsets untested.
    for (uint32_t i = 0; i < 300; ++i)
    {
        UnalignedRecord record;
        record.m_Byte = uint8_t(i);
        // The multipliers have a different value in each byte, so swapped or misplaced bytes show.
        // From i = 255 the products outgrow their fields and wrap, which does no harm as only
        // equality matters.
        record.m_Short = uint16_t(0x0102 * i);
        record.m_Int = 0x01020304u * i;
        record.m_Long = 0x0102030405060708ull * i;
        record.m_Float = float(i) / 3;
        record.m_Double = double(i) / 7;
        record.m_Position = Vector3f(float(i), -float(i), 0.5f);
        record.m_Rotation = Quaternionf(1, 2, float(i), 4);
        written.m_Value.push_back(record);
    }
    const dynamic_array<uint8_t> little = WriteStream(written);
    const dynamic_array<uint8_t> big = WriteStreamSwapped(written);
    // Four bytes of count and then the records back to back, with no padding between or after
    // them.
    ASSERT_EQ(little.size(), 4 + 300 * 55u);
    Single<std::vector<UnalignedRecord>> fromLittle, fromBig;
    EXPECT_EQ(ReadStream(fromLittle, little), little.size());
    EXPECT_EQ(ReadStreamSwapped(fromBig, big), big.size());
    EXPECT_TRUE(fromLittle.m_Value == written.m_Value);
    EXPECT_TRUE(fromBig.m_Value == written.m_Value);
}
