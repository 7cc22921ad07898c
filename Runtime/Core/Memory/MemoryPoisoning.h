// Marks memory that an allocator holds but has not handed out, so that
// AddressSanitizer catches use of it. The bump and pool allocators carve many
// allocations out of one system block, which the sanitizer alone would see as
// one live object. Without the sanitizer these compile to nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
inline void PoisonMemoryRegion(const void* start, size_t bytes)
{
    ASAN_POISON_MEMORY_REGION(start, bytes);
}
inline void UnpoisonMemoryRegion(const void* start, size_t bytes)
{
    ASAN_UNPOISON_MEMORY_REGION(start, bytes);
}
constexpr bool kAddressSanitizerEnabled = true;
#else
inline void PoisonMemoryRegion(const void*, size_t) {}
inline void UnpoisonMemoryRegion(const void*, size_t) {}
constexpr bool kAddressSanitizerEnabled = false;
#endif
