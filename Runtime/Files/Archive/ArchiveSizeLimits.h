// How many bytes a compressed block of a given size can honestly decode to.
// A stored size beyond this describes data the block cannot hold, so it is
// refused before anything is allocated for it.
#pragma once

#include "Runtime/Files/Archive/ArchiveStorageFormat.h"

#include <cstdint>

// LZ4 adds at most 255 bytes of match per stored byte; LZMA's range coder
// spends no less than a few hundredths of a bit on a 273-byte match.
constexpr uint64_t kLz4MaxExpansion = 256;
constexpr uint64_t kLzmaMaxExpansion = 16384;
constexpr uint64_t kMaxExpansionSlack = 4096;

inline uint64_t MaxDecodedSize(uint32_t code, uint64_t compressedSize)
{
    switch (code)
    {
    case kCompressionLzma:
        return compressedSize * kLzmaMaxExpansion + kMaxExpansionSlack;
    case kCompressionLz4:
    case kCompressionLz4HC:
        return compressedSize * kLz4MaxExpansion + kMaxExpansionSlack;
    default:
        return compressedSize;
    }
}
