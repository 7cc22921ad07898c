#include "Runtime/Core/Hash/HashCString.h"
#include "Runtime/Core/Hash/MurmurHash2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// FNV-1a with the trailing avalanche, written plainly, with a choice of how
// bytes are widened.
uint32_t ReferenceStringHash(const std::string& text, bool signedBytes)
{
    uint32_t h = 2166136261u;
    for (char c : text)
    {
        const uint32_t widened =
            signedBytes ? uint32_t(int32_t(static_cast<signed char>(c))) : uint32_t(static_cast<unsigned char>(c));
        h ^= widened;
        h *= 16777619u;
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}
} // namespace

TEST(HashCString, KnownValues)
{
    EXPECT_EQ(HashCString(""), 0x5902879Eu);
    EXPECT_EQ(HashCString("abc"), 0x02062503u);
}

TEST(HashCString, TakesBytesAsSigned)
{
    const std::string accented = "caf\xE9";
    EXPECT_EQ(HashCString(accented.c_str()), ReferenceStringHash(accented, true));
    EXPECT_NE(HashCString(accented.c_str()), ReferenceStringHash(accented, false));

    std::mt19937 random(5);
    for (int i = 0; i < 200; ++i)
    {
        std::string text(random() % 24, ' ');
        for (char& c : text)
            c = char(1 + random() % 255);
        EXPECT_EQ(HashCString(text.c_str()), ReferenceStringHash(text, true));
    }
}

TEST(MurmurHash2, PublishedVerificationValue)
{
    // The hash-function test suite's verification: keys {}, {0}, {0,1}, ...
    // {0..254} hashed with seed 256 - length, the 256 results hashed with seed
    // 0; the first four bytes of that are the published 0x7FBD4396.
    uint8_t key[256];
    uint32_t hashes[256];
    for (int i = 0; i < 256; ++i)
    {
        key[i] = uint8_t(i);
        hashes[i] = MurmurHash2(key, size_t(i), uint32_t(256 - i));
    }
    EXPECT_EQ(MurmurHash2(hashes, sizeof(hashes), 0), 0x7FBD4396u);
}

TEST(MurmurHash2, EmptyInputStillMixesTailAndLength)
{
    // A zero word mixed into h only multiplies h by the multiplier: the empty
    // input is the seed times the multiplier twice (tail, then length 0),
    // then the avalanche.
    const uint32_t m = 0x5BD1E995u;
    uint32_t expected = 0x9747B28Cu * m * m;
    expected ^= expected >> 13;
    expected *= m;
    expected ^= expected >> 15;
    EXPECT_EQ(MurmurHash2("", 0, 0x9747B28Cu), expected);
}

TEST(MurmurHash2, ChainedBlocksDependOnOrder)
{
    const uint32_t first = MurmurHash2("_MainTex", 8, kMurmurSeedShaderProperties);
    EXPECT_NE(MurmurHash2("_Color", 6, first),
              MurmurHash2("_MainTex", 8, MurmurHash2("_Color", 6, kMurmurSeedShaderProperties)));
}
