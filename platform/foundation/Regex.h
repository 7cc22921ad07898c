// Whole-text regular-expression matches, as the MATCHES operator of a
// predicate answers them: the pattern (ICU syntax) must match the entire
// text, not a part of it. Used by the account forms' validators.
#pragma once

#include <string_view>

namespace Regex {

// True when the pattern matches the whole text. A pattern that does not
// compile, or a match that runs out of the matcher's limits, answers false.
bool matches(std::string_view text, std::string_view pattern);

}  // namespace Regex
