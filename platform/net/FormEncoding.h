// Request bodies and queries from parameter dictionaries: the form encoding
// of a POST or a GET query, and multipart bodies with file parts.
//
// Parameters go out in the dictionary's order (the caller's order), each
// key and value percent-encoded as UTF-8 with only the unreserved
// characters left as they are, so "&", "=", "+" and spaces never split or
// change a field.
#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace HTTPFormEncoding {

// What a parameter value is sent as: a text as itself, a number as its
// digits, anything else as its description.
std::string parameterText(const Value& value);

// "key=value&key=value"; the empty text for no parameters.
std::string queryString(const Value& parameters);

// The address with the query after "?" (or "&" when it already has one).
std::string URLByAppendingQuery(const std::string& URL, const Value& parameters);

}  // namespace HTTPFormEncoding

// One file of a multipart upload.
struct MultipartFilePart {
    std::string name;
    std::string fileName;
    std::string contentType;
    Value::Bytes bytes;
};

struct MultipartBody {
    // "multipart/form-data; boundary=..."
    std::string contentType;
    std::string body;
};

// The fields first, in the dictionary's order, then the files. A name or
// file name cannot break out of its quotes: '"', CR and LF in them are sent
// as %22, %0D and %0A, and line breaks are dropped from content types.
MultipartBody buildMultipartBody(const Value& fields, const std::vector<MultipartFilePart>& files);
