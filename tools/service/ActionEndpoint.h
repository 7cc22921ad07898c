// POST services/_Interface/<handler>/<action>: reads the form, plays a
// fault when one is set, checks the common fields and the signature,
// resolves the user from "useraccounts" and "usersign", runs the action and
// writes its JSON reply.
#pragma once

#include "tools/service/Actions.h"
#include "tools/service/FaultControl.h"

#include <httplib.h>

#include <functional>
#include <string>
#include <string_view>

namespace velora::service {

struct ActionEndpoint {
    const Fixtures& fixtures;
    StateStore& state;
    FaultControl& faults;
    std::string root;
    std::string appId;
    std::string signKey;
    std::function<void(std::string_view)> log;

    void handle(const httplib::Request& request, httplib::Response& response);

private:
    struct Answer {
        Json reply;
        int status = 200;
        const char* contentType = "application/json; charset=utf-8";
    };
    Answer answer(const std::string& handler, const std::string& name, const httplib::Request& request);
    std::optional<Account> userOf(const Form& form);
};

} // namespace velora::service
