/*
 * Checks the begin, update and end steps of the CRC-32 code against a known value and against
 * zlib's crc32. The same bytes are hashed in one call and in many small pieces, and both ways must
 * agree with zlib.
 */
#include "Runtime/Core/Hash/CRC32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace
{
uint32_t OneShot(const void* bytes, size_t length)
{
    return CRC32End(CRC32Update(CRC32Begin(), bytes, length));
}

std::vector<uint8_t> RandomBytes(size_t length, uint32_t seed)
{
    // A fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(length);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}
} // namespace

TEST(CRC32, StandardCheckValueAndEmptyInput)
{
    EXPECT_EQ(OneShot("123456789", 9), 0xCBF43926u);
    // With length 0 the null pointer must not be read.
    EXPECT_EQ(OneShot(nullptr, 0), 0u);
}

TEST(CRC32, MatchesZlibOnRandomBuffersOfEveryTailLength)
{
    // Lengths around the 8-byte step, odd start offsets, and one long buffer.
    const std::vector<uint8_t> data = RandomBytes(70000, 1234);
    for (size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 1000u, 4097u, 65536u})
    {
        // The furthest read ends at 65536 + 3, inside the 70000 bytes.
        for (size_t offset = 0; offset < 4; ++offset)
        {
            const uint32_t expected = uint32_t(crc32(0L, data.data() + offset, uInt(length)));
            EXPECT_EQ(OneShot(data.data() + offset, length), expected) << "length " << length << " offset " << offset;
        }
    }
}

TEST(CRC32, PiecewiseUpdatesEqualOneBlock)
{
    const std::vector<uint8_t> data = RandomBytes(5000, 99);
    std::mt19937 random(7);
    uint32_t running = CRC32Begin();
    size_t position = 0;
    while (position < data.size())
    {
        // Pieces are 0 to 36 bytes long, so empty updates occur too and must leave the running
        // value unchanged.
        const size_t piece = std::min<size_t>(random() % 37, data.size() - position);
        running = CRC32Update(running, data.data() + position, piece);
        position += piece;
    }
    EXPECT_EQ(CRC32End(running), uint32_t(crc32(0L, data.data(), uInt(data.size()))));
}
