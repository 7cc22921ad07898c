// The download tests' world: a fresh sandbox on the virtual clock, Wi-Fi
// unless a test says otherwise, and the stand-in service serving the
// files of a media folder and the AR pack, with its file faults.
#pragma once

#include "app/download/DownloadManager.h"
#include "app/service/AppSettings.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIAlertView.h"
#include "tests/support/sandbox/TemporarySandbox.h"
#include "tools/service/WebService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace downloadtest {

// A missing or unreadable file gives an empty string, so comparing with non-empty text also proves
// that the file exists.
inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the old content. The temporary stream closes at the end of the statement, so the bytes
// can be read back on the next line. The parent folder must exist; a failed open is not reported.
inline void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The same size and seed give the same bytes on each run, so failures repeat.
inline std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// The notifications of the manager, in order.
struct Posted {
    std::string name;
    Value info;
    // Kept for comparing identity only; it does not keep the object alive.
    const void* object;
};

// Base of the download tests. SetUp replaces the process-wide state, TearDown puts it back, and
// posted collects the manager's notifications in between. Call startService before serve or
// fileFault, as both use service without checking it.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock.emplace();
        Sandbox::setRootPath(folder / "sandbox");
        NSUserDefaults::resetStandardUserDefaults();
        network = std::make_shared<FixedNetworkStatusSource>(NetworkStatus::wiFi());
        NetworkReachability::setStatusSource(network);
        std::filesystem::create_directories(folder / "media");
        // Drops any manager left from before, so the test's first use creates one under the
        // sandbox and network set above.
        DownloadManager::resetShared();
        for (const char* name : {kDownloadTaskStatusChangeNotification, kDownloadFinishNotification})
            tokens.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this](const NSNotification& n) {
                    posted.push_back({n.name, n.userInfo, n.object.get()});
                }));
    }
    void TearDown() override {
        // The observers capture this fixture, so they go first; nothing posted during the rest of
        // the teardown reaches posted.
        for (const auto& token : tokens) NSNotificationCenter::defaultCenter()->removeObserver(token);
        DownloadManager::resetShared();
        clock->settle();
        // Stopped explicitly, because serviceLog and logMutex are declared after service and so
        // are destroyed before it, while its log callback uses both.
        if (service) service->stop();
        ::unsetenv("VELORA_SERVICE_ROOT");
        // Follows the removal of the variable, so that the settings do not keep this test's
        // service address.
        AppSettings::shared().reload();
        UIAlertView::resetAlertRecords();
        ProgressHUD::resetRecords();
        NetworkReachability::setStatusSource(nullptr);
        NSUserDefaults::resetStandardUserDefaults();
        Sandbox::setRootPath("");
        clock.reset();
    }

    void startService(const std::string& arPackFile = {}) {
        velora::service::ServiceOptions options;
        // Port 0 lets the system pick a free port; the real one is read back through root() and
        // port().
        options.port = 0;
        options.mediaDir = folder / "media";
        options.arPackFile = arPackFile;
        // Lines may come from the service's own threads, hence the lock, and each is copied into a
        // string of its own.
        options.log = [this](std::string_view line) {
            std::lock_guard lock(logMutex);
            serviceLog.emplace_back(line);
        };
        service = std::make_unique<velora::service::WebService>(options);
        std::string error;
        ASSERT_TRUE(service->start(error)) << error;
        ::setenv("VELORA_SERVICE_ROOT", service->root().c_str(), 1);
        AppSettings::shared().reload();
    }
    std::vector<std::string> logLines() {
        std::lock_guard lock(logMutex);
        return serviceLog;
    }
    // A file the service serves at media/<name>.mp4.
    std::string serve(const std::string& name, const std::string& bytes) {
        writeWholeFile(folder / ("media/" + name + ".mp4"), bytes);
        return service->root() + "media/" + name + ".mp4";
    }
    // Paths have no leading slash, as in "media/clip.mp4". The kind "none" ends an earlier fault,
    // and bytes matters for kinds such as "cut".
    void fileFault(const std::string& path, const std::string& kind, std::size_t bytes = 0) {
        httplib::Client http("127.0.0.1", service->port());
        const auto result = http.Post(
            "/_control/file-fault", httplib::Params{{"path", path}, {"kind", kind}, {"bytes", std::to_string(bytes)}});
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }
    static std::shared_ptr<DownloadModel> item(const std::string& code, const std::string& url,
                                               const std::string& startTime = "100") {
        auto model = std::make_shared<DownloadModel>();
        model->setVideoName("name " + code);
        model->setVideocode(code);
        model->setVideoUrl(url);
        model->setStartTime(startTime);
        return model;
    }
    // Runs the main queue until the condition holds, within a bound of real time.
    bool waitUntil(const std::function<bool()>& condition) {
        // The limit is 20 seconds of real time, while each pass moves the virtual clock by 0.01 s;
        // a virtual second takes about 100 passes. A condition that already holds returns without
        // running anything.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            clock->advance(0.01);
        }
        return true;
    }
    // An empty status or code matches any report. The code is compared with both keys, because
    // status reports carry "videoID" and finishes "videocode".
    std::size_t count(const std::string& name, const std::string& status = {}, const std::string& code = {}) const {
        std::size_t n = 0;
        for (const Posted& p : posted)
            if (p.name == name && (status.empty() || p.info["status"].stringValue() == status) &&
                (code.empty() || p.info["videoID"].stringValue() == code || p.info["videocode"].stringValue() == code))
                ++n;
        return n;
    }

    // Optional, so that SetUp and TearDown decide when it exists rather than the fixture's
    // construction.
    std::optional<VirtualClock> clock;
    TemporaryFolder folder{"velora-download"};
    std::shared_ptr<FixedNetworkStatusSource> network;
    std::unique_ptr<velora::service::WebService> service;
    std::mutex logMutex;
    std::vector<std::string> serviceLog;
    std::vector<NSNotificationCenter::ObserverToken> tokens;
    std::vector<Posted> posted;
};

}  // namespace downloadtest
