// The processor count comes from the process's affinity set, so a container
// or a taskset limit gives the count the job system can actually use; the
// configured count is the fallback.
#include "platform/system/SystemInfo.h"

#include <atomic>
#include <sched.h>
#include <unistd.h>

namespace
{
    int32_t QueryProcessorCount()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0)
        {
            const int count = CPU_COUNT(&set);
            if (count > 0)
                return count;
        }
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? static_cast<int32_t>(online) : 0;
    }
}

namespace systeminfo
{
    int32_t GetProcessorCount()
    {
        static std::atomic<int32_t> s_Cached(0);
        int32_t count = s_Cached.load(std::memory_order_relaxed);
        if (count > 0)
            return count;
        count = QueryProcessorCount();
        if (count <= 0)
            return 1;
        s_Cached.store(count, std::memory_order_relaxed);
        return count;
    }

    int32_t GetPhysicalMemoryMB()
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        if (pages <= 0 || pageSize <= 0)
            return 0;
        return static_cast<int32_t>(static_cast<int64_t>(pages) * pageSize / (1024 * 1024));
    }
}
