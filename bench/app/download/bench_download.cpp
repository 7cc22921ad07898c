// One 64 MiB file served by the stand-in service on loopback: the download
// manager's whole path (transfer to the temporary file, the move into
// Caches/downLoad, the archives and notifications) beside `curl -o` of the
// same address. One iteration is one whole download; both files must hold
// the served bytes (checked outside the timing).
//
// Figures on two processors (taskset 7,8), medians of interleaved runs: ours
// was 507 ms beside the command line's 481 ms (0.94-1.05x over six runs, median
// 0.95x). The transport read the socket 16 KB at a time (4,096 reads, each a
// pass of its loop and a progress report queued for the main thread) and wrote
// the file through a 4 KB stream buffer (two writes per 16 KB, 8,192 in all),
// where the command line reads 100 KB at a time. A file download now reads 256
// KB and writes 1 MiB at a time: ours 405 ms beside 478 ms (1.14-1.26x, median
// 1.18x). Most of both sides' time is the stand-in service itself, which reads
// the whole file through a stream iterator for every request before it sends a
// byte (two thirds of the run's samples are its thread); the command line also
// pays a process start.
#include "bench/support/BenchSmoke.h"
#include "app/download/DownloadManager.h"
#include "bench/support/RatioReporter.h"
#include "platform/dispatch/NSRunLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/SCNetworkReachability.h"
#include "tests/support/sandbox/TemporarySandbox.h"
#include "tools/service/WebService.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

// 64 MiB; 4 MiB in the test tree's single run.
const std::size_t kFileBytes = IsBenchSmokeRun() ? 4u << 20 : 64u << 20;

struct World
{
    TemporaryFolder folder{"velora-bench-download"};
    std::unique_ptr<velora::service::WebService> service;
    std::string url;
    std::string body;

    World()
    {
        std::filesystem::create_directories(folder / "media");
        body.resize(kFileBytes);
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>((i * 131) ^ (i >> 9));
        std::ofstream(folder / "media/big.mp4", std::ios::binary) << body;
        Sandbox::setRootPath(folder / "sandbox");
        NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(NetworkStatus::wiFi()));
        velora::service::ServiceOptions options;
        options.port = 0;
        options.mediaDir = folder / "media";
        service = std::make_unique<velora::service::WebService>(options);
        std::string error;
        if (!service->start(error))
            std::abort();
        url = service->root() + "media/big.mp4";
    }
    // Whether the file holds exactly the served body.
    bool holdsBody(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(body.size() + 1, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<std::size_t>(in.gcount()) == body.size() && bytes.compare(0, body.size(), body) == 0;
    }
    static World& shared()
    {
        static World world;
        return world;
    }
};

void ours(benchmark::State& state)
{
    World& world = World::shared();
    auto manager = DownloadManager::sharedDownloadManager();
    bool finished = false;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(kDownloadFinishNotification, nullptr,
                                                                           [&](const NSNotification&)
                                                                           {
                                                                               finished = true;
                                                                               NSRunLoop::mainRunLoop()->stop();
                                                                           });
    for (auto _ : state)
    {
        auto item = std::make_shared<DownloadModel>();
        item->setVideocode("big");
        item->setVideoUrl(world.url);
        std::filesystem::remove(manager->downloadedFilePath(item));
        finished = false;
        manager->downLoadRequst(item);
        NSRunLoop::mainRunLoop()->run();
        state.PauseTiming();
        const bool whole = finished && world.holdsBody(manager->downloadedFilePath(item));
        state.ResumeTiming();
        // The benchmark library takes no error while the timing is paused.
        if (!whole)
        {
            state.SkipWithError("the download did not finish with the served file");
            break;
        }
    }
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

void curl(benchmark::State& state)
{
    World& world = World::shared();
    const std::string out = world.folder / "curl.out";
    const std::string command = "curl -s -o '" + out + "' '" + world.url + "'";
    for (auto _ : state)
    {
        std::filesystem::remove(out);
        const bool fetched = std::system(command.c_str()) == 0;
        state.PauseTiming();
        const bool whole = fetched && world.holdsBody(out);
        state.ResumeTiming();
        if (!whole)
        {
            state.SkipWithError("curl did not fetch the served file");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

} // namespace

BENCHMARK(ours)->Name("Download64MiB/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(curl)->Name("Download64MiB/curl")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
