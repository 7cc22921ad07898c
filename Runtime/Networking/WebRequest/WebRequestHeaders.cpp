/*
 * Turns raw response-header text into a name-to-value map and writes such a map back as text. The
 * map's ordering decides which names count as the same header, so parsing and lookup both rest on
 * the comparison here.
 */
#include "Runtime/Networking/WebRequest/WebRequestHeaders.h"

namespace
{
unsigned char FoldASCII(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool IsHeaderWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

bool CaseInsensitiveNameLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i)
    {
        // Bytes compare as unsigned, so those above 127 sort after ASCII whether or not plain char
        // is signed.
        const unsigned char x = FoldASCII(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldASCII(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void ParseResponseHeaders(ResponseHeaderMap& headers, std::string_view text)
{
    size_t position = 0;
    while (position < text.size())
    {
        while (position < text.size() && (text[position] == '\r' || text[position] == '\n'))
            ++position;
        // Blank lines are already skipped; text ending in a line break leaves an empty last line,
        // which has no colon.
        size_t end = position;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view line = text.substr(position, end - position);
        position = end;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        size_t valueStart = colon + 1;
        while (valueStart < line.size() && IsHeaderWhiteSpace(line[valueStart]))
            ++valueStart;
        // Only the first colon splits, so a value may hold more. An existing key keeps its first
        // spelling: "ETag: 1" then "etag: 2" leaves "ETag" with "2".
        headers[std::string(line.substr(0, colon))] = std::string(line.substr(valueStart));
    }
}

std::string FormatResponseHeaders(const ResponseHeaderMap& headers)
{
    std::string text;
    for (const auto& [name, value] : headers)
    {
        text += name;
        text += ": ";
        text += value;
        text += "\r\n";
    }
    return text;
}
