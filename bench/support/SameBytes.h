// Byte checks of benchmarks that read or decode a known stream. Inside a
// timed loop a full comparison would cost as much as the work it checks, so
// each request's bytes are sampled there (a word of every 4 KiB page and
// the last word: a skipped page, a wrong range or a block left undecoded
// shows); after the loop the bytes the last request left are compared whole
// with memcmp.
#pragma once

#include <cstddef>
#include <cstring>

// The sampled check: `got` holds what `expected` holds, page by page.
inline bool SampledBytesMatch(const char* got, const char* expected, size_t size)
{
    constexpr size_t kWord = 8, kPage = 4096;
    if (size < kWord)
        return std::memcmp(got, expected, size) == 0;
    for (size_t at = 0; at + kWord <= size; at += kPage)
        if (std::memcmp(got + at, expected + at, kWord) != 0)
            return false;
    return std::memcmp(got + size - kWord, expected + size - kWord, kWord) == 0;
}
