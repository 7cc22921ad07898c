// One 64 MiB file served by the stand-in service on loopback: the download
// manager's whole path (transfer to the temporary file, the move into
// Caches/downLoad, the archives and notifications) beside `curl -o` of the
// same address. One iteration is one whole download.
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

    World()
    {
        std::filesystem::create_directories(folder / "media");
        {
            std::ofstream out(folder / "media/big.mp4", std::ios::binary);
            std::string chunk(1 << 20, '\0');
            for (std::size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = static_cast<char>((i * 131) ^ (i >> 9));
            for (std::size_t i = 0; i < kFileBytes / chunk.size(); ++i)
                out << chunk;
        }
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
        if (!finished)
            state.SkipWithError("the download did not finish");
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
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

} // namespace

BENCHMARK(ours)->Name("Download64MiB/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(curl)->Name("Download64MiB/curl")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
