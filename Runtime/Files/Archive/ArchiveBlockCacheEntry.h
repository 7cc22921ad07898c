// One decoded block, or the current window of a streamed block, in an
// archive reader's cache. `busy` is 1 while one thread owns the entry
// (decoding into it, or reading a streamed window); `users` above 0 keeps it
// from being recycled. A decoded whole block is shared read-only.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <atomic>
#include <cstdint>

struct BlockCacheEntry
{
    static constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

    uint32_t blockIndex = kNoBlock;
    uint32_t windowStart = 0;
    dynamic_array<uint8_t> buffer{MemLabel::DynamicArray};
    std::atomic<int32_t> users{0};
    std::atomic<int32_t> busy{0};
    // A tick of the reader's use clock at the last release.
    std::atomic<uint64_t> lastUse{0};
    // Bytes counted against the reader's cache budget; under its mutex.
    uint64_t charge = 0;
    void* stream = nullptr;
    // Code and kind of the block `stream` belongs to.
    uint32_t streamCode = 0;
    bool holdsStreamedBlock = false;
    dynamic_array<uint8_t> input{MemLabel::DynamicArray};
    uint32_t inputPos = 0;
    uint32_t compressedRead = 0;

    bool TryOwn()
    {
        int32_t expected = 0;
        return busy.compare_exchange_strong(expected, 1, std::memory_order_acquire);
    }
    void Disown()
    {
        busy.store(0, std::memory_order_release);
        busy.notify_all();
    }
    void WaitWhileBusy()
    {
        for (int32_t state = busy.load(std::memory_order_acquire); state != 0;
             state = busy.load(std::memory_order_acquire))
            busy.wait(state, std::memory_order_acquire);
    }
};
