// A benchmark checks what its timed loop produced by reading it back after
// the loop. Where that output stays in place from one iteration to the next
// (a render target, objects read into again), a last iteration that did no
// work would still show the one before it; the loop here gives the last
// iteration other contents to overwrite first, outside the timing.
#pragma once

#include <benchmark/benchmark.h>

// Runs work once per iteration; just before the last, spoil() (not timed)
// puts other contents where work's output goes.
template <class Work, class Spoil>
void RunSpoilingBeforeLast(benchmark::State& state, Work&& work, Spoil&& spoil)
{
    benchmark::IterationCount done = 0;
    for (auto _ : state)
    {
        if (++done == state.max_iterations)
        {
            state.PauseTiming();
            spoil();
            state.ResumeTiming();
        }
        work();
    }
}
