// Hardware queries of the platform layer.
#pragma once

#include <cstdint>

namespace systeminfo
{
    // Number of processors the process may run on, at least 1. Cached after
    // the first answer.
    int32_t GetProcessorCount();
    // Physical memory in MB; 0 when unknown.
    int32_t GetPhysicalMemoryMB();
}
