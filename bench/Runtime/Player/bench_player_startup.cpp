// Cold start to the first level loaded, without graphics: the player's
// start-up steps over a data folder whose first level holds 5,000 root
// game objects (10,000 objects with their transforms), each step's mean
// time reported as a counter; the peer reads every file of the folder
// into memory (each whole file in one read), the floor of any start-up
// from it.
//
// Each cold start must have loaded the level's root game objects, "Object 0"
// to "Object 4999" once each with a Transform of no parent (counted in the
// child outside the timing); each read of the folder must have read as many
// bytes as its files hold, summed outside the child; or that side fails.
//
// Each cold start runs in a child forked for it, as the application starts
// the player once a process: after the player's final clean-up the memory
// manager is shut down and its heaps are not made again, so a second start in
// one process would run on the fallback heap. The child times its own work
// and sends the figures back; the peer is timed the same way.
//
// Where it stands, pinned to one core of a machine loaded by other builds
// (load average about 40; medians of three runs of 3 x 5 cold starts): ours
// 16.8 ms against 0.77 ms for reading the files, 0.045x. Before the parent
// trimmed the C heap ahead of the forks (see ApplicationFolder), each side's
// child merged the blocks that writing the folder had freed on its first
// large request, copying the parent's pages: ours 17.2 ms, the read 0.92 ms,
// 0.053x. Per step: runtime 1.5 ms, without graphics 2.5 ms (3.3 before the
// trim), graphics 0.9 ms, first level 11.4 ms. A profile of the timed steps
// puts 56% on the loading thread reading the level (the persistent
// manager's per-object path: pending entries, references resolved through
// the instance-ID map, 10,000 objects made in fresh memory); 14% in the
// scene's integration on the main thread: the awake step 6.5% (mostly the
// managers' own start: quality settings reading the preferences, the audio
// output, the scripting manager's class lookups), registration 2.5%,
// "OnLevelWasLoaded" sent to 5,000 game objects 2.1%, the walks of the
// object registry 2.1% (three walks of 131,072 buckets; an empty table's
// walk alone takes 0.05 ms); 7% in making the instance-ID map, 2 MB
// written into fresh pages (a plain loop filling 2 MB of fresh pages takes
// 0.74 to 0.95 ms here, nearly all of it the 512 page faults, and the
// level's spread-out IDs would touch every page anyway); 2.6% in the main
// thread's memory set-up (half of it the dynamic linker binding first
// calls) and as much on the 14 job workers' own threads (the system heap's
// set-up of each thread: page faults, protection changes, the thread-exit
// hook). A third of all the samples are page faults. The 89 "Unable to
// find type" and "Unable to find method" messages (0.6%) come from a
// folder without the engine's script assemblies, which a shipped data
// folder holds. Reading the level alone (about 9 ms) is eleven times the
// whole floor, so 0.8 of it is out of reach while each object costs its
// own entries, lookups and fresh pages.

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/RunInChild.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace
{
constexpr int kRootGameObjects = 5000;
constexpr const char* kChildFailed = "the cold start's process failed";

const std::string& ApplicationFolder()
{
    static std::string folder = []
    {
        char pattern[] = "/tmp/kovex_startup_bench_XXXXXX";
        std::string made = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        Thread::SetMainThreadID();
        InitializeObjectModel(EngineClassListHooks());
        EngineDataDescription description;
        description.firstLevelGameObjects = kRootGameObjects;
        std::string error;
        if (!WriteEngineDataFolder(made + "/Data", description, error))
            std::fprintf(stderr, "could not write the data folder: %s\n", error.c_str());
        CleanupObjectModel();
        // Writing the folder leaves the C heap full of freed small blocks,
        // which each forked child would otherwise merge on its first large
        // request, copying the parent's pages as it writes them: a cost no
        // process that starts the player has. Both sides fork from here.
        ::malloc_trim(0);
        return made;
    }();
    return folder;
}

// Whether the loaded level holds "Object 0" to "Object <count - 1>", each
// once, each a root with a Transform.
bool HoldsTheRootGameObjects(int count)
{
    dynamic_array<Object*> found(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassGameObject, found);
    std::vector<bool> seen(size_t(count), false);
    int roots = 0;
    for (Object* object : found)
    {
        auto* gameObject = dynamic_cast<Kovex::GameObject*>(object);
        const std::string name = gameObject != nullptr ? gameObject->GetName() : "";
        if (name.rfind("Object ", 0) != 0)
            continue; // the level's managers and what the player makes
        const int index = std::atoi(name.c_str() + 7);
        auto* transform = dynamic_cast<Transform*>(gameObject->GetTransform());
        if (index < 0 || index >= count || name != "Object " + std::to_string(index) || seen[size_t(index)] ||
            transform == nullptr || transform->GetParent() != nullptr)
            return false;
        seen[size_t(index)] = true;
        ++roots;
    }
    return roots == count;
}

// The bytes of the folder's files, as their sizes give them.
double FolderBytes(const std::string& folder)
{
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            bytes += entry.file_size();
    return static_cast<double>(bytes);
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
        double figures[5] = {};
        const auto coldStart = [&app](double(&made)[5])
        {
            auto start = std::chrono::steady_clock::now();
            PlayerInitRuntime(0, nullptr);
            made[0] = Seconds(start);
            start = std::chrono::steady_clock::now();
            const bool started = PlayerInitEngineNoGraphics(app + "/Data", app);
            made[1] = Seconds(start);
            start = std::chrono::steady_clock::now();
            PlayerInitEngineGraphics();
            made[2] = Seconds(start);
            start = std::chrono::steady_clock::now();
            PlayerLoadFirstLevelOrVR();
            made[3] = Seconds(start);
            const bool loaded = HoldsTheRootGameObjects(kRootGameObjects);
            start = std::chrono::steady_clock::now();
            PlayerCleanup(true);
            PlayerFinalCleanup();
            made[4] = Seconds(start);
            if (!loaded)
                std::fprintf(stderr, "the first level does not hold its %d root game objects\n", kRootGameObjects);
            return started && loaded;
        };
        if (!RunInChild(state, coldStart, figures, kChildFailed))
            break;
        // The clean-up is reported, not timed: the time is to the first level.
        state.SetIterationTime(figures[0] + figures[1] + figures[2] + figures[3]);
        for (int i = 0; i < 5; ++i)
            totals[i] += figures[i];
    }
    for (int i = 0; i < 5; ++i)
        state.counters[steps[i]] = benchmark::Counter(totals[i] * 1000.0 / static_cast<double>(state.iterations()));
}

void ColdStart_read_files(benchmark::State& state)
{
    const std::string data = ApplicationFolder() + "/Data";
    const double folderBytes = FolderBytes(data);
    for (auto _ : state)
    {
        double figures[2] = {};
        const auto readAll = [&data](double(&made)[2])
        {
            const auto start = std::chrono::steady_clock::now();
            std::vector<char> buffer;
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
            made[0] = Seconds(start);
            made[1] = static_cast<double>(bytes);
            return bytes > 0;
        };
        if (!RunInChild(state, readAll, figures, kChildFailed))
            break;
        state.SetIterationTime(figures[0]);
        if (figures[1] != folderBytes)
        {
            state.SkipWithError("the read did not take every byte of the folder's files");
            break;
        }
    }
}
} // namespace

// The same fixed iterations on both sides, so that the reporter pairs them.
const int kIterations = IsBenchSmokeRun() ? 1 : 5;
BENCHMARK(ColdStart_ours)
    ->Name("ColdStart/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations)
    ->Repetitions(BenchRepetitions(3))
    ->UseManualTime();
BENCHMARK(ColdStart_read_files)
    ->Name("ColdStart/readfiles")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations)
    ->Repetitions(BenchRepetitions(3))
    ->UseManualTime();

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
