/*
 * Puts the entries that the render loops draw into order and answers the job count the sort gives
 * back. The sort functions clear the caller's fence and pass the list with a comparison to
 * ParallelIntroSort; the forward ones may first try the order kept in a ForwardSortMemory. A
 * forward entry names its RenderObject by index, so the object array in the context must match
 * those indices and stay alive throughout the sort.
 */
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
    // First passes go ahead of later ones even across objects that tie so far: two objects with
    // two passes each give first, first, second, second.
    const bool fa = (a.bits & kForwardPassFirstOfObject) != 0, fb = (b.bits & kForwardPassFirstOfObject) != 0;
    if (fa != fb)
        return fa ? -1 : 1;
    if (context.coarseDistance)
    {
        // Only the coarse byte counts here, so objects in the same distance band go on to be
        // grouped by lightmap, batch, shader and material, which puts equal state side by side.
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
        // IDs are compared rather than addresses, so the order does not depend on where the
        // objects lie in memory. A null object counts as 0.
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

// An entry with its position in the unsorted list, so that a sort tells
// where each of its results came from.
struct PositionedEntry
{
    ForwardPassEntry entry;
    uint32_t position;
};

template <class Less>
struct PositionedLess
{
    const Less* less;
    bool operator()(const PositionedEntry& a, const PositionedEntry& b) const { return (*less)(a.entry, b.entry); }
};

// Whether the remembered order, applied to these entries, is sorted: it
// must name as many entries as there are, each once (it was made so).
template <class Less>
bool RememberedOrderHolds(const dynamic_array<ForwardPassEntry>& entries, const std::vector<uint32_t>& order,
                          const Less& less)
{
    // Equal sizes keep the stored positions inside entries. An empty list also answers false and
    // takes the sorting path.
    if (order.size() != entries.size() || order.empty())
        return false;
    // Neighbours are enough because the comparison is transitive. Ties pass; only an entry that
    // belongs strictly before its predecessor rejects the order.
    for (size_t i = 1; i < order.size(); ++i)
        if (less(entries[order[i]], entries[order[i - 1]]))
            return false;
    return true;
}

template <class Less>
int SortForwardEntries(dynamic_array<ForwardPassEntry>& entries, const Less& less, ForwardSortMemory* memory)
{
    if (memory == nullptr)
        return ParallelIntroSort(entries.data(), entries.data() + entries.size(), less);
    std::vector<uint32_t>& order = memory->order;
    if (RememberedOrderHolds(entries, order, less))
    {
        // The entries are copied first, since writing in place would overwrite some that are still
        // to be read. With order {2, 0, 1} the input A, B, C becomes C, A, B. The order is left as
        // it is because it still leads from this input to its sorted form.
        std::vector<ForwardPassEntry>& unsorted = memory->unsorted;
        unsorted.assign(entries.begin(), entries.end());
        for (size_t i = 0; i < order.size(); ++i)
            entries[i] = unsorted[order[i]];
        return 0;
    }
    std::vector<PositionedEntry> positioned(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        positioned[i] = PositionedEntry{entries[i], uint32_t(i)};
    const PositionedLess<Less> positionedLess{&less};
    // The results are read straight after this call, which relies on the sort being complete when
    // ParallelIntroSort returns.
    const int jobs = ParallelIntroSort(positioned.data(), positioned.data() + positioned.size(), positionedLess);
    order.resize(positioned.size());
    for (size_t i = 0; i < positioned.size(); ++i)
    {
        entries[i] = positioned[i].entry;
        order[i] = positioned[i].position;
    }
    return jobs;
}
} // namespace

// The byte holds the sign and the upper seven exponent bits, so a value spans a factor of four: -1
// is 0xBF800000 and gives 191, -2 and -7 give 192, -8 gives 193.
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
    // The cast makes negative values the largest: -1 compares as 65535, so it comes before 5 here
    // and after it in the transparent order.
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
    // Distance is compared ahead of the state keys, unlike in the opaque order, because blending
    // needs farther surfaces drawn first: -10 goes before -3.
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

// The limit grows by one with each doubling of the count: 63 entries give 0, 64 give 1 and 1000
// give 9 - 5 = 4, as far as kParallelSortJobSlots allows.
int SortJobSlotLimit(size_t count)
{
    // The logarithm of 0 is minus infinity, which must not reach the conversion to int.
    if (count < 2)
        return 0;
    const int log2 = int(std::floor(std::log2(double(count))));
    return std::clamp(log2 - 5, 0, kParallelSortJobSlots);
}

int SortForwardOpaque(dynamic_array<ForwardPassEntry>& entries, const ForwardSortContext& context, JobFence& done,
                      ForwardSortMemory* memory)
{
    done.Clear();
    return SortForwardEntries(entries, ForwardOpaqueLess{&context}, memory);
}

int SortForwardTransparent(dynamic_array<ForwardPassEntry>& entries, const ForwardSortContext& context, JobFence& done,
                           ForwardSortMemory* memory)
{
    done.Clear();
    return SortForwardEntries(entries, ForwardTransparentLess{&context}, memory);
}

int SortReplacementEntries(dynamic_array<ReplacementPassEntry>& entries, JobFence& done)
{
    done.Clear();
    return ParallelIntroSort(entries.data(), entries.data() + entries.size(), ReplacementLess{});
}

int SortDepthEntries(dynamic_array<DepthPassEntry>& entries, JobFence& done)
{
    // The fence is cleared and not handed to the sort, so it carries no job from here.
    done.Clear();
    return ParallelIntroSort(entries.data(), entries.data() + entries.size(), DepthLess{});
}
