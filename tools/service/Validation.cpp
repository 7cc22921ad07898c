/*
 * Checks request texts and turns bad ones into refusals. The account checks match by hand, byte by
 * byte, while the password and short-text checks count characters and so expect valid UTF-8.
 * pageOf and requireFields read a Form and hand back a ready error reply, which the action returns
 * as it is. Nothing here keeps state.
 */
#include "tools/service/Validation.h"

#include "tools/service/Utf8.h"

#include <algorithm>
#include <charconv>

namespace velora::service
{

namespace
{

constexpr std::size_t kLongestAccount = 100;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The eleven digits after the optional prefix: 13x, 14[57], 15x but 4,
// 17x but 4, 18x, then eight more.
bool isMobileBody(std::string_view d)
{
    // The size is tested first, so the reads of d[0] to d[2] below stay within the text.
    if (d.size() != 11 || !std::all_of(d.begin(), d.end(), isDigit) || d[0] != '1')
        return false;
    const char second = d[1], third = d[2];
    switch (second)
    {
    case '3':
    case '8':
        return true;
    case '4':
        return third == '5' || third == '7';
    case '5':
    case '7':
        return third != '4';
    default:
        return false;
    }
}

} // namespace

// The same texts as the client's patterns, matched by hand:
// "^(0|86|17951)?(13[0-9]|15[012356789]|17[012356789]|18[0-9]|14[57])[0-9]{8}$".
bool isMobileNumber(std::string_view text)
{
    if (text.size() > kLongestAccount)
        return false;
    // The body is always eleven digits, so only lengths of 11, 12, 13 and 16 can pass, and at most
    // one prefix fits a given text.
    for (const std::string_view prefix : {"", "0", "86", "17951"})
    {
        if (text.substr(0, prefix.size()) == prefix && isMobileBody(text.substr(prefix.size())))
            return true;
    }
    return false;
}

// "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4}" over the whole text.
bool isEmailAddress(std::string_view text)
{
    if (text.size() > kLongestAccount)
        return false;
    // This is the first '@'; a second one lands in the domain, whose characters do not include it.
    const std::size_t at = text.find('@');
    if (at == 0 || at == std::string_view::npos)
        return false;
    const std::string_view local = text.substr(0, at);
    const std::string_view domain = text.substr(at + 1);
    const auto localChar = [](char c)
    { return isLetter(c) || isDigit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-'; };
    const auto domainChar = [](char c) { return isLetter(c) || isDigit(c) || c == '.' || c == '-'; };
    if (!std::all_of(local.begin(), local.end(), localChar))
        return false;
    if (!std::all_of(domain.begin(), domain.end(), domainChar))
        return false;
    // The ending letters cannot hold a dot: they follow the last one.
    const std::size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view ending = domain.substr(dot + 1);
    return ending.size() >= 2 && ending.size() <= 4 && std::all_of(ending.begin(), ending.end(), isLetter);
}

bool isAccountName(std::string_view text)
{
    return isMobileNumber(text) || isEmailAddress(text);
}

bool isAcceptablePassword(std::string_view text)
{
    // Characters, not bytes: six Chinese characters pass although they take 18 bytes.
    const std::size_t n = characterCount(text);
    return n >= 6 && n <= 64;
}

bool isShortText(std::string_view text, std::size_t maxCharacters)
{
    const std::size_t n = characterCount(text);
    return n >= 1 && n <= maxCharacters;
}

PageRequest pageOf(const Form& form)
{
    PageRequest result;
    const std::string* text = form.find("page");
    if (!text)
        return result;
    int page = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), page);
    // The whole text must be the number: "2x" stops early, "0" is below 1, and a number too large
    // for int sets ec.
    if (text->empty() || ec != std::errc() || end != text->data() + text->size() || page < 1)
    {
        result.refusal = errorReply(kCodeBadParameter, "参数错误：page");
    }
    // The page is stored even beside a refusal and may then be 0, so callers must test refusal
    // before they use it.
    result.page = page;
    return result;
}

std::optional<Json> requireFields(const Form& form, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        // An absent field and an empty one get the same answer, and the first failing name in the
        // list is the one reported.
        if (form.value(name).empty())
            return errorReply(kCodeBadParameter, std::string("缺少参数：") + name);
    }
    return std::nullopt;
}

} // namespace velora::service
