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

namespace velora::service
{

// What an action request carried: its form-encoded body, or the parts of
// its multipart body. The service reads the body itself, so that a form is
// bounded by the service's payload limit rather than its HTTP library's
// smaller one for form-encoded bodies.
struct ActionBody
{
    std::string text;
    httplib::MultipartFormDataMap parts;
};

struct ActionEndpoint
{
    const Fixtures& fixtures;
    StateStore& state;
    FaultControl& faults;
    std::string root;
    std::string appId;
    std::string signKey;
    std::function<void(std::string_view)> log;

    void handle(const httplib::Request& request, const ActionBody& body, httplib::Response& response);
    // The convention's error for a body over the payload limit.
    void refuseTooLarge(const httplib::Request& request, httplib::Response& response);

private:
    struct Answer
    {
        Json reply;
        int status = 200;
        const char* contentType = "application/json; charset=utf-8";
    };
    Answer answer(const std::string& handler, const std::string& name, const httplib::Request& request,
                  const ActionBody& body);
    void write(const httplib::Request& request, const Answer& answer, httplib::Response& response);
    std::optional<Account> userOf(const Form& form);
};

} // namespace velora::service
