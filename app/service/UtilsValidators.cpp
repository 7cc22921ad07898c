// The validators of the account forms: whole-text regular-expression
// matches with the patterns exactly as the forms have always used them.

#include "app/service/Utils.h"
#include "platform/foundation/Regex.h"

namespace {

bool matchesNonEmpty(std::string_view text, std::string_view pattern) {
    return !text.empty() && Regex::matches(text, pattern);
}

}  // namespace

bool Utils::isMobileNumber(std::string_view text) {
    return matchesNonEmpty(text, R"(^(0|86|17951)?(13[0-9]|15[012356789]|17[012356789]|18[0-9]|14[57])[0-9]{8}$)");
}

bool Utils::validateEmail(std::string_view text) {
    return matchesNonEmpty(text, R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})");
}

bool Utils::validateIdentityCard(std::string_view text) {
    return matchesNonEmpty(text, R"(^(\d{14}|\d{17})(\d|[xX])$)");
}

bool Utils::validatePassport(std::string_view text) { return matchesNonEmpty(text, R"(^(P\d{7})|(G\d{8})$)"); }

bool Utils::validatePass(std::string_view text) { return matchesNonEmpty(text, R"(^[a-zA-Z0-9]{5,21}$)"); }

bool Utils::validateUrl(std::string_view text) { return matchesNonEmpty(text, R"(http+:[^\s]*)"); }
