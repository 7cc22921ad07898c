// Header maps of the engine's web requests and the response-header text.
//
// Request headers are ordered by plain byte comparison of their names (the
// order in which the backend receives them). Response headers are ordered
// case-insensitively (ASCII A-Z folded to lower case, then bytes; a name that
// is a prefix of another sorts first), so names that differ only in case are
// one entry.
//
// The response-header text the shell reports has one "name: value" per line,
// lines ending in "\n", "\r" or both; the text a request gives back
// (FormatResponseHeaders) ends every entry in "\r\n".
#pragma once

#include <map>
#include <string>
#include <string_view>

struct CaseInsensitiveNameLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

typedef std::map<std::string, std::string> WWWHeaders;
typedef std::map<std::string, std::string, CaseInsensitiveNameLess> ResponseHeaderMap;

// Adds the text's headers to the map; a later line replaces an earlier one of
// the same name (case folded). A line without ':' is skipped; the value
// starts after the colon and its leading white space and keeps its trailing
// white space; nothing but white space gives an empty value.
void ParseResponseHeaders(ResponseHeaderMap& headers, std::string_view text);
// "name: value\r\n" per entry in map order; empty for an empty map.
std::string FormatResponseHeaders(const ResponseHeaderMap& headers);
