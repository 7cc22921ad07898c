#include "Runtime/Files/Archive/ArchiveBlockDecode.h"

#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/Archive/Compressor.h"

#include <algorithm>

namespace
{
// Replaces the buffer by an empty one of the given capacity: a retry decodes
// from the start, so the old bytes need no copy.
bool ReplaceWithCapacity(dynamic_array<uint8_t>& out, uint64_t capacity)
{
    dynamic_array<uint8_t> fresh(out.get_memory_label());
    if (!fresh.resize_uninitialized(static_cast<size_t>(capacity)))
        return false;
    out.swap(fresh);
    return true;
}

void Empty(dynamic_array<uint8_t>& out)
{
    dynamic_array<uint8_t> none(out.get_memory_label());
    out.swap(none);
}
}

bool DecodeToClaimedSize(IDecompressor& decompressor, const uint8_t* source, size_t sourceSize, uint64_t claimed,
                         dynamic_array<uint8_t>& out)
{
    // Only LZ4 fails on a full output buffer; LZMA stops there and says so
    // by having filled it.
    const bool failsWhenFull = decompressor.GetType() != kCompressionLzma;
    uint64_t capacity = std::min<uint64_t>(claimed, std::max<uint64_t>(kTrustedDecodeSize, 4ull * sourceSize));
    for (;;)
    {
        if (out.capacity() >= capacity)
            out.resize_uninitialized(static_cast<size_t>(capacity));
        else if (!ReplaceWithCapacity(out, capacity))
            break;
        size_t consumed = sourceSize;
        size_t produced = static_cast<size_t>(capacity);
        const bool decoded = decompressor.Decompress(source, &consumed, out.data(), &produced);
        if (decoded && produced == claimed)
            return true;
        const bool full = failsWhenFull ? !decoded : decoded && produced == capacity;
        if (!full || capacity == claimed)
            break;
        capacity = std::min<uint64_t>(claimed, capacity * 2);
    }
    Empty(out);
    return false;
}
