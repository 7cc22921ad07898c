// Whether a managed string holds exactly these bytes, none of them zero;
// decided only for ASCII text, which has one UTF-16 unit per byte (anything
// else answers no). Inline: a stream read into live objects asks it of
// every string field, and mostly the answer is yes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Scripting/ScriptingTypes.h"

namespace ScriptFields
{
#if defined(__SSE2__)
// Eight bytes against the eight units there: none zero or above 0x7F, and
// each byte widened to 16 bits equal to its unit.
inline bool SameEightUnits(const char* bytes, const char16_t* units)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i text = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    const __m128i same = _mm_cmpeq_epi16(_mm_unpacklo_epi8(text, zero), held);
    const __m128i nul = _mm_cmpeq_epi8(text, zero);
    return _mm_movemask_epi8(same) == 0xFFFF && (_mm_movemask_epi8(_mm_or_si128(text, nul)) & 0xFF) == 0;
}
// The same for sixteen.
inline bool SameSixteenUnits(const char* bytes, const char16_t* units)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 8));
    const __m128i sameLow = _mm_cmpeq_epi16(_mm_unpacklo_epi8(text, zero), low);
    const __m128i sameHigh = _mm_cmpeq_epi16(_mm_unpackhi_epi8(text, zero), high);
    const __m128i nul = _mm_cmpeq_epi8(text, zero);
    return _mm_movemask_epi8(_mm_and_si128(sameLow, sameHigh)) == 0xFFFF &&
           _mm_movemask_epi8(_mm_or_si128(text, nul)) == 0;
}
#endif

// Four bytes against four units, as one 32-bit and one 64-bit number.
inline bool SameFourUnits(const char* bytes, const char16_t* units)
{
    uint32_t four;
    std::memcpy(&four, bytes, 4);
    const uint32_t zeroOrHigh = ((four - 0x01010101u) & ~four & 0x80808080u) | (four & 0x80808080u);
    const uint64_t wide = uint64_t(four & 0xFFu) | (uint64_t(four & 0xFF00u) << 8) |
                          (uint64_t(four & 0xFF0000u) << 16) | (uint64_t(four & 0xFF000000u) << 24);
    uint64_t held;
    std::memcpy(&held, units, 8);
    return zeroOrHigh == 0 && wide == held;
}

inline bool SameUnit(char byte, char16_t unit)
{
    const auto value = static_cast<unsigned char>(byte);
    return value != 0 && value < 0x80 && unit == value;
}

// Whole groups, then one last group that overlaps the one before it (the
// units compared twice are compared alike), so that no length ends in a
// loop over single characters.
inline bool ManagedStringEquals(ScriptingStringPtr managed, const char* bytes, size_t size)
{
    if (managed == nullptr || managed->length != static_cast<int32_t>(size))
        return false;
    const char16_t* units = managed->chars;
#if defined(__SSE2__)
    if (size >= 16)
    {
        for (size_t i = 0; i + 16 < size; i += 16)
            if (!SameSixteenUnits(bytes + i, units + i))
                return false;
        return SameSixteenUnits(bytes + size - 16, units + size - 16);
    }
    if (size >= 8)
        return SameEightUnits(bytes, units) && SameEightUnits(bytes + size - 8, units + size - 8);
#else
    if (size >= 8)
    {
        for (size_t i = 0; i + 4 < size; i += 4)
            if (!SameFourUnits(bytes + i, units + i))
                return false;
        return SameFourUnits(bytes + size - 4, units + size - 4);
    }
#endif
    if (size >= 4)
        return SameFourUnits(bytes, units) && SameFourUnits(bytes + size - 4, units + size - 4);
    for (size_t i = 0; i < size; ++i)
        if (!SameUnit(bytes[i], units[i]))
            return false;
    return true;
}
} // namespace ScriptFields
