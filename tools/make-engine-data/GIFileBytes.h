// Little-endian bytes for the GI data files the writer makes: the values
// appended one after another, as the kit and the engine's readers take them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct GIFileBytes
{
    std::vector<uint8_t> bytes;
    GIFileBytes& U16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
        return *this;
    }
    GIFileBytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    GIFileBytes& F32(float v)
    {
        uint32_t word;
        std::memcpy(&word, &v, 4);
        return U32(word);
    }
    GIFileBytes& Raw(const std::vector<uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};
