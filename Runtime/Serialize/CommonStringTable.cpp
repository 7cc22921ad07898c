#include "Runtime/Serialize/CommonStringTable.h"

#include <cstring>

namespace
{
// About one name a bucket, so a text that is no common name (an object's
// own name, on every load) costs its hash and at most a length compare or two.
constexpr int kBucketCount = 127;

uint32_t HashName(std::string_view text)
{
    uint32_t hash = 2166136261u;
    for (char c : text)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

// The names' offsets and lengths grouped by bucket: bucket b holds entries
// first[b] to first[b + 1]. Built once, read-only after.
struct CommonStringBuckets
{
    uint16_t offsets[kCommonStringCount];
    uint16_t lengths[kCommonStringCount];
    uint16_t first[kBucketCount + 1];

    CommonStringBuckets() : offsets(), lengths(), first()
    {
        ForEachName([this](size_t, size_t, uint32_t bucket) { ++first[bucket + 1]; });
        for (int b = 0; b < kBucketCount; ++b)
            first[b + 1] = static_cast<uint16_t>(first[b + 1] + first[b]);
        uint16_t filled[kBucketCount] = {};
        ForEachName(
            [&](size_t position, size_t length, uint32_t bucket)
            {
                const int at = first[bucket] + filled[bucket]++;
                offsets[at] = static_cast<uint16_t>(position);
                lengths[at] = static_cast<uint16_t>(length);
            });
    }

    template <class Visit>
    static void ForEachName(Visit visit)
    {
        for (size_t position = 0; position + 1 < kCommonStringTableSize;)
        {
            const std::string_view name(kCommonStringTable + position);
            visit(position, name.size(), HashName(name) % kBucketCount);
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
    for (int i = buckets.first[bucket]; i < buckets.first[bucket + 1]; ++i)
    {
        const char* candidate = kCommonStringTable + buckets.offsets[i];
        if (buckets.lengths[i] == name.size() && std::memcmp(candidate, name.data(), name.size()) == 0)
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
