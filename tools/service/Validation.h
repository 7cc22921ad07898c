// Checks of the texts the actions receive.
#pragma once

#include "tools/service/Form.h"
#include "tools/service/Reply.h"

#include <optional>
#include <string>
#include <string_view>

namespace velora::service
{

// The client's own rules for an account: a mainland mobile number or an
// e-mail address, by the same patterns. Texts over 100 bytes are refused.
bool isMobileNumber(std::string_view text);
bool isEmailAddress(std::string_view text);
bool isAccountName(std::string_view text);

// 6 to 64 characters: the client asks for at least 6.
bool isAcceptablePassword(std::string_view text);

// A text of 1 to maxCharacters characters (after the client's own trimming,
// none here).
bool isShortText(std::string_view text, std::size_t maxCharacters);

// "page": a decimal number from 1; absent means 1. The refusal otherwise.
struct PageRequest
{
    int page = 1;
    std::optional<Json> refusal;
};
PageRequest pageOf(const Form& form);

// The refusal for a missing or empty required parameter, or nothing.
std::optional<Json> requireFields(const Form& form, std::initializer_list<const char*> names);

} // namespace velora::service
