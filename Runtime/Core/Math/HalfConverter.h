// Float to IEEE 754 binary16 through two 256-entry tables indexed by the
// float's biased exponent: half = base | sign | (mantissa >> shift). The
// mantissa is truncated, never rounded, as the Metal value writer expects.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

// Fills the tables once; later calls do nothing. Called at start-up, and on
// first use by FloatToHalf.
void BuildFloatToHalfTable();

class HalfConverter
{
public:
    static uint16_t FloatToHalf(float value)
    {
        if (!s_Built.load(std::memory_order_acquire))
            BuildFloatToHalfTable();
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        const uint32_t exponent = (bits >> 23) & 0xFF;
        const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
        return uint16_t(s_Base[exponent] | sign | ((bits & 0x007FFFFF) >> s_Shift[exponent]));
    }

    static bool IsBuilt() { return s_Built.load(std::memory_order_acquire); }

    static uint16_t s_Base[256];
    static uint8_t s_Shift[256];
    static std::atomic<bool> s_Built;
};
