// Copies of the few bytes to few dozen that fields and the pieces of values
// cut by block ends mostly are, as fixed-size loads and stores that may
// overlap: no call and no loop over single bytes. Longer runs go through
// memcpy. The two ranges must not overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <class Word>
inline void CopyHeadAndTail(uint8_t* out, const uint8_t* in, size_t count)
{
    Word head, tail;
    std::memcpy(&head, in, sizeof(Word));
    std::memcpy(&tail, in + count - sizeof(Word), sizeof(Word));
    std::memcpy(out, &head, sizeof(Word));
    std::memcpy(out + count - sizeof(Word), &tail, sizeof(Word));
}

inline void CopyShortBytes(uint8_t* out, const uint8_t* in, size_t count)
{
    constexpr size_t kChunk = 16;
    if (count > 8 * kChunk)
    {
        std::memcpy(out, in, count);
    }
    else if (count > kChunk)
    {
        uint8_t chunk[kChunk];
        for (size_t i = 0; i + kChunk < count; i += kChunk)
        {
            std::memcpy(chunk, in + i, kChunk);
            std::memcpy(out + i, chunk, kChunk);
        }
        std::memcpy(chunk, in + count - kChunk, kChunk);
        std::memcpy(out + count - kChunk, chunk, kChunk);
    }
    else if (count >= 8)
    {
        CopyHeadAndTail<uint64_t>(out, in, count);
    }
    else if (count >= 4)
    {
        CopyHeadAndTail<uint32_t>(out, in, count);
    }
    else if (count > 0)
    {
        const uint8_t first = in[0], middle = in[count / 2], last = in[count - 1];
        out[0] = first;
        out[count / 2] = middle;
        out[count - 1] = last;
    }
}
