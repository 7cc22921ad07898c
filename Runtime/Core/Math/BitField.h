// A 32-bit layer mask.
#pragma once

#include <cstdint>

// Wraps 32 bits in their own type; the explicit constructor stops integers from converting
// silently.
struct BitField
{
    uint32_t m_Bits;

    BitField() : m_Bits(0) {}
    explicit BitField(uint32_t bits) : m_Bits(bits) {}

    bool operator==(const BitField& b) const { return m_Bits == b.m_Bits; }
    bool operator!=(const BitField& b) const { return m_Bits != b.m_Bits; }
};
