// Splitting item ranges into jobs: how many jobs a range is worth, the
// ranges themselves, and packing the items of several calls into jobs.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

struct BlockRange
{
    int64_t start;
    int64_t count;
    int64_t rangeTotal; // number of ranges of the split
};

// 1 without workers; else min(workers × 2 + 2, ceil(items ÷ minimum), 16).
int ComputeJobCount(int64_t items, int64_t minimumItemsPerJob);

// ranges must hold jobCount entries. Each range gets ceil(items ÷ jobCount)
// items, the last the rest; answers the number of ranges (0 for no items).
int SplitBlockRanges(BlockRange* ranges, int64_t items, int jobCount);
int SplitBlockRangesMinSize(BlockRange* ranges, int64_t items, int64_t minimumItemsPerJob);

struct JobRange
{
    int64_t start;
    int64_t count;
};

// Packs the items of successive calls into jobs of at most maximumPerJob
// items. Each call appends one {start, count} range (within its own items)
// per piece to the caller's ranges, and its call number per piece to the
// caller's owners.
class JobRangeBatcher
{
public:
    struct Job
    {
        int firstRange;
        int rangeCount;
    };
    struct Result
    {
        int firstRange;
        int rangeCount;
    };

    explicit JobRangeBatcher(int64_t maximumPerJob)
        : m_CurrentJob(-1), m_ItemsInCurrentJob(0), m_CallCount(0), m_Jobs(MemLabel::DynamicArray),
          m_MaximumPerJob(maximumPerJob > 0 ? maximumPerJob : 1)
    {
    }

    template <class RangeArray, class OwnerArray>
    Result Add(int64_t itemCount, RangeArray& ranges, OwnerArray& owners)
    {
        const Result result{static_cast<int>(ranges.size()), 0};
        int64_t start = 0;
        while (start < itemCount)
        {
            if ((m_CurrentJob < 0 || m_ItemsInCurrentJob == m_MaximumPerJob) &&
                !OpenJob(static_cast<int>(ranges.size())))
                break; // out of memory: the manager has reported it
            const int64_t room = m_MaximumPerJob - m_ItemsInCurrentJob;
            const int64_t piece = itemCount - start < room ? itemCount - start : room;
            ranges.push_back(JobRange{start, piece});
            owners.push_back(m_CallCount);
            ++m_Jobs[m_CurrentJob].rangeCount;
            m_ItemsInCurrentJob += piece;
            start += piece;
        }
        ++m_CallCount;
        return Result{result.firstRange, static_cast<int>(ranges.size()) - result.firstRange};
    }

    const dynamic_array<Job>& GetJobs() const { return m_Jobs; }
    int GetJobCount() const { return static_cast<int>(m_Jobs.size()); }
    int GetCallCount() const { return m_CallCount; }

private:
    bool OpenJob(int firstRange)
    {
        const size_t before = m_Jobs.size();
        m_Jobs.push_back(Job{firstRange, 0});
        if (m_Jobs.size() == before)
            return false;
        m_CurrentJob = static_cast<int>(before);
        m_ItemsInCurrentJob = 0;
        return true;
    }

    int m_CurrentJob;
    int64_t m_ItemsInCurrentJob;
    int m_CallCount;
    dynamic_array<Job> m_Jobs; // label DynamicArray
    int64_t m_MaximumPerJob;
};
