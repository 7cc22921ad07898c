// The application booted headless on the virtual clock against the
// in-process stand-in service, in a fresh sandbox; the service can be told
// to fail an action or be restarted with other adverts.
#pragma once

#include "Classes/KovexAppController.h"
#include "app/account/AccountInstall.h"
#include "app/download/screens/DownloadListScreens.h"
#include "app/frame/AppDelegate.h"
#include "app/download/DownloadManager.h"
#include "app/download/DownloadIndicatorView.h"
#include "app/frame/XYSpriteView.h"
#include "app/service/AppSettings.h"
#include "app/service/MRUserInfoManager.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPReplyHold.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/service/ControlClient.h"
#include "tests/support/frame/TestTabRoots.h"
#include "tests/support/sandbox/TemporarySandbox.h"
#include "tools/service/WebService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frametest {

class FrameBootTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.emplace();
        installAccountScreens();
        installTestTabRoots();
        installDownloadScreens();
        Sandbox::setRootPath(folder_ / "sandbox");
        NSUserDefaults::resetStandardUserDefaults();
        UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
        DownloadManager::resetShared();
        DownloadIndicatorView::resetShared();
        NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(NetworkStatus::wiFi()));
        AVCaptureDevice::resetAuthorization();
        startService({});
    }
    void TearDown() override {
        stopEngine();
        HTTPReplyHold::clear();
        DownloadManager::resetShared();
        waitForReplies();
        clock_->advance(5);
        UIApplication::resetSharedApplication();
        XYSpriteManager::sharedInstance()->clearAllSprites();
        XYSpriteManager::sharedInstance()->stopTimer();
        stopService();
        // The image cache writes on a queue of its own; what it still holds
        // for this test's sandbox is written before the sandbox goes.
        ImageCache::sharedImageCache()->getDiskCount();
        ::unsetenv("VELORA_SERVICE_ROOT");
        AppSettings::shared().reload();
        NSUserDefaults::resetStandardUserDefaults();
        UIAlertView::resetAlertRecords();
        ProgressHUD::resetRecords();
        Sandbox::setRootPath("");
        NetworkReachability::setStatusSource(nullptr);
        clock_.reset();
    }

    // Starts the service on a free port, from dataDir's fixtures when one
    // is given, and points the settings at it.
    void startService(const std::filesystem::path& dataDir) {
        velora::service::ServiceOptions options;
        options.port = 0;
        options.dataDir = dataDir;
        options.mediaDir = mediaDir_;
        options.log = [this](std::string_view line) {
            std::lock_guard lock(serviceLogMutex_);
            serviceLog_.emplace_back(line);
        };
        service_ = std::make_unique<velora::service::WebService>(options);
        std::string error;
        ASSERT_TRUE(service_->start(error)) << error;
        ::setenv("VELORA_SERVICE_ROOT", service_->root().c_str(), 1);
        AppSettings::shared().reload();
    }
    void stopService() {
        if (!service_) return;
        closeKeptConnections();
        service_->stop();
        service_.reset();
    }
    // The service's stop waits for every connection the client keeps
    // alive; asking to close them over those connections ends them at once.
    void closeKeptConnections() {
        for (int i = 0; i < 4; ++i) {
            bool done = false;
            auto client = HTTPClient::client();
            client->setResponseKind(HTTPResponseKind::data);
            client->setValueForHTTPHeaderField("close", "Connection");
            client->GET(
                service_->root() + "_control/outbox", Value(), [&](const HTTPResponse&, const Value&) { done = true; },
                [&](const HTTPError&) { done = true; });
            for (int step = 0; step < 100 && !done; ++step) clock_->settle();
        }
    }
    // The service again, with adverts.json replaced ("{root}" in it stands
    // for the service's root, as in the fixtures).
    void restartServiceWithAdverts(const std::string& advertsJson) {
        stopService();
        const std::filesystem::path data = std::filesystem::path(folder_.path()) / "data";
        std::filesystem::remove_all(data);
        std::filesystem::copy(velora::service::defaultDataDir(), data, std::filesystem::copy_options::recursive);
        writeFile((data / "adverts.json").string(), advertsJson);
        startService(data);
    }

    // Where the service finds the videos it serves (none when empty).
    std::filesystem::path mediaDir_;

    // The engine's runtime comes up as the process entry brings it up; the
    // controller starts the engine from the bundle's data folder at launch.
    std::shared_ptr<AppDelegate> boot() {
        stopEngine();
        KovexInitRuntime(0, nullptr);
        engineStarted_ = true;
        UIApplicationBoot([] { return std::make_shared<AppDelegate>(); });
        clock_->settle();
        return std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    }
    // Runs the main queue until the requests and image downloads under way
    // have answered, within a bound.
    void waitForReplies() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (
            (NetWorkUtil::requestsUnderWay() > 0 || ImageDownloader::sharedDownloader()->currentDownloadCount() > 0) &&
            std::chrono::steady_clock::now() < deadline)
            clock_->settle();
        clock_->settle();
        ASSERT_EQ(NetWorkUtil::requestsUnderWay(), 0u) << "requests still under way";
        ASSERT_EQ(ImageDownloader::sharedDownloader()->currentDownloadCount(), 0u) << "downloads still under way";
    }
    // POST /_control/fault: the action fails the given way until reset.
    void setFault(const std::string& action, const std::string& kind) {
        httplib::Client http = ControlClient(service_->port());
        const auto result = http.Post("/_control/fault", httplib::Params{{"action", action}, {"kind", kind}});
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }
    // The action answers code 200 with the reply key's value replaced by
    // the JSON value, until reset.
    void reshapeReply(const std::string& action, const std::string& key, const std::string& json) {
        httplib::Client http = ControlClient(service_->port());
        const auto result = http.Post(
            "/_control/fault", httplib::Params{{"action", action}, {"kind", "reshape"}, {"key", key}, {"json", json}});
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }
    void resetFaults() {
        httplib::Client http = ControlClient(service_->port());
        ASSERT_TRUE(http.Post("/_control/reset", "", "application/x-www-form-urlencoded"));
    }
    // The engine's clean-up, as termination runs it.
    void stopEngine() {
        if (!engineStarted_) return;
        engineStarted_ = false;
        KovexCleanupPlayer();
    }
    std::string documents() const { return Sandbox::documentsPath(); }
    void tap(const std::shared_ptr<UIView>& view) {
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->window()) << "not on screen";
        const CGRect b = view->bounds();
        view->window()->tap(view->convertPointToView(CGPointMake(b.size.width / 2, b.size.height / 2), nullptr));
        clock_->settle();
    }
    // Types as the keyboard does: into the focused field, key by key.
    void type(const std::shared_ptr<UITextField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        if (!field->isEditing()) {
            ASSERT_TRUE(field->becomeFirstResponder());
        }
        field->insertText(text);
        clock_->settle();
    }
    // A swipe on the row, then a tap on the delete button it shows.
    void swipeDelete(const std::shared_ptr<UITableView>& table, const NSIndexPath& path) {
        ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath(path));
        clock_->settle();
        auto cell = table->cellForRowAtIndexPath(path);
        ASSERT_TRUE(cell);
        std::shared_ptr<UIButton> button;
        for (const auto& subview : cell->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(subview)) button = b;
        ASSERT_TRUE(button);
        EXPECT_EQ(button->currentTitle(), "删除");
        tap(button);
    }
    // The code the service sent to the account.
    std::string outboxCode(const std::string& account) {
        httplib::Client http = ControlClient(service_->port());
        const auto reply = http.Get(("/_control/outbox?useraccounts=" + account).c_str());
        if (!reply || reply->status != 200) return "";
        return nlohmann::json::parse(reply->body).value("messagecode", "");
    }
    // Posts an action through the client and waits for its answer.
    Value post(const ServiceAction& action, Value parameters, bool* succeeded = nullptr) {
        Value answer;
        bool ok = false;
        NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
            serviceActionAddress(action), parameters,
            [&](const Value& reply) {
                answer = reply;
                ok = true;
            },
            [] {}, false);
        waitForReplies();
        if (succeeded) *succeeded = ok;
        return answer;
    }
    // A new account, signed in as the registration form would leave it.
    void signUp(const std::string& account, const std::string& password) {
        post(ServiceActions::SendMsg, Value::dict({{"useraccounts", account}}));
        const Value reply = post(ServiceActions::reg, Value::dict({{"useraccounts", account},
                                                                   {"password", password},
                                                                   {"mobiletype", "ios"},
                                                                   {"regip", "127.0.0.1"},
                                                                   {"messagecode", outboxCode(account)}}));
        ASSERT_TRUE(reply.containsKey("useraccounts"));
        MRUserInfoManager::sharedMRUserInfoManager()->setupDefaultUser(reply);
    }
    // How many requests the service answered for the action ("Channel").
    long requestsFor(const std::string& action) {
        std::lock_guard lock(serviceLogMutex_);
        long count = 0;
        for (const auto& line : serviceLog_)
            if (line.find("/" + action + " -> ") != std::string::npos) ++count;
        return count;
    }

    std::optional<VirtualClock> clock_;
    bool engineStarted_ = false;
    TemporaryFolder folder_{"velora-frame"};
    std::unique_ptr<velora::service::WebService> service_;
    std::mutex serviceLogMutex_;
    std::vector<std::string> serviceLog_;
};

}  // namespace frametest
