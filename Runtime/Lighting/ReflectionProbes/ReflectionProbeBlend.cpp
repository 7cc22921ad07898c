/*
 * Turns a lookup box and a list of probe boxes into two probe slots and a blend weight, the share
 * of the first slot. Boxes that overlap the lookup box become candidates, ranked by importance
 * first, and the best two fill the slots. The weight comes from the overlap volumes and from
 * whether one probe's box contains the other's. Slots are enlarged for box projection last, so the
 * weight is worked out from the original boxes.
 */
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeBlend.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Shared faces count as inside, so two equal boxes each lie inside the other.
bool BoxInside(const AABB& inner, const AABB& outer)
{
    const Vector3f a = inner.GetMin(), b = inner.GetMax(), c = outer.GetMin(), d = outer.GetMax();
    return a.x >= c.x && a.y >= c.y && a.z >= c.z && b.x <= d.x && b.y <= d.y && b.z <= d.z;
}

float SqrDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return Dot(d, d);
}
} // namespace

// Infinite extents mark a slot that has no probe box of its own; the box growth further down tests
// for them.
ReflectionProbeBlendData MakeDefaultBlendData(int32_t textureID, const Vector4f& hdrDecode)
{
    ReflectionProbeBlendData data;
    const float inf = std::numeric_limits<float>::infinity();
    for (ProbeSlot& slot : data.slots)
    {
        slot.boxExtents = Vector3f(inf, inf, inf);
        slot.textureID = textureID;
        slot.hdrDecode = hdrDecode;
    }
    return data;
}

float ProbeIntersectionVolume(const AABB& a, const AABB& b)
{
    const Vector3f lo = Vector3f(std::max(a.GetMin().x, b.GetMin().x), std::max(a.GetMin().y, b.GetMin().y),
                                 std::max(a.GetMin().z, b.GetMin().z));
    const Vector3f hi = Vector3f(std::min(a.GetMax().x, b.GetMax().x), std::min(a.GetMax().y, b.GetMax().y),
                                 std::min(a.GetMax().z, b.GetMax().z));
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z)
        return 0.0f;
    // Boxes that only touch, or a flat lookup box, share no volume but still count as overlapping.
    // The small floor keeps them above 0, which is the value that means no overlap. Boxes 0..1 and
    // 1..2 along x give 0.00001.
    return std::max((hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z), 0.00001f);
}

bool CompareProbeCandidates(const ProbeCandidate& a, const ProbeCandidate& b, const AABB* probeBounds,
                            const Vector3f& lookupCenter)
{
    // Importance outranks overlap: a probe of importance 2 that barely touches the lookup box
    // comes before one of importance 1 that encloses it.
    if (a.importance != b.importance)
        return a.importance > b.importance;
    const float d = a.weight - b.weight;
    if (d * d > 0.00001f)
        return a.weight > b.weight;
    return SqrDistance(probeBounds[a.probeIndex].m_Center, lookupCenter) <
           SqrDistance(probeBounds[b.probeIndex].m_Center, lookupCenter);
}

float ComputeProbeBlendWeight(int usage, float lookupVolume, const ProbeCandidate& a, const ProbeCandidate* b,
                              bool firstInsideSecond, bool secondInsideFirst)
{
    // A flat lookup box has volume 0; the floor, the same as the overlap's, prevents a division by
    // zero.
    const float v = std::max(lookupVolume, 0.00001f);
    if (b != nullptr && b->weight > 0.0f)
    {
        // The more important probe gets the part of the lookup box it covers and the second takes
        // the rest. An overlap of 6 in a volume of 8 gives 0.75.
        if (b->importance < a.importance)
            return a.weight / v;
        if (firstInsideSecond)
            return a.weight / v;
        // Here the inner box is the second one, so it gets its covered part and the first keeps
        // the remainder: an overlap of 2 in 8 leaves 0.75.
        if (secondInsideFirst)
            return 1.0f - b->weight / v;
        // Neither box contains the other, so the overlaps share the weight in proportion: 6 and 4
        // give 0.6.
        return a.weight / (a.weight + b->weight);
    }
    // With a single candidate the second slot still holds the default data, so a probe covering a
    // quarter of the lookup box leaves three quarters to the default.
    if (usage == kReflectionProbesBlendWithSky)
        return std::clamp(a.weight / v, 0.0f, 1.0f);
    return 1.0f;
}

void ComputeReflectionProbeBlendData(int usage, const AABB& lookup, int forcedProbe, const AABB* probeBounds,
                                     const ReflectionProbeCubeData* probeData, int probeCount,
                                     const ReflectionProbeBlendData& defaultData, ReflectionProbeBlendData& out)
{
    // Copied first, so that every early return leaves a complete default record.
    out = defaultData;
    if (usage == kReflectionProbesOff || probeCount <= 0)
        return;
    std::vector<ProbeCandidate> candidates;
    if (forcedProbe >= 0 && forcedProbe < probeCount)
    {
        // The forced probe's overlap isn't tested, so it is used however far away it lies. The
        // simple mode then fixes the blend weight at 1. An index out of range goes to the search
        // below instead.
        candidates.push_back(ProbeCandidate{forcedProbe, 1.0f, probeData[forcedProbe].importance});
        usage = kReflectionProbesSimple;
    }
    else
    {
        for (int i = 0; i < probeCount; ++i)
        {
            const float weight = ProbeIntersectionVolume(probeBounds[i], lookup);
            if (weight > 0.0f)
                candidates.push_back(ProbeCandidate{i, weight, probeData[i].importance});
        }
        std::sort(candidates.begin(), candidates.end(),
                  [&](const ProbeCandidate& a, const ProbeCandidate& b)
                  { return CompareProbeCandidates(a, b, probeBounds, lookup.m_Center); });
    }
    if (candidates.empty())
        return;
    // With one candidate, slot 1 keeps the default data.
    for (int s = 0; s < 2 && s < int(candidates.size()); ++s)
    {
        const int p = candidates[s].probeIndex;
        ProbeSlot& slot = out.slots[s];
        slot.boxCenter = probeBounds[p].m_Center;
        slot.boxExtents = probeBounds[p].m_Extent;
        slot.textureID = probeData[p].textureID;
        slot.hdrDecode = probeData[p].hdrDecode;
        slot.position = probeData[p].position;
        slot.boxProjection = probeData[p].boxProjection;
    }
    if (usage == kReflectionProbesSimple)
        out.blendWeight = 1.0f;
    else
    {
        const Vector3f e = lookup.m_Extent;
        const float volume = (2 * e.x) * (2 * e.y) * (2 * e.z);
        const ProbeCandidate* second = candidates.size() > 1 ? &candidates[1] : nullptr;
        const bool firstInside =
            second != nullptr && BoxInside(probeBounds[candidates[0].probeIndex], probeBounds[second->probeIndex]);
        const bool secondInside =
            second != nullptr && BoxInside(probeBounds[second->probeIndex], probeBounds[candidates[0].probeIndex]);
        out.blendWeight = ComputeProbeBlendWeight(usage, volume, candidates[0], second, firstInside, secondInside);
    }
    // A box-projected slot's box grows to enclose the renderer's box.
    for (ProbeSlot& slot : out.slots)
    {
        // Growing an infinite box would add minus and plus infinity and make the centre NaN.
        if (!(slot.boxProjection > 0.0f) || std::isinf(slot.boxExtents.x))
            continue;
        Vector3f lo = slot.boxCenter - slot.boxExtents, hi = slot.boxCenter + slot.boxExtents;
        const Vector3f a = lookup.GetMin(), b = lookup.GetMax();
        // A probe box from -5 to 5 and a renderer from 4 to 7 give -5 to 7, so the centre moves to
        // 1 and the extent becomes 6. The slot's probe position stays where it was.
        lo = Vector3f(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi = Vector3f(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
        slot.boxCenter = (lo + hi) * 0.5f;
        slot.boxExtents = (hi - lo) * 0.5f;
    }
}
