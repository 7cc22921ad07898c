/*
 * Merges duplicate vertices in place through a chained hash table. Input is validated first, then
 * a single pass either matches each vertex to one already kept or moves it down to the next free
 * slot, recording its new number. The arrays are shortened and the indices rewritten at the end,
 * and just when something was merged.
 */
#include "Runtime/Objects/Geometry/WeldVertices.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Log/Log.h"

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The hash merely picks a chain; equality is tested separately. The shifts fold high bits into the
// low ones that the mask keeps, and the mask must be a power of two minus one.
uint32_t PositionBucket(const Vector3f& p, uint32_t bucketMask)
{
    const uint32_t h = (FloatBits(p.x) + 11u * FloatBits(p.y) - 17u * FloatBits(p.z)) & 0x7FFFFFFFu;
    return (h ^ (h >> 12) ^ (h >> 22)) & bucketMask;
}

bool SameAttributes(const WeldVertexAttributes& a, const WeldVertexAttributes& b)
{
    // Written as a negated <= so that a NaN difference counts as unequal.
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(a.values[k] - b.values[k]) <= 1e-6f))
            return false;
    return std::memcmp(a.words, b.words, sizeof(a.words)) == 0;
}

// The smallest power of two not below the count: 5 vertices give 8 buckets, and 0 gives 1.
uint32_t BucketCountFor(size_t vertexCount)
{
    uint32_t buckets = 1;
    while (buckets < vertexCount)
        buckets <<= 1;
    return buckets;
}
}

bool WeldVerticesWithAttributes(dynamic_array<Vector3f>& positions, dynamic_array<WeldVertexAttributes>& attributes,
                                dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const size_t n = positions.size();
    const bool withAttributes = !attributes.empty();
    // Checked before anything moves: a bad index or a short attribute array
    // would otherwise read past the arrays.
    if (withAttributes && attributes.size() != n)
    {
        ErrorString("WeldVertices: the attribute array does not match the vertex count");
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= n)
        {
            ErrorString("WeldVertices: an index refers past the vertex array");
            return false;
        }

    const uint32_t bucketCount = BucketCountFor(n);
    const uint32_t bucketMask = bucketCount - 1;
    // Each bucket holds the head of a chain and next links its members, with -1 as the end. The
    // numbers are slots of kept vertices, not old vertex numbers.
    dynamic_array<int32_t> buckets(bucketCount, -1, MemLabel::TempAlloc);
    dynamic_array<int32_t> next(n, -1, MemLabel::TempAlloc);
    remap.resize_uninitialized(n);

    size_t unique = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f position = positions[i];
        const uint32_t bucket = PositionBucket(position, bucketMask);
        int32_t match = -1;
        for (int32_t candidate = buckets[bucket]; candidate != -1; candidate = next[candidate])
        {
            if (positions[candidate] == position &&
                (!withAttributes || SameAttributes(attributes[candidate], attributes[i])))
            {
                match = candidate;
                break;
            }
        }
        if (match != -1)
        {
            remap[i] = static_cast<uint16_t>(match);
            continue;
        }
        // The slot is never ahead of i, so this overwrites nothing that is still to be read.
        positions[unique] = position;
        if (withAttributes)
            attributes[unique] = attributes[i];
        remap[i] = static_cast<uint16_t>(unique);
        next[unique] = buckets[bucket];
        buckets[bucket] = static_cast<int32_t>(unique);
        ++unique;
    }

    // With no duplicates each vertex was written back onto itself, so the arrays are unchanged and
    // remap is the identity.
    if (unique == n)
        return false;
    positions.resize_uninitialized(unique);
    if (withAttributes)
        attributes.resize_uninitialized(unique);
    // Example: positions A, B, A, C give remap 0, 1, 0, 2, so index 3 becomes 2.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = remap[indices[i]];
    return true;
}

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    // An empty attribute array makes the comparison use positions alone.
    dynamic_array<WeldVertexAttributes> noAttributes(MemLabel::DynamicArray);
    return WeldVerticesWithAttributes(positions, noAttributes, indices, remap);
}
