// The serialized reference to a byte range of a separate resource file:
// audio clips keep their sample data this way and read the range in the
// background. Two resources are equal when source, offset and size are.
#pragma once

#include <cstdint>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Serialize/SerializeTraits.h"

struct StreamedResource
{
    EngineString m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    static const char* GetTypeString() { return "StreamedResource"; }

    // The source string is aligned after, then the two 64-bit values; no
    // references, so the remap kind visits nothing.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Source);
        TRANSFER(m_Offset);
        TRANSFER(m_Size);
    }

    bool operator==(const StreamedResource& other) const
    {
        return m_Offset == other.m_Offset && m_Size == other.m_Size && m_Source == other.m_Source;
    }
};
