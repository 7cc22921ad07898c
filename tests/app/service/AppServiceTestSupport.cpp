#include "tests/app/service/AppServiceTestSupport.h"

#include "app/service/MRUserInfoManager.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "platform/foundation/URLEncoding.h"
#include "platform/net/HTTPClient.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/service/ControlClient.h"
#include "platform/uikit/UIWindow.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <stdlib.h>

TemporarySandbox::TemporarySandbox() {
    Sandbox::setRootPath(folder_.path() + "/sandbox");
    NSUserDefaults::resetStandardUserDefaults();
    AppSettings::shared().reload();
}

TemporarySandbox::~TemporarySandbox() {
    NSUserDefaults::resetStandardUserDefaults();
    Sandbox::setRootPath("");
    AppSettings::shared().reload();
}

namespace {

// Each test's debug log, written out only when the test fails: the client
// logs every form and reply, and a whole program's worth would bury the
// failure in a report that keeps only the start and the end of the output.
class HeldLog : public ::testing::EmptyTestEventListener {
public:
    static HeldLog& shared() {
        static HeldLog* log = [] {
            auto* made = new HeldLog;  // the listener list owns it
            ::testing::UnitTest::GetInstance()->listeners().Append(made);
            return made;
        }();
        return *log;
    }
    void hold() {
        setDebugLogSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }

private:
    void OnTestStart(const ::testing::TestInfo&) override {
        clear();
        hold();
    }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        setDebugLogSink(nullptr);
        std::lock_guard lock(mutex_);
        if (test.result()->Failed()) {
            std::fprintf(stderr, "The debug log of %s.%s:\n", test.test_suite_name(), test.name());
            for (const auto& line : lines_) std::fprintf(stderr, "%s\n", line.c_str());
        }
        lines_.clear();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Installed before the first test runs.
const bool kLogHeld = (HeldLog::shared(), true);

}  // namespace

void resetSession() {
    const auto user = MRUserInfo::sharedMRUserInfo();
    // Straight to the fields: the setters would store or announce the session.
    *user = MRUserInfo();
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value) {
    variable_.emplace(name, value);
    AppSettings::shared().reload();
}

ScopedEnvironment::~ScopedEnvironment() {
    variable_.reset();
    AppSettings::shared().reload();
}

// Capture server

namespace {

std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string pair = body.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        auto name = URLEncoding::percentDecode(pair.substr(0, equals));
        auto value = URLEncoding::percentDecode(equals == std::string::npos ? "" : pair.substr(equals + 1));
        fields.emplace_back(name.value_or("<bad>"), value.value_or("<bad>"));
        start = end + 1;
    }
    return fields;
}

}  // namespace

CaptureServer::CaptureServer() {
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        CapturedRequest captured;
        captured.method = request.method;
        captured.path = request.path;
        captured.contentType = request.get_header_value("Content-Type");
        captured.body = request.body;
        for (const auto& [key, value] : request.params) captured.query[key] = value;
        if (request.is_multipart_form_data()) {
            for (const auto& [name, part] : request.files) {
                if (part.filename.empty()) captured.fields.emplace_back(name, part.content);
                else captured.files.push_back({name, part.filename, part.content_type, part.content});
            }
        } else if (captured.contentType.rfind("application/x-www-form-urlencoded", 0) == 0) {
            captured.form = decodeForm(request.body);
        }
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(captured));
        response.set_content(body_, contentType_.c_str());
    };
    // One request per connection: the client's kept connections would hold
    // the server's stop for seconds.
    server_.set_keep_alive_max_count(1);
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound and listening already: connections wait in the backlog until
    // the loop accepts them.
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        listened_.set_value();
    });
}

// A stop() that comes before the thread has begun to listen is lost (on a
// busy machine the thread may not have run yet): stop again until the
// listening loop has ended.
CaptureServer::~CaptureServer() {
    const auto ended = listened_.get_future();
    do server_.stop();
    while (ended.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready);
    thread_.join();
}

void CaptureServer::reply(std::string body, std::string contentType) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    contentType_ = std::move(contentType);
}

std::string CaptureServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<CapturedRequest> CaptureServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Client fixture

namespace {

class TestAppDelegate : public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return window_; }
    bool applicationDidFinishLaunchingWithOptions(UIApplication&, const Value&) override {
        window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
        window_->setRootViewController(std::make_shared<UIViewController>());
        window_->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<UIWindow> window_;
};

}  // namespace

void bootTestApplication() {
    UIApplicationBoot([] { return std::make_shared<TestAppDelegate>(); });
}

void ClientTest::SetUp() {
    clock_.emplace();
    sandbox_.emplace();
    resetSession();
    ProgressHUD::resetRecords();
    velora::service::ServiceOptions options;
    options.port = 0;
    service_ = std::make_unique<velora::service::WebService>(options);
    std::string error;
    ASSERT_TRUE(service_->start(error)) << error;
    root_.emplace("VELORA_SERVICE_ROOT", service_->root());
    bootTestApplication();
    clock_->settle();
}

void ClientTest::TearDown() {
    waitForReplies();
    // A cancelled request is no longer under way, but its transfer may
    // still run: it ends here, not in the next test.
    clock_->settle();
    clock_->advance(5);  // the toasts fade and go
    UIApplication::resetSharedApplication();
    resetSession();
    root_.reset();
    closeKeptConnections();
    if (service_) service_->stop();
    service_.reset();
    sandbox_.reset();
    clock_.reset();
}

// The service's stop waits for every connection the client keeps alive
// (several seconds each); asking to close them over the same connections
// ends them at once.
void ClientTest::closeKeptConnections() {
    if (!service_ || service_->port() <= 0) return;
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

void ClientTest::waitForReplies() {
    // Each settle waits for the transport's work (bounded by the virtual
    // clock's own limit) and runs what came back.
    for (int i = 0; i < 100 && NetWorkUtil::requestsUnderWay() > 0; ++i) clock_->settle();
    ASSERT_EQ(NetWorkUtil::requestsUnderWay(), 0u) << "requests still under way";
}

void ClientTest::setFault(const std::vector<std::pair<std::string, std::string>>& form) {
    httplib::Client http = ControlClient(service_->port());
    httplib::Params params(form.begin(), form.end());
    const auto result = http.Post("/_control/fault", params);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
}

std::string ClientTest::outboxCode(const std::string& account) {
    httplib::Client http = ControlClient(service_->port());
    const auto result = http.Get(("/_control/outbox?useraccounts=" + URLEncoding::percentEncode(account)).c_str());
    if (!result || result->status != 200) return "";
    return nlohmann::json::parse(result->body, nullptr, false).value("messagecode", "");
}

std::string ClientTest::actionUrl(const std::string& handler, const std::string& action) const {
    return service_->root() + "services/_Interface/" + handler + "/" + action;
}

Value ClientTest::registerAndSignIn(const std::string& account, const std::string& password) {
    Value sent = Value::dict({{"useraccounts", account}});
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(serviceActionAddress(ServiceActions::SendMsg), sent,
                                                             nullptr, nullptr, false);
    waitForReplies();
    Value form = Value::dict({{"useraccounts", account},
                              {"password", password},
                              {"mobiletype", kServiceMobileType},
                              {"messagecode", outboxCode(account)},
                              {"regip", "192.168.1.20"}});
    Value reply;
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::reg), form, [&](const Value& r) { reply = r; }, nullptr, true);
    waitForReplies();
    EXPECT_TRUE(reply.containsKey("useraccounts")) << reply.description();
    MRUserInfoManager::sharedMRUserInfoManager()->setupDefaultUser(reply);
    clock_->advance(2);
    ProgressHUD::resetRecords();
    return reply;
}

std::shared_ptr<UIView> ClientTest::rootView() const {
    const auto window = UIApplication::sharedApplication()->keyWindow();
    return window && window->rootViewController() ? window->rootViewController()->view() : nullptr;
}
