// The little UTF-8 the service needs: request texts must be valid UTF-8,
// keys are ordered by UTF-16 code unit as the client orders them, and
// lengths of user texts are counted in characters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velora::service
{

// Nothing when the bytes are not valid UTF-8 (overlong forms, surrogates and
// values above U+10FFFF included).
std::optional<std::u16string> utf8ToUtf16(std::string_view text);

bool isValidUtf8(std::string_view text);

// Code points of a valid UTF-8 text.
std::size_t characterCount(std::string_view text);

} // namespace velora::service
