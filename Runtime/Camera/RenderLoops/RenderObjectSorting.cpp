#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/RenderLoops/ParallelIntroSort.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Steps shared by both forward orders from "first usable pass" on.
int CompareForwardTail(const ForwardSortContext& context, const ForwardPassEntry& a, const ForwardPassEntry& b,
                       const RenderObject& ra, const RenderObject& rb)
{
    const bool fa = (a.bits & kForwardPassFirstOfObject) != 0, fb = (b.bits & kForwardPassFirstOfObject) != 0;
    if (fa != fb)
        return fa ? -1 : 1;
    if (context.coarseDistance)
    {
        const uint32_t ca = CoarseDistance(ra.sortDistance), cb = CoarseDistance(rb.sortDistance);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (ra.lightmapIndices != rb.lightmapIndices)
        return ra.lightmapIndices < rb.lightmapIndices ? -1 : 1;
    if (ra.staticBatchKey != rb.staticBatchKey)
        return ra.staticBatchKey > rb.staticBatchKey ? -1 : 1;
    if (ra.shader != rb.shader)
    {
        const int32_t sa = InstanceIDOf(ra.shader), sb = InstanceIDOf(rb.shader);
        if (sa != sb)
            return sa < sb ? -1 : 1;
    }
    if (ra.material != rb.material)
    {
        const int32_t ma = InstanceIDOf(ra.material), mb = InstanceIDOf(rb.material);
        if (ma != mb)
            return ma < mb ? -1 : 1;
    }
    if (a.GetPassIndex() != b.GetPassIndex())
        return a.GetPassIndex() < b.GetPassIndex() ? -1 : 1;
    return 0;
}

struct ForwardOpaqueLess
{
    const ForwardSortContext* context;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
    {
        return CompareForwardOpaque(*context, a, b);
    }
};

struct ForwardTransparentLess
{
    const ForwardSortContext* context;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
    {
        return CompareForwardTransparent(*context, a, b);
    }
};

struct ReplacementLess
{
    bool operator()(const ReplacementPassEntry& a, const ReplacementPassEntry& b) const
    {
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.key != b.key)
            return a.key < b.key;
        return a.secondaryOrder > b.secondaryOrder;
    }
};

struct DepthLess
{
    bool operator()(const DepthPassEntry& a, const DepthPassEntry& b) const { return a.key < b.key; }
};
} // namespace

uint32_t CoarseDistance(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, 4);
    return bits >> 24;
}

bool CompareForwardOpaque(const ForwardSortContext& context, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const RenderObject& ra = context.objects[a.objectIndex];
    const RenderObject& rb = context.objects[b.objectIndex];
    if (ra.sortingKey != rb.sortingKey)
        return ra.sortingKey < rb.sortingKey;
    if (ra.queue != rb.queue)
        return ra.queue < rb.queue;
    const int tail = CompareForwardTail(context, a, b, ra, rb);
    if (tail != 0)
        return tail < 0;
    if (ra.sortDistance != rb.sortDistance)
        return ra.sortDistance > rb.sortDistance;
    if (ra.secondaryOrder != rb.secondaryOrder)
        return uint16_t(ra.secondaryOrder) > uint16_t(rb.secondaryOrder);
    return a.objectIndex < b.objectIndex;
}

bool CompareForwardTransparent(const ForwardSortContext& context, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const RenderObject& ra = context.objects[a.objectIndex];
    const RenderObject& rb = context.objects[b.objectIndex];
    if (ra.sortingKey != rb.sortingKey)
        return ra.sortingKey < rb.sortingKey;
    if (ra.queue != rb.queue)
        return ra.queue < rb.queue;
    if (ra.sortDistance != rb.sortDistance)
        return ra.sortDistance < rb.sortDistance;
    if (ra.secondaryOrder != rb.secondaryOrder)
        return uint16_t(ra.secondaryOrder) < uint16_t(rb.secondaryOrder);
    if (ra.materialIndex != rb.materialIndex)
        return ra.materialIndex < rb.materialIndex;
    const int tail = CompareForwardTail(context, a, b, ra, rb);
    if (tail != 0)
        return tail < 0;
    return a.objectIndex < b.objectIndex;
}

int SortJobSlotLimit(size_t count)
{
    if (count < 2)
        return 0;
    const int log2 = int(std::floor(std::log2(double(count))));
    return std::clamp(log2 - 5, 0, kParallelSortJobSlots);
}

int SortForwardOpaque(dynamic_array<ForwardPassEntry>& entries, const ForwardSortContext& context, JobFence& done)
{
    done.Clear();
    return ParallelIntroSort(entries.data(), entries.data() + entries.size(), ForwardOpaqueLess{&context});
}

int SortForwardTransparent(dynamic_array<ForwardPassEntry>& entries, const ForwardSortContext& context, JobFence& done)
{
    done.Clear();
    return ParallelIntroSort(entries.data(), entries.data() + entries.size(), ForwardTransparentLess{&context});
}

int SortReplacementEntries(dynamic_array<ReplacementPassEntry>& entries, JobFence& done)
{
    done.Clear();
    return ParallelIntroSort(entries.data(), entries.data() + entries.size(), ReplacementLess{});
}

int SortDepthEntries(dynamic_array<DepthPassEntry>& entries, JobFence& done)
{
    done.Clear();
    return ParallelIntroSort(entries.data(), entries.data() + entries.size(), DepthLess{});
}
