// A run of numbers packed a fixed number of bits each, as meshes and
// animation clips keep their compressed channels: the item count, the range
// and start that map packed integers back to floats, the packed bytes and
// the bit size. Its serialized layout aligns the stream after the bytes and
// again after the bit size.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/SerializeTraits.h"

struct PackedBitVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Range);
        TRANSFER(m_Start);
        TRANSFER(m_Data);
        transfer.Align();
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};
