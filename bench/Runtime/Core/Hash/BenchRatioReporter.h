// A console reporter that, after the usual table, prints how our code fares
// beside its peer: benchmarks named "Case/ours/..." and "Case/<peer>/..."
// with the same tail are paired, and the ratio is the peer's time per
// iteration over ours (above 1 means we are faster).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Gathers times while runs are reported and pairs them only at the end, so either side may run
// first. ReportRuns splits each name into a side and a key and files the time under that key;
// Finalize looks up each of our keys among the peers and prints the quotient. A later time for the
// same key replaces the earlier one, even from another peer.
class BenchRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            // Aggregates such as a mean or median are left out, as are runs that completed no
            // iteration.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            const size_t first = name.find('/');
            if (first == std::string::npos)
                continue;
            size_t second = name.find('/', first + 1);
            // With no tail, the side runs to the end of the name and the substr at size() below
            // yields an empty string.
            if (second == std::string::npos)
                second = name.size();
            const std::string side = name.substr(first + 1, second - first - 1);
            // CRC32/ours/64 and CRC32/zlib/64 both give the key CRC32/64.
            const std::string key = name.substr(0, first) + name.substr(second);
            // This is in the run's own time unit, so both sides of a pair must be registered with
            // the same one.
            const double time = run.GetAdjustedRealTime();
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
            std::printf("ratio %-40s ours vs %s: %.2fx\n", key.c_str(), peer->second.first.c_str(),
                        peer->second.second / ours);
        }
    }

private:
    std::map<std::string, double> m_Ours;
    std::map<std::string, std::pair<std::string, double>> m_Peers;
};

#define BENCH_MAIN_WITH_RATIOS()                                   \
    int main(int argc, char** argv)                                \
    {                                                              \
        benchmark::Initialize(&argc, argv);                        \
        BenchRatioReporter reporter;                               \
        benchmark::RunSpecifiedBenchmarks(&reporter);              \
        benchmark::Shutdown();                                     \
        return 0;                                                  \
    }
