#include "Runtime/Serialize/CommonStringTable.h"

#include <cstring>

namespace
{
constexpr int kBucketCount = 19;

uint32_t HashName(std::string_view text)
{
    uint32_t hash = 2166136261u;
    for (char c : text)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

// Each bucket lists the offsets of its names; built once, read-only after.
struct CommonStringBuckets
{
    uint16_t offsets[kBucketCount][kCommonStringCount];
    uint8_t counts[kBucketCount];

    CommonStringBuckets() : offsets(), counts()
    {
        for (size_t position = 0; position + 1 < kCommonStringTableSize;)
        {
            const std::string_view name(kCommonStringTable + position);
            const uint32_t bucket = HashName(name) % kBucketCount;
            offsets[bucket][counts[bucket]++] = static_cast<uint16_t>(position);
            position += name.size() + 1;
        }
    }
};

const CommonStringBuckets& GetBuckets()
{
    static const CommonStringBuckets buckets;
    return buckets;
}
}

const char* FindCommonString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    if (IsInCommonStringTable(text))
        return text;
    const std::string_view name(text);
    const CommonStringBuckets& buckets = GetBuckets();
    const uint32_t bucket = HashName(name) % kBucketCount;
    for (int i = 0; i < buckets.counts[bucket]; ++i)
    {
        const char* candidate = kCommonStringTable + buckets.offsets[bucket][i];
        if (name == candidate)
            return candidate;
    }
    return nullptr;
}

bool IsCommonStringStart(uint32_t offset)
{
    if (offset + 1 >= kCommonStringTableSize)
        return false;
    return offset == 0 || kCommonStringTable[offset - 1] == '\0';
}

bool NamesEqual(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (IsInCommonStringTable(a) && IsInCommonStringTable(b))
        return false;
    return std::strcmp(a, b) == 0;
}
