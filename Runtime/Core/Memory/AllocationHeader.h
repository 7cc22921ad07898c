// The header the default allocator (and the pool heap's large blocks) put
// before each pointer they return from a system block:
//
//   [padding, 0xAA-filled, its length in the last int32][size*2 | padded][payload]
//                                                        ^ 64-bit word   ^ returned pointer
//
// The system block is pointer - 8 - padding. The padding is chosen so that
// the payload is aligned; with the system's 16-byte blocks and the minimum
// alignment of 16 it is at least 8 bytes, so its length always fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct AllocationHeader
{
    static constexpr size_t kHeaderSize = sizeof(uint64_t);
    static constexpr uint8_t kPaddingFill = 0xAA;

    // size + alignment - 1 + 8; false when that overflows.
    static bool SystemBlockSize(size_t size, int alignment, size_t* blockSize)
    {
        return !__builtin_add_overflow(size, static_cast<size_t>(alignment) - 1 + kHeaderSize, blockSize);
    }

    static size_t PaddingFor(const void* systemBlock, int alignment)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(systemBlock);
        return static_cast<size_t>(alignment - 1) & (0 - address - kHeaderSize);
    }

    // Writes the header into a system block and returns the payload pointer.
    static void* Write(void* systemBlock, size_t size, int alignment)
    {
        const size_t padding = PaddingFor(systemBlock, alignment);
        uint8_t* payload = static_cast<uint8_t*>(systemBlock) + padding + kHeaderSize;
        if (padding == 8)
        {
            // The usual case (16-byte alignment on 16-byte system blocks):
            // four fill bytes and the length in one store.
            static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the length lies in the upper half");
            const uint64_t fillAndLength = 0xAAAAAAAAull | (uint64_t(8) << 32);
            memcpy(systemBlock, &fillAndLength, sizeof(fillAndLength));
        }
        else if (padding != 0)
        {
            memset(systemBlock, kPaddingFill, padding);
            if (padding >= sizeof(int32_t))
            {
                const int32_t length = static_cast<int32_t>(padding);
                memcpy(payload - kHeaderSize - sizeof(int32_t), &length, sizeof(length));
            }
        }
        WriteWord(payload, size, padding != 0);
        return payload;
    }

    static size_t GetSize(const void* ptr) { return ReadWord(ptr) >> 1; }
    static bool IsPadded(const void* ptr) { return (ReadWord(ptr) & 1) != 0; }

    static size_t GetPadding(const void* ptr)
    {
        if (!IsPadded(ptr))
            return 0;
        int32_t length;
        memcpy(&length, static_cast<const uint8_t*>(ptr) - kHeaderSize - sizeof(int32_t), sizeof(length));
        return static_cast<size_t>(length);
    }

    static void* GetSystemBlock(const void* ptr)
    {
        return const_cast<uint8_t*>(static_cast<const uint8_t*>(ptr)) - kHeaderSize - GetPadding(ptr);
    }

    // Rewrites the size, keeping the padding mark.
    static void SetSize(void* ptr, size_t size) { WriteWord(ptr, size, IsPadded(ptr)); }

private:
    static uint64_t ReadWord(const void* ptr)
    {
        uint64_t word;
        memcpy(&word, static_cast<const uint8_t*>(ptr) - kHeaderSize, sizeof(word));
        return word;
    }
    static void WriteWord(void* ptr, size_t size, bool padded)
    {
        const uint64_t word = static_cast<uint64_t>(size) * 2 + (padded ? 1 : 0);
        memcpy(static_cast<uint8_t*>(ptr) - kHeaderSize, &word, sizeof(word));
    }
};
