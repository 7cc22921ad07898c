/*
 * Tests SpookyHash on short, long and unaligned input, and the Hash128 value built on top of it.
 * Short inputs are compared with fixed results. Long ones are compared with a reference that mixes
 * whole 96-byte blocks, pads the rest into a last block and runs three closing rounds. The Hash128
 * tests cover the order of additions, validity and the text form.
 */
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Hash/SpookyHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// A second, loop-shaped rendering of the long path (twelve state words,
// rotation tables), to catch slips in the unrolled production code.
uint64_t Rot(uint64_t x, int k)
{
    // k must stay between 1 and 63, since a shift by 64 is undefined; the tables below hold 10 to
    // 57.
    return (x << k) | (x >> (64 - k));
}

void LoopMix(const uint64_t* data, uint64_t* s)
{
    static const int kRot[12] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
    for (int i = 0; i < 12; ++i)
    {
        // Each step reads words changed by the steps before it, so the twelve steps can't be
        // reordered. Indices wrap around: for i = 11 the words touched are 11, 1, 9, 10 and 0.
        s[i] += data[i];
        s[(i + 2) % 12] ^= s[(i + 10) % 12];
        s[(i + 11) % 12] ^= s[i];
        s[i] = Rot(s[i], kRot[i]);
        s[(i + 11) % 12] += s[(i + 1) % 12];
    }
}

void LoopEndPartial(uint64_t* h)
{
    static const int kRot[12] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
    for (int i = 0; i < 12; ++i)
    {
        h[(i + 11) % 12] += h[(i + 1) % 12];
        h[(i + 2) % 12] ^= h[(i + 11) % 12];
        h[(i + 1) % 12] = Rot(h[(i + 1) % 12], kRot[i]);
    }
}

// The two hash pointers are both input and output: they bring in the seeds and are overwritten
// with the result.
void LoopLongHash(const uint8_t* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    uint64_t h[12];
    // Words 0, 3, 6 and 9 start from the first seed, words 1, 4, 7 and 10 from the second, and the
    // others from the constant.
    for (int i = 0; i < 12; ++i)
        h[i] = (i % 3 == 0) ? *hash1 : (i % 3 == 1) ? *hash2 : 0xDEADBEEFDEADBEEFull;
    size_t position = 0;
    uint64_t block[12];
    for (; position + 96 <= length; position += 96)
    {
        // Copying avoids reading 64-bit words through a pointer that may not be aligned.
        std::memcpy(block, message + position, 96);
        LoopMix(block, h);
    }
    uint8_t last[96] = {};
    std::memcpy(last, message + position, length - position);
    // At most 95 bytes remain after the loop, so the last byte is free to hold their count. For
    // length 193, two blocks are mixed and the count is 1; for 192 it is 0 and the padded block is
    // all zeros.
    last[95] = uint8_t(length - position);
    std::memcpy(block, last, 96);
    for (int i = 0; i < 12; ++i)
        h[i] += block[i];
    for (int round = 0; round < 3; ++round)
        LoopEndPartial(h);
    *hash1 = h[0];
    *hash2 = h[1];
}

uint32_t Hash32(const void* message, size_t length, uint32_t seed)
{
    // The 32-bit seed fills both halves, and the result is the low 32 bits of the first half.
    uint64_t a = seed, b = seed;
    SpookyHash::Hash128(message, length, &a, &b);
    return uint32_t(a);
}
} // namespace

TEST(SpookyHash, PublishedShortInputResults)
{
    // The reference test's first results: 32-bit hashes, seed 0, of the
    // bytes 128, 129, ... for lengths 0 to 15.
    static const uint32_t kExpected[16] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e,
                                           0x53fe88a1, 0xf9f1a233, 0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886,
                                           0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9};
    uint8_t buffer[16];
    for (int i = 0; i < 16; ++i)
        buffer[i] = uint8_t(i + 128);
    for (size_t length = 0; length < 16; ++length)
        EXPECT_EQ(Hash32(buffer, length, 0), kExpected[length]) << "length " << length;
}

TEST(SpookyHash, LongInputsMatchLoopRendering)
{
    std::mt19937_64 random(11);
    std::vector<uint8_t> data(2000);
    for (uint8_t& b : data)
        b = uint8_t(random());
    // 192 is the first long input; block edges at multiples of 96.
    for (size_t length : {192u, 193u, 287u, 288u, 289u, 383u, 384u, 1000u, 1999u})
    {
        for (size_t offset : {0u, 1u})
        {
            // The references copy the seeds before the first call overwrites a and b.
            uint64_t a = 0x0123456789ABCDEFull, b = 42, refA = a, refB = b;
            SpookyHash::Hash128(data.data() + offset, length, &a, &b);
            LoopLongHash(data.data() + offset, length, &refA, &refB);
            EXPECT_EQ(a, refA) << "length " << length;
            EXPECT_EQ(b, refB) << "length " << length;
        }
    }
}

TEST(SpookyHash, UnalignedInputGivesSameResult)
{
    alignas(16) uint8_t buffer[260];
    for (int i = 0; i < 260; ++i)
        buffer[i] = uint8_t(i * 7);
    // The lengths fall on both sides of 192, so the short and the long path are both covered.
    for (size_t length : {0u, 5u, 12u, 31u, 47u, 191u, 250u})
    {
        uint8_t shifted[261];
        std::memcpy(shifted + 1, buffer, length);
        EXPECT_EQ(Hash32(buffer, length, 3), Hash32(shifted + 1, length, 3));
    }
}

TEST(Hash128, SequenceOfAdditionsIsOrderSensitive)
{
    const uint32_t first = 1234;
    const float second = 2.5f;
    Hash128 a, b, c;
    EXPECT_FALSE(a.IsValid());
    HashValue(first, a);
    HashValue(second, a);
    HashValue(first, b);
    HashValue(second, b);
    HashValue(second, c);
    HashValue(first, c);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_TRUE(a.IsValid());
}

TEST(Hash128, TextIsBytesInMemoryOrder)
{
    Hash128 hash;
    // Byte 0 is 0x0F, byte 1 is 0x1E and byte 15 is 0xF0. Both digits differ in each byte, so
    // swapped digits would show up as well as swapped bytes.
    for (int i = 0; i < 16; ++i)
        hash.hashData.bytes[i] = uint8_t(i * 16 + 15 - i);
    EXPECT_EQ(Hash128ToString(hash), "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    EXPECT_EQ(Hash128ToString(Hash128()), std::string(32, '0'));
}
