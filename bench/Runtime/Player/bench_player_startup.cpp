// Cold start to the first level loaded, without graphics: the player's
// start-up steps over a data folder whose first level holds 5,000 root
// game objects (10,000 objects with their transforms), each step's mean
// time reported as a counter; the peer reads every file of the folder
// into memory (each whole file in one read), the floor of any start-up
// from it.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"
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
    for (int i = 0; i < 5; ++i)
        state.counters[steps[i]] = benchmark::Counter(totals[i] * 1000.0 / static_cast<double>(state.iterations()));
}

void ColdStart_read_files(benchmark::State& state)
{
    const std::string data = ApplicationFolder() + "/Data";
    std::vector<char> buffer;
    for (auto _ : state)
    {
        size_t bytes = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
        {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            buffer.resize(static_cast<size_t>(entry.file_size()));
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            bytes += static_cast<size_t>(in.gcount());
        }
        benchmark::DoNotOptimize(bytes);
    }
}
} // namespace

// The same fixed iterations on both sides, so that the reporter pairs them.
const int kIterations = IsBenchSmokeRun() ? 1 : 5;
BENCHMARK(ColdStart_ours)
    ->Name("ColdStart/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations)
    ->Repetitions(BenchRepetitions(3));
BENCHMARK(ColdStart_read_files)
    ->Name("ColdStart/readfiles")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations)
    ->Repetitions(BenchRepetitions(3));

int main(int argc, char** argv)
{
    PreloadManager::SetWaitSleepSeconds(0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(ApplicationFolder(), ignored);
    return reporter.Failed() ? 1 : 0;
}
