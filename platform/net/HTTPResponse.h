// HTTPResponse: what came back for a request: status, header fields in the
// order the server sent them, the final address after redirects and, for
// replies kept in memory, the body. A local file read through a file URL
// answers with a response that is not HTTP: no status, no header fields.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HTTPResponse {
    bool isHTTP = true;
    long statusCode = 0;
    std::string URL;
    std::vector<std::pair<std::string, std::string>> headerFields;
    Value::Bytes body;

    // The first field of that name, compared without regard to case; empty
    // when the server sent none.
    std::string valueForHTTPHeaderField(std::string_view name) const;
    // The fields as a dictionary (a repeated name keeps its last value).
    Value allHeaderFields() const;
    // The media type of Content-Type, lower-cased and without parameters
    // ("application/json; charset=utf-8" gives "application/json").
    std::string MIMEType() const;
    // Content-Length as sent, -1 when absent or not a number.
    std::int64_t expectedContentLength() const;

    // "Content-Range: bytes 1000-1999/2000" read: the first byte the reply
    // carries (1000) and the whole file's length (2000), each -1 when the
    // field is absent, does not read, or leaves it out ("bytes */2000" names
    // no byte, "bytes 0-9/*" no length).
    struct ContentRange {
        std::int64_t first = -1;
        std::int64_t whole = -1;
    };
    ContentRange contentRange() const;
};
