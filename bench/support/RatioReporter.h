// Console reporter that prints, after the usual table, our throughput beside
// the peer's from the same run: benchmarks named "Case/ours/..." and
// "Case/<peer>/..." with the same tail are paired; the ratio is the peer's
// time per iteration over ours (above 1: we are faster). With repetitions
// the medians are compared.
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
                m_Peers[key] = {side, time};
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [key, ours] : m_Ours)
        {
            const auto peer = m_Peers.find(key);
            if (peer == m_Peers.end() || ours <= 0)
                continue;
            std::printf("ratio %-45s ours %.1f us, %s %.1f us: %.2fx the peer's throughput\n", key.c_str(), ours * 1e6,
                        peer->second.first.c_str(), peer->second.second * 1e6, peer->second.second / ours);
        }
    }

private:
    std::map<std::string, double> m_Ours;
    std::map<std::string, std::pair<std::string, double>> m_Peers;
};

#define BENCH_MAIN_WITH_RATIOS()                                                                                       \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        benchmark::Initialize(&argc, argv);                                                                            \
        RatioReporter reporter;                                                                                        \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                                                  \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }

// Runs the benchmarks with their repetitions in random order, so that a busy
// spell weighs on both sides, and prints the ratios.
inline void RunBenchmarksInterleavedWithRatios(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

#define BENCH_MAIN_WITH_RATIOS_INTERLEAVED()                                                                           \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        RunBenchmarksInterleavedWithRatios(argc, argv);                                                                \
        return 0;                                                                                                      \
    }
