// The kit's bit stream: bit order, byte order, the address and string forms
// and reads past the end.
#include <gtest/gtest.h>

#include "platform/netkit/BitStream.h"

using netkit::BitStream;
using netkit::SystemAddress;

// Two single bits and two fields of three bits fill exactly one byte, so a wrong order within a
// field or between fields changes the value.
TEST(NetkitBitStream, BitsAreWrittenMostSignificantFirst) {
    BitStream s;
    s.WriteBit(true);
    s.WriteBit(false);
    s.WriteBitsValue(0x5, 3);  // 101
    s.WriteBitsValue(0x3, 3);  // 011
    ASSERT_EQ(s.GetNumberOfBitsUsed(), 8u);
    EXPECT_EQ(s.GetData()[0], 0xAB);  // 1 0 101 011
}

TEST(NetkitBitStream, NumbersTravelInNetworkByteOrder) {
    BitStream s;
    s.Write<uint32_t>(0x01020304u);
    s.Write<int16_t>(-2);
    s.Write<float>(1.0f);
    // The -2 is 0xFFFE in 16 bits and 1.0f is 0x3F800000, each with its high byte first. The sizes
    // 4 + 2 + 4 give the ten bytes expected.
    const uint8_t expected[] = {1, 2, 3, 4, 0xFF, 0xFE, 0x3F, 0x80, 0, 0};
    ASSERT_EQ(s.GetNumberOfBytesUsed(), sizeof(expected));
    for (size_t i = 0; i < sizeof(expected); ++i) EXPECT_EQ(s.GetData()[i], expected[i]) << i;
    uint32_t a = 0;
    int16_t b = 0;
    float c = 0;
    EXPECT_TRUE(s.Read(a));
    EXPECT_TRUE(s.Read(b));
    EXPECT_TRUE(s.Read(c));
    EXPECT_EQ(a, 0x01020304u);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 1.0f);
}

TEST(NetkitBitStream, UnalignedValuesRoundTrip) {
    BitStream s;
    // The single leading bit moves all later values off the byte boundaries, so each 64-bit value
    // is spread over nine bytes.
    s.WriteBit(true);
    s.Write<uint64_t>(0x1122334455667788ull);
    s.Write<double>(-3.25);
    s.WriteBitsValue(0x2AB, 10);
    bool bit = false;
    uint64_t big = 0;
    double d = 0;
    uint64_t ten = 0;
    EXPECT_TRUE(s.ReadBit(bit));
    EXPECT_TRUE(s.Read(big));
    EXPECT_TRUE(s.Read(d));
    EXPECT_TRUE(s.ReadBitsValue(ten, 10));
    EXPECT_TRUE(bit);
    EXPECT_EQ(big, 0x1122334455667788ull);
    EXPECT_EQ(d, -3.25);
    EXPECT_EQ(ten, 0x2ABu);
    // All 1 + 64 + 64 + 10 = 139 bits must have been consumed, so no read took more or less than
    // its write put in.
    EXPECT_EQ(s.GetNumberOfUnreadBits(), 0u);
}

TEST(NetkitBitStream, AddressIsTheComplementOfItsBytesAndAPort) {
    BitStream s;
    SystemAddress address = SystemAddress::FromText("127.0.0.1", 0x1234);
    s.Write(address);
    // Each address byte is inverted: 127 is 0x7F and becomes 0x80, 0 becomes 0xFF and 1 becomes
    // 0xFE. The port is written as it is, high byte first, and 0x1234 is the 4660 in the text
    // form.
    const uint8_t expected[] = {0x80, 0xFF, 0xFF, 0xFE, 0x12, 0x34};
    ASSERT_EQ(s.GetNumberOfBytesUsed(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(s.GetData()[i], expected[i]) << i;
    SystemAddress back;
    EXPECT_TRUE(s.Read(back));
    EXPECT_EQ(back, address);
    EXPECT_EQ(back.ToString(), "127.0.0.1:4660");
}

TEST(NetkitBitStream, ReadsPastTheEndFailAndKeepTheValue) {
    BitStream s;
    s.WriteBitsValue(0x7, 3);
    uint32_t value = 99;
    // Three bits cannot fill a 32-bit value. The failed read must leave both the variable and the
    // read offset alone, so that the caller can still read the bits in another way.
    EXPECT_FALSE(s.Read(value));
    EXPECT_EQ(value, 99u);
    EXPECT_EQ(s.GetReadOffset(), 0u);
    SystemAddress address;
    EXPECT_FALSE(s.Read(address));
    uint64_t three = 0;
    // The three bits are still readable after two failed reads, and only then is the stream at its
    // end.
    EXPECT_TRUE(s.ReadBitsValue(three, 3));
    bool bit = false;
    EXPECT_FALSE(s.ReadBit(bit));
}

TEST(NetkitBitStream, StringsRoundTripAndRefuseOverlongOrTruncatedForms) {
    BitStream s;
    // The leading bit makes the first string start in the middle of a byte.
    s.WriteBit(true);
    s.EncodeString("hello");
    s.EncodeString(std::string(5000, 'x'));
    bool bit = false;
    std::string text;
    ASSERT_TRUE(s.ReadBit(bit));
    ASSERT_TRUE(s.DecodeString(text));
    EXPECT_EQ(text, "hello");
    ASSERT_TRUE(s.DecodeString(text));
    EXPECT_EQ(text.size(), 4095u);  // cut to the limit on writing

    // A stored length beyond the reader's limit, and one beyond the bytes left.
    BitStream bad;
    // The hand-made string is a 16-bit length followed by its bytes. A length of 100 is within the
    // limit of 4096 but only three bytes follow, so the refusal comes from the missing bytes. The
    // text is emptied and the offset goes back to 0, before the length.
    bad.Write<uint16_t>(100);
    bad.WriteBytes("abc", 3);
    EXPECT_FALSE(bad.DecodeString(text, 4096));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(bad.GetReadOffset(), 0u);
    BitStream limit;
    limit.EncodeString("abcdef");
    // Six characters against a limit of 6 are refused: a text as long as the limit does not fit.
    EXPECT_FALSE(limit.DecodeString(text, 6));
}

TEST(NetkitBitStream, OneStreamAppendsAnothersUnreadBits) {
    BitStream source;
    source.WriteBitsValue(0x5, 3);
    source.Write<uint16_t>(0xBEEF);
    uint64_t skip = 0;
    // Reading one of the three bits leaves 01 and the 16-bit word, so the append has to start at
    // the source's read position and not at its beginning.
    ASSERT_TRUE(source.ReadBitsValue(skip, 1));
    BitStream target;
    target.WriteBit(false);
    target.Write(source);
    EXPECT_EQ(target.GetNumberOfBitsUsed(), 1u + 2u + 16u);
    uint64_t head = 0;
    uint16_t word = 0;
    ASSERT_TRUE(target.ReadBitsValue(head, 3));
    ASSERT_TRUE(target.Read(word));
    EXPECT_EQ(head, 0x1u);  // 0, then the source's remaining 01
    EXPECT_EQ(word, 0xBEEF);
}

// A stream reset for the next message writes what a new one would: the
// bits alignment skips and the rest of the last byte are zero, whatever
// the stream held before (a small buffer is kept across the reset).
TEST(NetkitBitStream, AResetStreamWritesWhatANewOneWould) {
    // The message is a 1, seven skipped bits and then 01, which gives the bytes 0x80 and 0x40 and
    // ten bits in use.
    auto writeMessage = [](BitStream& s) {
        s.WriteBit(true);
        s.AlignWriteToByteBoundary();
        s.WriteBitsValue(0x1, 2);
    };
    BitStream fresh;
    writeMessage(fresh);
    struct Case {
        const char* name;
        size_t previousBytes;
        bool rewoundFirst;  // the write pointer was rewound before the reset
    };
    for (const Case& c : {Case{"small", 20, false}, Case{"small rewound", 20, true}, Case{"large", 300, false},
                          Case{"large rewound", 300, true}}) {
        BitStream reused;
        // Filling with ones makes any leftover bit visible, since the skipped bits must read as
        // zero.
        for (size_t i = 0; i < c.previousBytes; ++i) reused.Write(uint8_t(0xFF));
        // A rewind leaves the old 0xFF bytes beyond the write position, so a reset that cleared
        // only what counts as written would miss them.
        if (c.rewoundFirst) reused.ResetWritePointer();
        reused.Reset();
        writeMessage(reused);
        ASSERT_EQ(reused.GetNumberOfBitsUsed(), fresh.GetNumberOfBitsUsed()) << c.name;
        EXPECT_EQ(reused.GetData()[0], 0x80) << c.name;
        EXPECT_EQ(reused.GetData()[1], 0x40) << c.name;
    }
}
