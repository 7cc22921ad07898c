// Reads a recorded command stream of arbitrary bytes through a read-only
// view, the way a replay would: every request beyond the data must be
// refused with an error, never read past the view.
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "fuzz/support/QuietConsole.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Quiet = (fuzz_support::SilenceConsole(), true);
    (void)s_Quiet;

    // A copy the size of the input, so that reading one byte past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    ThreadedRingBuffer view;
    view.CreateReadOnly(bytes.data(), static_cast<uint32_t>(bytes.size()));

    for (int step = 0; step < 64; ++step)
    {
        uint32_t command = 0;
        if (!view.ReadValueType(command))
            break;
        const uint32_t alignment = 1u << (command & 7); // 1 … 128
        const uint32_t length = (command >> 3) & 0xFFFF;
        if (command & 0x80000000u)
        {
            // A streamed block of that length, skipped.
            view.ReadStreamingData(nullptr, length, alignment, (command >> 19 & 0xFFF) + 1);
        }
        else
        {
            const void* item = view.GetReadDataPointer(length, alignment);
            if (item == nullptr)
                break;
            volatile uint8_t sink = 0;
            for (uint32_t i = 0; i < length; ++i)
                sink = sink ^ static_cast<const uint8_t*>(item)[i];
            (void)sink;
        }
        view.ReleaseReadData();
    }
    return 0;
}
