/*
 * Keeps the reader's first error and a map of disjoint regions keyed by start, from which Claim
 * tells Follow to read a target, skip it or stop.
 */
#include "Runtime/Kinetra/Blob/BlobReader.h"

#include <cstdarg>
#include <cstdio>

namespace kinetra
{
void BlobReader::Fail(const char* format, ...)
{
    // The first failure wins; a non-empty m_Error also makes Value and Follow return early.
    if (!m_Error.empty())
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_Error = text;
}

bool BlobReader::Claim(uint64_t start, uint64_t length, const void* type, uint32_t count, bool& seen)
{
    seen = false;
    const uint64_t end = start + length;
    auto next = m_Regions.lower_bound(start);
    if (next != m_Regions.end() && next->first == start && next->second.type == type && next->second.count == count &&
        next->second.end == end)
    {
        seen = true;
        return true;
    }
    // Any region starting inside this one, or one before it reaching into it.
    const bool overlapsNext = next != m_Regions.end() && next->first < end;
    // Held regions are disjoint, so testing the two neighbours is enough: with [0, 64) held,
    // claiming [48, 80) finds no next region, but the previous end 64 > 48 refuses it.
    const bool overlapsPrevious = next != m_Regions.begin() && std::prev(next)->second.end > start;
    if (overlapsNext || overlapsPrevious || (length == 0 && next != m_Regions.end() && next->first == start))
    {
        Fail("the region at %llu of %llu bytes overlaps another", static_cast<unsigned long long>(start),
             static_cast<unsigned long long>(length));
        return false;
    }
    m_Regions.emplace(start, Region{end, type, count});
    return true;
}
}
