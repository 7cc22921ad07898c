// Where a sound's data lies: a path and a byte range inside that file.
#pragma once

#include <cstdint>
#include <string>

struct SoundResource
{
    std::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    bool operator==(const SoundResource& other) const
    {
        return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
    }
};
