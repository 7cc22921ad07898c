// Two ways to the same value. The portable one is the byte-at-a-time table of
// the polynomial (table 0) extended to eight bytes per step ("slicing by
// eight"). Where the processor has carry-less multiplication, long runs are
// folded 64 bytes at a time instead and finished by Barrett reduction; the
// bundle and archive checks run over megabytes, and this is several times
// faster than any table.
#include "Runtime/Core/Hash/CRC32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define KOVEX_CRC32_FOLDING 1
#endif

namespace
{
constexpr uint32_t kPolynomial = 0xEDB88320u; // reflected 0x04C11DB7

using CRCTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CRCTables BuildTables()
{
    CRCTables tables{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        tables[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int t = 1; t < 8; ++t)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
    return tables;
}

constexpr CRCTables kTables = BuildTables();

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v; // little-endian host: the reflected CRC consumes the low byte first
}

uint32_t UpdateWithTables(uint32_t crc, const uint8_t* p, size_t length)
{
    while (length >= 8)
    {
        const uint32_t lo = Load32(p) ^ crc;
        const uint32_t hi = Load32(p + 4);
        crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
              kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
              kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
        p += 8;
        length -= 8;
    }
    while (length--)
        crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF];
    return crc;
}

#if KOVEX_CRC32_FOLDING
// Folding constants, derived rather than copied: with P the unreflected
// polynomial 0x104C11DB7, a fold across n bits multiplies by x^n mod P, taken
// in the reflected domain (bit-reversed over 32 bits, shifted left once for
// the carry-less product's alignment). Barrett reduction needs
// mu = floor(x^64 / P) and P itself, both reflected over 33 bits.
constexpr uint64_t kUnreflectedPolynomial = 0x104C11DB7ull;

constexpr uint64_t Reflect(uint64_t value, int bits)
{
    uint64_t result = 0;
    for (int i = 0; i < bits; ++i)
        if (value & (uint64_t(1) << i))
            result |= uint64_t(1) << (bits - 1 - i);
    return result;
}

constexpr uint64_t PowerOfXModP(int n)
{
    uint64_t r = 1;
    for (int i = 0; i < n; ++i)
    {
        r <<= 1;
        if (r & (uint64_t(1) << 32))
            r ^= kUnreflectedPolynomial;
    }
    return r;
}

constexpr uint64_t FoldConstant(int bits)
{
    return Reflect(PowerOfXModP(bits), 32) << 1;
}

constexpr uint64_t BarrettMu()
{
    // Long division of x^64 by P over GF(2).
    unsigned __int128 remainder = static_cast<unsigned __int128>(1) << 64;
    uint64_t quotient = 0;
    for (int shift = 32; shift >= 0; --shift)
    {
        if (remainder & (static_cast<unsigned __int128>(1) << (shift + 32)))
        {
            remainder ^= static_cast<unsigned __int128>(kUnreflectedPolynomial) << shift;
            quotient |= uint64_t(1) << shift;
        }
    }
    return Reflect(quotient, 33);
}

constexpr uint64_t kFold512Low = FoldConstant(4 * 128 + 32);
constexpr uint64_t kFold512High = FoldConstant(4 * 128 - 32);
constexpr uint64_t kFold128Low = FoldConstant(128 + 32);
constexpr uint64_t kFold128High = FoldConstant(128 - 32);
constexpr uint64_t kFold64 = FoldConstant(64);
constexpr uint64_t kBarrettMu = BarrettMu();
constexpr uint64_t kBarrettPolynomial = Reflect(kUnreflectedPolynomial, 33);

static_assert(kFold512Low == 0x154442BD4ull && kBarrettMu == 0x1F7011641ull, "folding constants");

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i value, __m128i constants, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(value, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(value, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

inline __m128i Load128(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// At least 64 bytes; consumes a multiple of 16 and returns the running value.
__attribute__((target("pclmul,sse2"))) uint32_t UpdateByFolding(uint32_t crc, const uint8_t*& p, size_t& length)
{
    __m128i lane0 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(int(crc)));
    __m128i lane1 = Load128(p + 16);
    __m128i lane2 = Load128(p + 32);
    __m128i lane3 = Load128(p + 48);
    p += 64;
    length -= 64;

    const __m128i fold512 = _mm_set_epi64x(int64_t(kFold512High), int64_t(kFold512Low));
    while (length >= 64)
    {
        lane0 = Fold(lane0, fold512, Load128(p));
        lane1 = Fold(lane1, fold512, Load128(p + 16));
        lane2 = Fold(lane2, fold512, Load128(p + 32));
        lane3 = Fold(lane3, fold512, Load128(p + 48));
        p += 64;
        length -= 64;
    }

    const __m128i fold128 = _mm_set_epi64x(int64_t(kFold128High), int64_t(kFold128Low));
    __m128i x = Fold(lane0, fold128, lane1);
    x = Fold(x, fold128, lane2);
    x = Fold(x, fold128, lane3);
    while (length >= 16)
    {
        x = Fold(x, fold128, Load128(p));
        p += 16;
        length -= 16;
    }

    // 128 bits to 64, then to 32 + 32, then Barrett reduction to the CRC.
    const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
    x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, fold128, 0x10));
    const __m128i fold64 = _mm_set_epi64x(0, int64_t(kFold64));
    x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, mask32), fold64, 0x00));

    const __m128i barrett = _mm_set_epi64x(int64_t(kBarrettMu), int64_t(kBarrettPolynomial));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
    x = _mm_xor_si128(x, t);
    return uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

// Before the CPU model is known (a static initialiser elsewhere running
// first) this reads false and the tables serve, with the same result.
const bool kHasCarrylessMultiply = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") != 0;
}();
#endif
} // namespace

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
#if KOVEX_CRC32_FOLDING
    if (length >= 64 && kHasCarrylessMultiply)
        crc = UpdateByFolding(crc, p, length);
#endif
    return UpdateWithTables(crc, p, length);
}
