// Data is read through memcpy, which compiles to plain loads on x86-64 and
// keeps unaligned callers well-defined.
#include "Runtime/Core/Hash/SpookyHash.h"

#include <cstring>

namespace
{
// k must be 1 to 63, since a shift by 64 is undefined; the mixers below pass constants from 5 to
// 63.
inline uint64_t Rot64(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// The bytes are taken in host order. On little-endian the first byte is the lowest, which the byte
// shifts in Short's tail count on.
inline uint64_t Read64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t Read32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Takes in one 96-byte block. Step i adds data[i] to s[i], folds it into other words (indices wrap
// at 12) and rotates s[i]. The lines build on each other's results, so a changed order or rotation
// changes the hashes of long inputs.
inline void Mix(const uint64_t* data, uint64_t* s)
{
    s[0] += data[0];
    s[2] ^= s[10];
    s[11] ^= s[0];
    s[0] = Rot64(s[0], 11);
    s[11] += s[1];
    s[1] += data[1];
    s[3] ^= s[11];
    s[0] ^= s[1];
    s[1] = Rot64(s[1], 32);
    s[0] += s[2];
    s[2] += data[2];
    s[4] ^= s[0];
    s[1] ^= s[2];
    s[2] = Rot64(s[2], 43);
    s[1] += s[3];
    s[3] += data[3];
    s[5] ^= s[1];
    s[2] ^= s[3];
    s[3] = Rot64(s[3], 31);
    s[2] += s[4];
    s[4] += data[4];
    s[6] ^= s[2];
    s[3] ^= s[4];
    s[4] = Rot64(s[4], 17);
    s[3] += s[5];
    s[5] += data[5];
    s[7] ^= s[3];
    s[4] ^= s[5];
    s[5] = Rot64(s[5], 28);
    s[4] += s[6];
    s[6] += data[6];
    s[8] ^= s[4];
    s[5] ^= s[6];
    s[6] = Rot64(s[6], 39);
    s[5] += s[7];
    s[7] += data[7];
    s[9] ^= s[5];
    s[6] ^= s[7];
    s[7] = Rot64(s[7], 57);
    s[6] += s[8];
    s[8] += data[8];
    s[10] ^= s[6];
    s[7] ^= s[8];
    s[8] = Rot64(s[8], 55);
    s[7] += s[9];
    s[9] += data[9];
    s[11] ^= s[7];
    s[8] ^= s[9];
    s[9] = Rot64(s[9], 54);
    s[8] += s[10];
    s[10] += data[10];
    s[0] ^= s[8];
    s[9] ^= s[10];
    s[10] = Rot64(s[10], 22);
    s[9] += s[11];
    s[11] += data[11];
    s[1] ^= s[9];
    s[10] ^= s[11];
    s[11] = Rot64(s[11], 46);
    s[10] += s[0];
}

// Works round the same ring of twelve words as Mix but takes no input: step i changes words i +
// 11, i + 2 and i + 1, modulo 12.
inline void EndPartial(uint64_t* h)
{
    h[11] += h[1];
    h[2] ^= h[11];
    h[1] = Rot64(h[1], 44);
    h[0] += h[2];
    h[3] ^= h[0];
    h[2] = Rot64(h[2], 15);
    h[1] += h[3];
    h[4] ^= h[1];
    h[3] = Rot64(h[3], 34);
    h[2] += h[4];
    h[5] ^= h[2];
    h[4] = Rot64(h[4], 21);
    h[3] += h[5];
    h[6] ^= h[3];
    h[5] = Rot64(h[5], 38);
    h[4] += h[6];
    h[7] ^= h[4];
    h[6] = Rot64(h[6], 33);
    h[5] += h[7];
    h[8] ^= h[5];
    h[7] = Rot64(h[7], 10);
    h[6] += h[8];
    h[9] ^= h[6];
    h[8] = Rot64(h[8], 13);
    h[7] += h[9];
    h[10] ^= h[7];
    h[9] = Rot64(h[9], 38);
    h[8] += h[10];
    h[11] ^= h[8];
    h[10] = Rot64(h[10], 53);
    h[9] += h[11];
    h[0] ^= h[9];
    h[11] = Rot64(h[11], 42);
    h[10] += h[0];
    h[1] ^= h[10];
    h[0] = Rot64(h[0], 54);
}

// Stirs the four short-path words without reading input: Short adds 16 bytes to h2 and h3 before
// the call and, in a full 32-byte round, 16 more to h0 and h1 after it.
inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rot64(h2, 50);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 52);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 30);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 41);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 54);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 48);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 38);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 37);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 62);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 34);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 5);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 36);
    h1 += h2;
    h3 ^= h1;
}

// Ends on h0 and h1, the two words Short returns, once h2 and h3 have been folded into them.
inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2;
    h2 = Rot64(h2, 15);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 52);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 26);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 51);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 28);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 9);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 47);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 54);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 32);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 25);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 63);
    h1 += h0;
}
} // namespace

// data must hold all twelve words. state is overwritten, and Hash128 then takes its result from
// words 0 and 1.
void SpookyHash::End(const uint64_t* data, uint64_t state[kNumVars])
{
    for (size_t i = 0; i < kNumVars; ++i)
        state[i] += data[i];
    EndPartial(state);
    EndPartial(state);
    EndPartial(state);
}

void SpookyHash::Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(message);
    // A length of 50 runs one 32-byte round; the remainder of 18 then takes the 16-byte half round
    // and leaves 2 for the switch.
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kConst;
    uint64_t d = kConst;

    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Read64(p);
            d += Read64(p + 8);
            ShortMix(a, b, c, d);
            // These 16 bytes are stirred by the next ShortMix or, after the last round, by
            // ShortEnd.
            a += Read64(p + 16);
            b += Read64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Read64(p);
            d += Read64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The last 0..15 bytes and the length.
    d += uint64_t(length) << 56;
    // Tail bytes 0 to 7 go into c and 8 to 14 into d, which leaves d's top byte to the length (its
    // low 8 bits). A tail of 13 adds p[12] at bit 32, then falls into case 12 for the other twelve
    // bytes.
    switch (remainder)
    {
    case 15:
        d += uint64_t(p[14]) << 48;
        [[fallthrough]];
    case 14:
        d += uint64_t(p[13]) << 40;
        [[fallthrough]];
    case 13:
        d += uint64_t(p[12]) << 32;
        [[fallthrough]];
    case 12:
        d += Read32(p + 8);
        c += Read64(p);
        // The two wide reads have covered all twelve bytes, so falling through would add some of
        // them twice.
        break;
    case 11:
        d += uint64_t(p[10]) << 16;
        [[fallthrough]];
    case 10:
        d += uint64_t(p[9]) << 8;
        [[fallthrough]];
    case 9:
        d += uint64_t(p[8]);
        [[fallthrough]];
    case 8:
        c += Read64(p);
        break;
    case 7:
        c += uint64_t(p[6]) << 48;
        [[fallthrough]];
    case 6:
        c += uint64_t(p[5]) << 40;
        [[fallthrough]];
    case 5:
        c += uint64_t(p[4]) << 32;
        [[fallthrough]];
    case 4:
        c += Read32(p);
        break;
    case 3:
        c += uint64_t(p[2]) << 16;
        [[fallthrough]];
    case 2:
        c += uint64_t(p[1]) << 8;
        [[fallthrough]];
    case 1:
        c += uint64_t(p[0]);
        break;
    // Reached for length 0, when message is not read at all, and for lengths such as 16 or 32,
    // whose rounds used up the input.
    case 0:
        c += kConst;
        d += kConst;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

void SpookyHash::Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    if (length < kBufSize)
    {
        Short(message, length, hash1, hash2);
        return;
    }

    uint64_t h[kNumVars];
    h[0] = h[3] = h[6] = h[9] = *hash1;
    h[1] = h[4] = h[7] = h[10] = *hash2;
    h[2] = h[5] = h[8] = h[11] = kConst;

    const uint8_t* p = static_cast<const uint8_t*>(message);
    // Whole blocks only: 200 bytes give two blocks and leave 8 for the padded one.
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    uint64_t block[kNumVars];
    for (; p < end; p += kBlockSize)
    {
        std::memcpy(block, p, kBlockSize);
        Mix(block, h);
    }

    // The last partial block, zero-padded, its length in the final byte.
    const size_t remainder = length - size_t(end - static_cast<const uint8_t*>(message));
    // block still holds the last full block, so it is cleared before the tail goes in. The
    // remainder is at most 95, which keeps byte 95 free for the count; for 192 bytes the tail is
    // empty and End adds only zeros.
    std::memset(block, 0, kBlockSize);
    std::memcpy(block, end, remainder);
    reinterpret_cast<uint8_t*>(block)[kBlockSize - 1] = static_cast<uint8_t>(remainder);

    End(block, h);
    *hash1 = h[0];
    *hash2 = h[1];
}
