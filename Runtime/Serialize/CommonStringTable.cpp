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

consteval size_t LongestCommonString()
{
    size_t longest = 0;
    for (size_t position = 0; position + 1 < kCommonStringTableSize;)
    {
        const size_t length = std::string_view(kCommonStringTable + position).size();
        longest = length > longest ? length : longest;
        position += length + 1;
    }
    return longest;
}

// The names' offsets and lengths grouped by bucket: bucket b holds entries
// first[b] to first[b + 1]. Built once, read-only after.
struct CommonStringBuckets
{
    uint16_t offsets[kCommonStringCount];
    uint16_t lengths[kCommonStringCount];
    uint16_t first[kBucketCount + 1];
    // By first byte, bit n set when a name of n bytes starts with it: most
    // texts that are no common name (objects' own names) are told apart by
    // that alone, before any hashing.
    uint32_t lengthsByFirstByte[256];

    static constexpr size_t kLongestKept = 31;
    static_assert(LongestCommonString() <= kLongestKept, "a name's length must fit the 32-bit masks");

    CommonStringBuckets() : offsets(), lengths(), first(), lengthsByFirstByte()
    {
        ForEachName(
            [this](size_t position, size_t length, uint32_t bucket)
            {
                ++first[bucket + 1];
                lengthsByFirstByte[static_cast<uint8_t>(kCommonStringTable[position])] |= uint32_t(1) << length;
            });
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
    return FindCommonString(std::string_view(text));
}

const char* FindCommonString(std::string_view name)
{
    if (IsInCommonStringTable(name.data()))
        return name.data();
    const CommonStringBuckets& buckets = GetBuckets();
    if (name.empty() || name.size() > CommonStringBuckets::kLongestKept ||
        (buckets.lengthsByFirstByte[static_cast<uint8_t>(name[0])] & (uint32_t(1) << name.size())) == 0)
        return nullptr;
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
