// The test tree runs every benchmark once, to see that it starts and that
// both sides still do the same work (its figures mean nothing there); the
// ctest entry marks that run with VELORA_BENCH_SMOKE. A benchmark whose
// inputs or fixed repetitions would make that run long asks here for the
// smaller figure.
#pragma once

#include <cstdlib>

inline bool IsBenchSmokeRun()
{
    return std::getenv("VELORA_BENCH_SMOKE") != nullptr;
}

// The repetitions a benchmark asks for, one in the test tree's run.
inline int BenchRepetitions(int wanted)
{
    return IsBenchSmokeRun() ? 1 : wanted;
}
