#include "Runtime/Core/Text/StringSplitJoin.h"

#include <cstring>

EngineString ConcatCStrings(const char* a, const char* b)
{
    const size_t lengthA = strlen(a);
    const size_t lengthB = strlen(b);
    EngineString result;
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

EngineString ConcatString(const EngineString& text, const char* tail)
{
    const size_t tailLength = strlen(tail);
    EngineString result;
    result.reserve(text.size() + tailLength);
    result.append(text.view());
    result.append(tail, tailLength);
    return result;
}

TempString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b)
{
    const bool both = !a.empty() && !b.empty();
    TempString result;
    result.reserve(a.size() + (both ? separator.size() : 0) + b.size());
    result.append(a);
    if (both)
        result.append(separator);
    result.append(b);
    return result;
}

EngineString Trim(std::string_view text, std::string_view set)
{
    const size_t first = text.find_first_not_of(set);
    if (first == std::string_view::npos)
        return EngineString();
    const size_t last = text.find_last_not_of(set);
    return EngineString(text.substr(first, last - first + 1));
}

std::vector<EngineString> SplitString(const char* characters, size_t length, char separator)
{
    std::vector<EngineString> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || characters[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(characters + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

void SplitStringLimited(std::string_view text, char separator, std::vector<EngineString>& out, int maximum)
{
    if (maximum == 1)
    {
        if (!text.empty())
            out.emplace_back(text);
        return;
    }
    int allowed = maximum;
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t found = text.find(separator, start);
        const size_t end = found == std::string_view::npos ? text.size() : found;
        if (end > start)
        {
            out.emplace_back(text.substr(start, end - start));
            if (maximum > 0 && --allowed == 1)
            {
                if (found != std::string_view::npos && found + 1 < text.size())
                    out.emplace_back(text.substr(found + 1));
                return;
            }
        }
        if (found == std::string_view::npos)
            return;
        start = found + 1;
    }
}
