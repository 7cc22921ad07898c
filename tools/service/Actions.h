// The actions of the web service and what they run with.
//
// Each handler file lists its actions; the service finds an action by
// handler and name, checks the request, resolves the user and runs it.
#pragma once

#include "tools/service/Fixtures.h"
#include "tools/service/Form.h"
#include "tools/service/Reply.h"
#include "tools/service/StateStore.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velora::service
{

struct ServiceContext
{
    const Fixtures& fixtures;
    StateStore& state;
    std::string root; // "http://127.0.0.1:<port>/"
};

struct UploadedFile
{
    std::string fileName;
    std::string contentType;
    std::string content;
};

struct ActionRequest
{
    const Form& form;
    const std::map<std::string, UploadedFile>& files; // multipart parts that carry a file
    // The signed-in user: "useraccounts" and "usersign" naming a session.
    const std::optional<Account>& user;
};

enum class UserNeed
{
    None,     // the action ignores the user fields
    Optional, // a valid session changes the answer (favourite and like marks)
    Required, // refused without a valid session
};

using ActionRun = Json (*)(ServiceContext&, const ActionRequest&);

struct Action
{
    const char* handler;
    const char* name;
    UserNeed user;
    ActionRun run;
};

std::vector<Action> membersAccountActions();
std::vector<Action> membersListActions();
std::vector<Action> videoActions();
std::vector<Action> appActions();

const Action* findAction(std::string_view handler, std::string_view name);

} // namespace velora::service
