// The HTTP header map shared by the stream client and the local server: the
// fields under their names as first received plus pseudo-keys for the first
// line: "httpMethod", "httpPath" and "httpVersion" of a request,
// "httpVersion" and "httpCode" of a response. Field names are
// case-insensitive in HTTP, so the map compares them so: a CDN answering
// "transfer-encoding: chunked" is de-chunked like one answering
// "Transfer-Encoding: chunked".
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

struct HeaderNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

using HttpHeaderMap = std::map<std::string, std::string, HeaderNameLess>;

// Position of the first "\r\n\r\n" in the bytes, if any.
std::optional<size_t> findHeaderEnd(const char* bytes, size_t length);

// Where a request's header ends, accepting bare line feeds as well:
// `textEnd` is the length of the header text, `bodyStart` where the bytes
// behind the blank line begin.
struct RequestHeaderEnd {
    size_t textEnd;
    size_t bodyStart;
};
std::optional<RequestHeaderEnd> findRequestHeaderEnd(const char* bytes, size_t length);

// Fills the map from a header text (first line and field lines, each ending
// in CR LF or a bare LF). A repeated field keeps its first value; tokens longer than the
// field limits are cut to them, and a line without a colon is skipped.
void parseHttpHeader(HttpHeaderMap& map, const char* text, size_t length);

// The header text: the first line, every field as "Name:value" in the map's
// order, then the blank line.
std::string buildHttpHeader(const HttpHeaderMap& map);

// "HTTP/<version> <code> <reason>\r\n": the one place status lines are
// made. The reason is the standard phrase of the code, empty for a code it
// does not know; the space before it is there either way, as the grammar
// requires.
std::string httpStatusLine(const std::string& code, const std::string& version = "1.1");

// A short answer of the local server: the status line, Connection:close, a
// plain-text body and its length.
std::string plainTextAnswer(const std::string& code, const std::string& text);

// Whether a Transfer-Encoding value ends in the chunked coding, in any case
// ("Chunked", "gzip, chunked").
bool transferCodingIsChunked(const std::string& value);

// The field's value, or empty.
std::optional<std::string> headerValueIgnoringCase(const HttpHeaderMap& map, const std::string& name);
