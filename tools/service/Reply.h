// The reply convention of the web service: a JSON object whose "code" is
// 200 on success, with a "message" for the user otherwise. Refusals are
// answered with HTTP 200 too; only the "code" tells them apart.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace velora::service
{

using Json = nlohmann::json;

enum ReplyCode : int
{
    kCodeOk = 200,
    kCodeBadParameter = 400, // a parameter is missing or malformed
    kCodeNotSignedIn = 401,  // the action needs a valid user signature
    kCodeBadSignature = 403, // wrong application id or signature
    kCodeNotFound = 404,     // unknown action, video, star or picture set
    kCodeTooLarge = 413,     // a request body over the service's payload limit
    kCodeServerError = 500,
};

inline Json okReply(const char* message = "成功")
{
    return Json{{"code", kCodeOk}, {"message", message}};
}

inline Json errorReply(int code, std::string message)
{
    return Json{{"code", code}, {"message", std::move(message)}};
}

// The reply's text. Every text reaching a reply is checked UTF-8, but a
// slip must not turn into an exception while answering.
inline std::string replyText(const Json& reply)
{
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace velora::service
