// Console reporter that prints, after the usual table, our throughput beside
// the peer's from the same run: benchmarks named "Case/ours/..." and
// "Case/<peer>/..." with the same tail are paired, one line per peer; the
// ratio is the peer's time per iteration over ours (above 1: we are
// faster). With repetitions the medians are compared.
//
// A benchmark whose two sides did not do the same work says so with
// SkipWithError; the reporter remembers it and the program's exit status
// fails the run.
//
// BENCH_MAIN_WITH_RATIOS_INTERLEAVED runs the repetitions of all benchmarks
// in random order, so that a busy spell of a shared machine weighs on both
// sides alike; only for benchmarks that leave no threads behind.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal: a reporter made here does not see the
    // command line's colour flag.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
            {
                m_Failed = true;
                std::printf("FAILED %s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                continue;
            }
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((!single && !median) || run.iterations == 0)
                continue;
            const std::string name = run.run_name.str();
            const size_t first = name.find('/');
            if (first == std::string::npos)
                continue;
            size_t second = name.find('/', first + 1);
            if (second == std::string::npos)
                second = name.size();
            const std::string side = name.substr(first + 1, second - first - 1);
            const std::string key = name.substr(0, first) + name.substr(second);
            // Seconds per iteration, whatever unit the table shows.
            const double time = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (side == "ours")
                m_Ours[key] = time;
            else
                m_Peers[key][side] = time;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [key, ours] : m_Ours)
        {
            const auto peers = m_Peers.find(key);
            if (peers == m_Peers.end() || ours <= 0)
                continue;
            for (const auto& [side, time] : peers->second)
                std::printf("ratio %-45s ours %.1f us, %s %.1f us: %.3gx the peer's throughput\n", key.c_str(),
                            ours * 1e6, side.c_str(), time * 1e6, time / ours);
        }
    }

    // A benchmark reported an error: its two sides did not do the same work.
    bool Failed() const { return m_Failed; }

private:
    bool m_Failed = false;
    std::map<std::string, double> m_Ours;
    // Key, then each peer measured beside ours.
    std::map<std::string, std::map<std::string, double>> m_Peers;
};

#define BENCH_MAIN_WITH_RATIOS()                                                                                       \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        benchmark::Initialize(&argc, argv);                                                                            \
        RatioReporter reporter;                                                                                        \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                                                  \
        benchmark::Shutdown();                                                                                         \
        return reporter.Failed() ? 1 : 0;                                                                              \
    }

// Runs the benchmarks with their repetitions in random order, so that a busy
// spell weighs on both sides, and prints the ratios; false when one failed.
inline bool RunBenchmarksInterleavedWithRatios(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return !reporter.Failed();
}

#define BENCH_MAIN_WITH_RATIOS_INTERLEAVED()                                                                           \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return RunBenchmarksInterleavedWithRatios(argc, argv) ? 0 : 1;                                                 \
    }
