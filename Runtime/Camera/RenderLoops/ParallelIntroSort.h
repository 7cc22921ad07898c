// The sort behind every entry list the render loops draw, and the shadow
// casters' list: an introspective quicksort on the calling thread whose
// larger sub-ranges (32 entries and up) go to at most four jobs. Small
// ranges are insertion-sorted, a range that runs out of depth budget is
// heap-sorted. Not stable: callers put their tie-breaks into the order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/JobTypes.h"

const int kParallelSortJobSlots = 4;

// clamp(floor(log2 n) - 5, 0, 4): no job below 64 entries, four from 512.
int SortJobSlotLimit(size_t count);

namespace parallel_intro_sort
{
const ptrdiff_t kInsertionSortBelow = 32;

template <class T, class Less>
struct JobSlot
{
    T* first;
    T* last;
    ptrdiff_t budget;
    const Less* less;
    JobFence fence;
};

template <class T, class Less>
struct Sorter
{
    JobSlot<T, Less> slots[kParallelSortJobSlots];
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
                JobSlot<T, Less>& slot = slots[used++];
                slot = JobSlot<T, Less>{smallFirst, smallLast, budget, less, JobFence()};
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
        JobSlot<T, Less>& slot = *static_cast<JobSlot<T, Less>*>(data);
        Sorter sorter;
        sorter.less = slot.less;
        sorter.Sort(slot.first, slot.last, slot.budget, false);
    }
};
} // namespace parallel_intro_sort

// Sorts [first, last) by less and waits for the sort's jobs; answers how
// many jobs took part (none without a job queue).
template <class T, class Less>
int ParallelIntroSort(T* first, T* last, const Less& less)
{
    parallel_intro_sort::Sorter<T, Less> sorter;
    sorter.less = &less;
    const size_t count = size_t(last - first);
    sorter.limit = GetJobQueue() != nullptr ? SortJobSlotLimit(count) : 0;
    sorter.Sort(first, last, ptrdiff_t(count), true);
    for (int i = 0; i < sorter.used; ++i)
        SyncFence(sorter.slots[i].fence);
    return sorter.used;
}
