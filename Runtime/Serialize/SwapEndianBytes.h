// Byte-order reversal of the scalars the transfers move. Serialized data of
// the other byte order is swapped value by value as it is read; one-byte
// values never change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

inline uint16_t SwapEndianBytes(uint16_t value)
{
    return __builtin_bswap16(value);
}
inline uint32_t SwapEndianBytes(uint32_t value)
{
    return __builtin_bswap32(value);
}
inline uint64_t SwapEndianBytes(uint64_t value)
{
    return __builtin_bswap64(value);
}

// Any 1-, 2-, 4- or 8-byte plain value, floats by their bit pattern.
template <class T>
inline void SwapEndianBytesInPlace(T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "only plain values are swapped");
    if constexpr (sizeof(T) == 2)
    {
        uint16_t bits;
        std::memcpy(&bits, &value, 2);
        bits = SwapEndianBytes(bits);
        std::memcpy(&value, &bits, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        bits = SwapEndianBytes(bits);
        std::memcpy(&value, &bits, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        bits = SwapEndianBytes(bits);
        std::memcpy(&value, &bits, 8);
    }
    else
    {
        static_assert(sizeof(T) == 1, "scalars are 1, 2, 4 or 8 bytes");
    }
}

// Reverses every word of wordSize bytes (2, 4 or 8) in [data, data + size).
inline void SwapEndianWords(void* data, size_t size, size_t wordSize)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (size_t at = 0; at + wordSize <= size; at += wordSize)
    {
        if (wordSize == 2)
        {
            uint16_t word;
            std::memcpy(&word, bytes + at, 2);
            SwapEndianBytesInPlace(word);
            std::memcpy(bytes + at, &word, 2);
        }
        else if (wordSize == 4)
        {
            uint32_t word;
            std::memcpy(&word, bytes + at, 4);
            SwapEndianBytesInPlace(word);
            std::memcpy(bytes + at, &word, 4);
        }
        else if (wordSize == 8)
        {
            uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            SwapEndianBytesInPlace(word);
            std::memcpy(bytes + at, &word, 8);
        }
    }
}
