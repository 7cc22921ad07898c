// Hardware queries of the platform layer.
#pragma once

#include <cstdint>

namespace systeminfo {
// Number of processors the process may run on, at least 1. Cached after
// the first answer.
int32_t GetProcessorCount();
// The count the job system sizes its workers by: the same answer.
int32_t GetJobProcessorCount();
// Physical memory in whole MB; 0 when unknown. A known answer is kept,
// an unknown one asked again next time.
int32_t GetPhysicalMemoryMB();
// The processor's architecture name ("x86_64"), or "UNKNOWN".
const char* GetProcessorType();
// Not available on this platform: 0.
int32_t GetProcessorFrequency();
}
