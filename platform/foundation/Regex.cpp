// Regular expressions over ICU: both texts go to UTF-16 for the matcher,
// and every ICU error becomes "no match" rather than an exception or abort.
#include "platform/foundation/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

icu::UnicodeString toICU(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::unique_ptr<icu::RegexPattern> compile(std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(toICU(pattern), 0, where, status));
    if (U_FAILURE(status)) return nullptr;
    return compiled;
}

}  // namespace

namespace Regex {

bool matches(std::string_view text, std::string_view pattern) {
    const auto compiled = compile(pattern);
    if (!compiled) return false;
    // The matcher keeps a reference to its input: the text must outlive it.
    const icu::UnicodeString input = toICU(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return false;
    const bool whole = matcher->matches(status);
    return U_SUCCESS(status) && whole;
}

}  // namespace Regex
