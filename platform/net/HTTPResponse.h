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
};
