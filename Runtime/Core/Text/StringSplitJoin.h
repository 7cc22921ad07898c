// Assembling and taking apart texts: concatenation, joining with a separator,
// trimming and splitting.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "Runtime/Core/Strings/EngineString.h"

EngineString ConcatCStrings(const char* a, const char* b);
EngineString ConcatString(const EngineString& text, const char* tail);

// a, then the separator only when both a and b are non-empty, then b.
TempString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b);

// The text without the leading and trailing characters that are in the set.
EngineString Trim(std::string_view text, std::string_view set);

// The non-empty pieces between separators, in order.
std::vector<EngineString> SplitString(const char* characters, size_t length, char separator);
inline std::vector<EngineString> SplitString(std::string_view text, char separator)
{
    return SplitString(text.data(), text.size(), separator);
}

// Appends at most maximum pieces to out: after maximum - 1 non-empty pieces the
// rest of the text behind the next separator (if any) is the last piece, as
// it stands. maximum 1 gives the whole text; 0 or less means no limit.
void SplitStringLimited(std::string_view text, char separator, std::vector<EngineString>& out, int maximum);
