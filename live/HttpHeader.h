// The HTTP header map shared by the stream client and the local server: the
// fields under their names exactly as received (look-ups are case-sensitive)
// plus pseudo-keys for the first line: "httpMethod", "httpPath" and
// "httpVersion" of a request, "httpVersion" and "httpCode" of a response.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

using HttpHeaderMap = std::map<std::string, std::string>;

// Position of the first "\r\n\r\n" in the bytes, if any.
std::optional<size_t> findHeaderEnd(const char* bytes, size_t length);

// Fills the map from a header text (first line and field lines, each ending
// in CR LF). A repeated field keeps its first value; tokens longer than the
// field limits are cut to them, and a line without a colon is skipped.
void parseHttpHeader(HttpHeaderMap& map, const char* text, size_t length);

// The header text: the first line, every field as "Name:value" in the map's
// order, then the blank line.
std::string buildHttpHeader(const HttpHeaderMap& map);

// The field's value looked up without regard to the name's case, or empty.
std::optional<std::string> headerValueIgnoringCase(const HttpHeaderMap& map, const std::string& name);
