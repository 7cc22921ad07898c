#include "tools/service/RequestCheck.h"

#include "tools/service/Signing.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace velora::service
{

namespace
{

bool isWholeSeconds(const std::string& text)
{
    // "%lld" of a time after 1970: digits only, and within 64 bits.
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool sameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

std::optional<Json> checkCommonFields(const Form& form, std::string_view appId, std::string_view signKey)
{
    // "mac" may be empty: a device missing from the client's model table
    // has no name to send, and its requests must still be served.
    for (const char* name : {"appid", "timestamp", "v", "mac", "sign"})
    {
        if (!form.has(name))
            return errorReply(kCodeBadParameter, std::string("缺少参数：") + name);
    }
    if (!sameText(form.value("appid"), std::string(appId)))
        return errorReply(kCodeBadSignature, "appid错误");
    if (!isWholeSeconds(form.value("timestamp")))
        return errorReply(kCodeBadParameter, "参数错误：timestamp");
    if (form.value("v").empty())
        return errorReply(kCodeBadParameter, "参数错误：v");
    if (!sameText(form.value("sign"), signatureOf(form, signKey)))
        return errorReply(kCodeBadSignature, "签名错误");
    return std::nullopt;
}

} // namespace velora::service
