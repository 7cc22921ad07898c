// Starting the stand-in service in-process and talking to it as the
// application's client does, with a signing routine of the tests' own (a
// second, plain reading of the rule), so that a fault in the service's
// signing cannot hide behind the same fault in the test.
#pragma once

#include "tools/service/WebService.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velora::service::testing
{

using Json = nlohmann::json;
using Params = std::vector<std::pair<std::string, std::string>>;

// The rule as the client states it: keys in numeric-search order, D = MD5
// of the key in lowercase hex, MD5 of D + key1 + value1 + ... + D in
// uppercase hex.
std::string clientSign(const Params& signedParams, const std::string& signKey);

// Form-encodes the pairs in the given order.
std::string formBody(const Params& form);

struct UserSession
{
    std::string account;
    std::string usersign;
};

// What the client adds: user fields when signed in (before signing), then
// the five common fields.
Params clientForm(Params params, const UserSession* user, const std::string& appId, const std::string& signKey);

class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // (Re)starts the service with these options (port 0, no log by default).
    void startService(ServiceOptions options);
    ServiceOptions defaultOptions() const;

    // A signed action request; the parsed reply (null when not JSON).
    Json call(const std::string& handler, const std::string& action, Params params = {},
              const UserSession* user = nullptr);
    // A raw form posted to an action.
    httplib::Result postForm(const std::string& handler, const std::string& action, const Params& form);
    httplib::Result get(const std::string& path, const httplib::Headers& headers = {});
    httplib::Result control(const std::string& path, const Params& form = {});

    // Registers through SendMsg, the outbox and "reg".
    UserSession registerUser(const std::string& account, const std::string& password = "secret123");

    std::unique_ptr<WebService> service_;
    std::unique_ptr<httplib::Client> http_;
    ServiceOptions options_;
};

} // namespace velora::service::testing
