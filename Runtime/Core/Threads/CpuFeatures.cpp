// Every x86-64 processor has SSE2, which is all the engine's vector paths
// need; the answer is computed once and kept.
#include "Runtime/Core/Threads/CpuFeatures.h"

bool CpuHasSimdSupport()
{
    static const bool s_HasSimd = __builtin_cpu_supports("sse2") != 0;
    return s_HasSimd;
}
