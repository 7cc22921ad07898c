// Helpers of the application-service tests: a sandbox in a temporary
// folder, a capture of the debug log, a signed-out session, a booted
// application with a root view for the overlays, the stand-in web service
// on 127.0.0.1 (port 0), and a small capture server for checking exactly
// what the client sends.
#pragma once

#include "app/service/AppSettings.h"
#include "app/service/MRUserInfo.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/DebugLog.h"
#include "tests/support/Log/LogCapture.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Value.h"
#include "tools/service/WebService.h"
#include "tests/support/sandbox/ScopedEnvironmentVariable.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The sandbox (and so Documents, the user defaults and the sandbox
// settings) in a fresh temporary folder, the settings read again.
class TemporarySandbox {
public:
    TemporarySandbox();
    ~TemporarySandbox();
    std::string documents() const { return Sandbox::documentsPath(); }

private:
    TemporaryFolder folder_{"velora-appservice"};
};

// Signed out, every field of the shared session empty.
void resetSession();

// Sets (or, with nothing, clears) an environment variable for the life of
// the object, and has the settings read again.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value);
    ~ScopedEnvironment();

private:
    std::optional<ScopedEnvironmentVariable> variable_;  // put back before the settings are read again
};

// What the capture server received.
struct CapturedRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> form;  // decoded, in order
    std::map<std::string, std::string> query;
    struct File {
        std::string name, fileName, contentType, content;
    };
    std::vector<File> files;
    std::vector<std::pair<std::string, std::string>> fields;  // plain multipart parts
};

// A loopback server that answers every request with one reply and keeps
// what it received.
class CaptureServer {
public:
    CaptureServer();
    ~CaptureServer();
    void reply(std::string body, std::string contentType = "application/json");
    std::string url(const std::string& path) const;
    std::vector<CapturedRequest> requests() const;

private:
    httplib::Server server_;
    std::promise<void> listened_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::string body_ = R"({"code":200})";
    std::string contentType_ = "application/json";
    std::vector<CapturedRequest> requests_;
};

// A fresh application whose delegate's window is the key window, with a
// plain root view controller (the overlays' host).
void bootTestApplication();

// A started application with a key window and a root view controller,
// the virtual clock, the stand-in service as the settings' service root,
// and a signed-out session.
class ClientTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void closeKeptConnections();
    // Runs the main queue until no request is under way (bounded).
    void waitForReplies();
    // POST /_control/fault with the fields; /_control/reset.
    void setFault(const std::vector<std::pair<std::string, std::string>>& form);
    // Registers the account at the service (code, outbox, "reg" through the
    // client) and signs the session in with the reply.
    Value registerAndSignIn(const std::string& account, const std::string& password = "secret123");
    // The last verification code the service sent to the account.
    std::string outboxCode(const std::string& account);
    std::string actionUrl(const std::string& handler, const std::string& action) const;
    std::shared_ptr<class UIView> rootView() const;

    std::optional<VirtualClock> clock_;
    std::optional<TemporarySandbox> sandbox_;
    std::unique_ptr<velora::service::WebService> service_;
    std::optional<ScopedEnvironment> root_;
};
