#include "tools/service/ActionEndpoint.h"

#include "tools/service/RequestCheck.h"
#include "tools/service/Utf8.h"

namespace velora::service
{

namespace
{

bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The form of the request: form-encoded, or multipart for the photo upload
// (its plain parts are fields, its file parts files). The refusal, if any.
std::optional<Json> readForm(const httplib::Request& request, const ActionBody& body, Form& form,
                             std::map<std::string, UploadedFile>& files)
{
    const std::string type = request.get_header_value("Content-Type");
    if (startsWith(type, "application/x-www-form-urlencoded"))
    {
        std::string error;
        auto parsed = parseUrlEncodedForm(body.text, error);
        if (!parsed)
            return errorReply(kCodeBadParameter, error);
        form = std::move(*parsed);
        return std::nullopt;
    }
    if (request.is_multipart_form_data())
    {
        for (const auto& [name, part] : body.parts)
        {
            if (!part.filename.empty())
            {
                files.emplace(name, UploadedFile{part.filename, part.content_type, part.content});
            }
            else if (!isValidUtf8(name) || !isValidUtf8(part.content) || !form.add(name, part.content))
            {
                return errorReply(kCodeBadParameter, "表单编码错误");
            }
        }
        return std::nullopt;
    }
    return errorReply(kCodeBadParameter, "请求格式错误");
}

} // namespace

std::optional<Account> ActionEndpoint::userOf(const Form& form)
{
    const std::string* account = form.find("useraccounts");
    const std::string* token = form.find("usersign");
    if (!account || !token || account->empty() || token->empty())
        return std::nullopt;
    return state.accountForSession(*account, tokenDigest(*token));
}

ActionEndpoint::Answer ActionEndpoint::answer(const std::string& handler, const std::string& name,
                                              const httplib::Request& request, const ActionBody& body)
{
    Answer a;
    const Action* action = findAction(handler, name);
    if (!action)
    {
        a.reply = errorReply(kCodeNotFound, "接口不存在");
        return a;
    }

    const std::optional<Fault> fault = faults.faultFor(handler, name);
    if (fault && fault->kind == FaultKind::Status500)
    {
        a.status = 500;
        a.reply = errorReply(kCodeServerError, "服务器错误");
        return a;
    }
    if (fault && fault->kind == FaultKind::WrongCode)
    {
        a.reply = errorReply(fault->code, fault->message);
        return a;
    }
    if (fault && fault->kind == FaultKind::Delay)
        faults.wait(fault->delayMs);

    Form form;
    std::map<std::string, UploadedFile> files;
    if (auto refusal = readForm(request, body, form, files))
    {
        a.reply = *refusal;
        return a;
    }
    if (auto refusal = checkCommonFields(form, appId, signKey))
    {
        a.reply = *refusal;
        return a;
    }

    // Actions that take "useraccounts" as typed (sign-in, codes) see no user.
    const std::optional<Account> user = action->user == UserNeed::None ? std::nullopt : userOf(form);
    if (action->user == UserNeed::Required && !user)
    {
        a.reply = errorReply(kCodeNotSignedIn, form.has("usersign") ? "登录已过期，请重新登录" : "请先登录");
        return a;
    }
    ServiceContext ctx{fixtures, state, root};
    a.reply = action->run(ctx, ActionRequest{form, files, user});

    if (fault && fault->kind == FaultKind::NoCode)
        a.reply.erase("code");
    if (fault && fault->kind == FaultKind::Reshape)
        a.reply[fault->key] = fault->value;
    if (fault && fault->kind == FaultKind::Html)
        a.contentType = "text/html; charset=utf-8";
    return a;
}

void ActionEndpoint::handle(const httplib::Request& request, const ActionBody& body, httplib::Response& response)
{
    const std::string handler = request.matches[1];
    const std::string name = request.matches[2];
    Answer a;
    try
    {
        a = answer(handler, name, request, body);
    }
    catch (const std::exception& e)
    {
        // The reason stays in the service's log; the client gets the convention.
        if (log)
            log(std::string("error in ") + handler + "/" + name + ": " + e.what());
        a = Answer{};
        a.reply = errorReply(kCodeServerError, "服务器内部错误");
    }
    write(request, a, response);
}

void ActionEndpoint::refuseTooLarge(const httplib::Request& request, httplib::Response& response)
{
    Answer a; // HTTP 200: refusals are told by "code", as every other one
    a.reply = errorReply(kCodeTooLarge, "请求内容过长");
    write(request, a, response);
}

void ActionEndpoint::write(const httplib::Request& request, const Answer& a, httplib::Response& response)
{
    response.status = a.status;
    response.set_content(replyText(a.reply), a.contentType);
    if (log)
    {
        const auto code = a.reply.find("code");
        log("POST " + request.path + " -> " + std::to_string(a.status) + " code " +
            (code != a.reply.end() ? code->dump() : std::string("none")));
    }
}

} // namespace velora::service
