// Cold start to the first level loaded, without graphics: the player's
// start-up steps over a data folder whose first level holds 5,000 root
// game objects (10,000 objects with their transforms), each step's mean
// time reported as a counter; the peer reads every file of the folder
// into memory, the floor of any start-up from it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/BenchSmoke.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace
{
const std::string& ApplicationFolder()
{
    static std::string folder = []
    {
        char pattern[] = "/tmp/kovex_startup_bench_XXXXXX";
        std::string made = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        Thread::SetMainThreadID();
        InitializeObjectModel(EngineClassListHooks());
        EngineDataDescription description;
        description.firstLevelGameObjects = 5000;
        std::string error;
        if (!WriteEngineDataFolder(made + "/Data", description, error))
            std::fprintf(stderr, "could not write the data folder: %s\n", error.c_str());
        CleanupObjectModel();
        return made;
    }();
    return folder;
}

// Per repetition: mean seconds per iteration, for the printed ratio.
std::vector<double> g_Ours;
std::vector<double> g_Peer;

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ColdStart_ours(benchmark::State& state)
{
    const std::string app = ApplicationFolder();
    const char* steps[] = {"1_runtime", "2_no_graphics", "3_graphics", "4_first_level", "5_cleanup"};
    double totals[5] = {};
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        PlayerInitRuntime(0, nullptr);
        totals[0] += Seconds(start);
        start = std::chrono::steady_clock::now();
        if (!PlayerInitEngineNoGraphics(app + "/Data", app))
            state.SkipWithError("start-up failed");
        totals[1] += Seconds(start);
        start = std::chrono::steady_clock::now();
        PlayerInitEngineGraphics();
        totals[2] += Seconds(start);
        start = std::chrono::steady_clock::now();
        PlayerLoadFirstLevelOrVR();
        totals[3] += Seconds(start);
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        PlayerCleanup(true);
        PlayerFinalCleanup();
        totals[4] += Seconds(start);
        state.ResumeTiming();
    }
    g_Ours.push_back((totals[0] + totals[1] + totals[2] + totals[3]) / static_cast<double>(state.iterations()));
    for (int i = 0; i < 5; ++i)
        state.counters[steps[i]] = benchmark::Counter(totals[i] * 1000.0 / static_cast<double>(state.iterations()));
}

void ColdStart_read_files(benchmark::State& state)
{
    const std::string data = ApplicationFolder() + "/Data";
    std::vector<char> buffer;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        size_t bytes = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
        {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            buffer.assign(std::istreambuf_iterator<char>(in), {});
            bytes += buffer.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    g_Peer.push_back(Seconds(start) / static_cast<double>(state.iterations()));
}
}

BENCHMARK(ColdStart_ours)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(IsBenchSmokeRun() ? 1 : 5)
    ->Repetitions(BenchRepetitions(3));
BENCHMARK(ColdStart_read_files)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions(3));

int main(int argc, char** argv)
{
    PreloadManager::SetWaitSleepSeconds(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("cold start median %.3f ms, reading the files %.3f ms, ratio (peer time / ours) %.4f\n",
                Median(g_Ours) * 1000.0, Median(g_Peer) * 1000.0,
                Median(g_Ours) > 0 ? Median(g_Peer) / Median(g_Ours) : 0.0);
    std::error_code ignored;
    std::filesystem::remove_all(ApplicationFolder(), ignored);
    return 0;
}
