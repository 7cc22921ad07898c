// The processor count comes from the process's affinity set, so a container
// or a taskset limit gives the count the job system can actually use; the
// configured count is the fallback.
#include "platform/system/SystemInfo.h"

#include <atomic>
#include <cstring>
#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {
int32_t QueryProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int32_t>(online) : 0;
}
}

namespace systeminfo {
int32_t GetProcessorCount() {
    static std::atomic<int32_t> s_Cached(0);
    int32_t count = s_Cached.load(std::memory_order_relaxed);
    if (count > 0) return count;
    count = QueryProcessorCount();
    if (count <= 0) return 1;
    s_Cached.store(count, std::memory_order_relaxed);
    return count;
}

int32_t GetJobProcessorCount() { return GetProcessorCount(); }

// The physical pages first; the kernel's memory totals when those are
// unknown.
int32_t GetPhysicalMemoryMB() {
    static std::atomic<uint32_t> s_Cached(0);
    if (const uint32_t cached = s_Cached.load(std::memory_order_relaxed)) return static_cast<int32_t>(cached);
    uint64_t bytes = 0;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    else {
        struct sysinfo info;
        if (sysinfo(&info) == 0) bytes = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    }
    const uint32_t megabytes = static_cast<uint32_t>(bytes >> 20);
    if (megabytes != 0) s_Cached.store(megabytes, std::memory_order_relaxed);
    return static_cast<int32_t>(megabytes);
}

const char* GetProcessorType() {
    static const char* s_Type = [] {
        static char machine[sizeof(utsname::machine)];
        utsname names;
        if (uname(&names) != 0 || names.machine[0] == '\0') return "UNKNOWN";
        std::memcpy(machine, names.machine, sizeof(machine));
        machine[sizeof(machine) - 1] = '\0';
        return static_cast<const char*>(machine);
    }();
    return s_Type;
}

int32_t GetProcessorFrequency() { return 0; }
}
