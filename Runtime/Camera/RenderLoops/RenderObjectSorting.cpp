#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
const int kSortJobSlots = 4;
const ptrdiff_t kInsertionSortBelow = 32;

template <class T, class Less>
struct SortJobSlot
{
    T* first;
    T* last;
    ptrdiff_t budget;
    const Less* less;
    JobFence fence;
};

template <class T, class Less>
struct ParallelSort
{
    SortJobSlot<T, Less> slots[kSortJobSlots];
    int used = 0;
    int limit = 0;
    const Less* less;

    void Insertion(T* first, T* last)
    {
        for (T* i = first + 1; i < last; ++i)
        {
            T value = *i;
            T* j = i;
            while (j > first && (*less)(value, *(j - 1)))
            {
                *j = *(j - 1);
                --j;
            }
            *j = value;
        }
    }
    T* Median(T* a, T* b, T* c)
    {
        const Less& l = *less;
        if (l(*a, *b))
            return l(*b, *c) ? b : (l(*a, *c) ? c : a);
        return l(*a, *c) ? a : (l(*b, *c) ? c : b);
    }
    // onCaller: parts may go to jobs (only the calling thread fills slots).
    void Sort(T* first, T* last, ptrdiff_t budget, bool onCaller)
    {
        const Less& l = *less;
        while (last - first > kInsertionSortBelow - 1 && budget >= 1)
        {
            const ptrdiff_t n = last - first;
            T* mid = first + n / 2;
            T* lastItem = last - 1;
            T* pivot;
            if (n > 65)
            {
                const ptrdiff_t step = (n - 1) / 8;
                pivot = Median(Median(first, first + step, first + 2 * step), Median(mid - step, mid, mid + step),
                               Median(lastItem - 2 * step, lastItem - step, lastItem));
            }
            else
                pivot = Median(first, mid, lastItem);
            std::swap(*pivot, *lastItem);
            // Hoare-style partition around the last entry.
            T* i = first;
            T* j = lastItem - 1;
            for (;;)
            {
                while (l(*i, *lastItem))
                    ++i;
                while (j > first && l(*lastItem, *j))
                    --j;
                if (i >= j)
                    break;
                std::swap(*i, *j);
                ++i;
                --j;
            }
            std::swap(*i, *lastItem);
            budget = budget / 4 + budget / 2;
            T* leftFirst = first;
            T* leftLast = i;
            T* rightFirst = i + 1;
            T* rightLast = last;
            const bool leftSmaller = leftLast - leftFirst < rightLast - rightFirst;
            T* smallFirst = leftSmaller ? leftFirst : rightFirst;
            T* smallLast = leftSmaller ? leftLast : rightLast;
            if (smallLast - smallFirst >= kInsertionSortBelow && onCaller && used < limit)
            {
                SortJobSlot<T, Less>& slot = slots[used++];
                slot = SortJobSlot<T, Less>{smallFirst, smallLast, budget, less, JobFence()};
                ScheduleJob(slot.fence, &RunSlot, &slot);
            }
            else
                Sort(smallFirst, smallLast, budget, onCaller);
            if (leftSmaller)
                first = rightFirst;
            else
                last = leftLast;
        }
        if (last - first > kInsertionSortBelow - 1)
        {
            auto cmp = [this](const T& a, const T& b) { return (*less)(a, b); };
            std::make_heap(first, last, cmp);
            std::sort_heap(first, last, cmp);
        }
        else if (last - first > 1)
            Insertion(first, last);
    }
    static void RunSlot(void* data)
    {
        SortJobSlot<T, Less>& slot = *static_cast<SortJobSlot<T, Less>*>(data);
        ParallelSort sorter;
        sorter.less = slot.less;
        sorter.Sort(slot.first, slot.last, slot.budget, false);
    }
};

template <class T, class Less>
int RunParallelSort(dynamic_array<T>& entries, const Less& less)
{
    ParallelSort<T, Less> sorter;
    sorter.less = &less;
    sorter.limit = GetJobQueue() != nullptr ? SortJobSlotLimit(entries.size()) : 0;
    sorter.Sort(entries.data(), entries.data() + entries.size(), ptrdiff_t(entries.size()), true);
    for (int i = 0; i < sorter.used; ++i)
        SyncFence(sorter.slots[i].fence);
    return sorter.used;
}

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
}  // namespace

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

bool CompareForwardTransparent(const ForwardSortContext& context, const ForwardPassEntry& a,
                               const ForwardPassEntry& b)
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
    return std::clamp(log2 - 5, 0, kSortJobSlots);
}

int SortForwardOpaque(dynamic_array<ForwardPassEntry>& entries, const ForwardSortContext& context, JobFence& done)
{
    done.Clear();
    return RunParallelSort(entries, ForwardOpaqueLess{&context});
}

int SortForwardTransparent(dynamic_array<ForwardPassEntry>& entries, const ForwardSortContext& context,
                           JobFence& done)
{
    done.Clear();
    return RunParallelSort(entries, ForwardTransparentLess{&context});
}

int SortReplacementEntries(dynamic_array<ReplacementPassEntry>& entries, JobFence& done)
{
    done.Clear();
    return RunParallelSort(entries, ReplacementLess{});
}

int SortDepthEntries(dynamic_array<DepthPassEntry>& entries, JobFence& done)
{
    done.Clear();
    return RunParallelSort(entries, DepthLess{});
}
