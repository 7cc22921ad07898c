// Downloads with "Range: bytes=..." (the download queue resumes the AR pack
// and the videos with it).
//
// One range is served as 206 with its Content-Range; an unsatisfiable one
// as 416 with "bytes */size". A header this service does not serve
// (several ranges, another unit, a malformed value) is ignored and the
// whole body is sent, as HTTP allows.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace velora::service
{

struct ByteRange
{
    std::size_t first = 0;
    std::size_t last = 0; // inclusive
};

enum class RangeAnswer
{
    Whole,
    Partial,
    Unsatisfiable
};

RangeAnswer resolveRange(std::string_view header, std::size_t size, ByteRange& range);

// Answers the request with the bytes, or the range of them it asks for.
void serveBytes(const httplib::Request& request, httplib::Response& response, const std::string& bytes,
                const char* contentType);

} // namespace velora::service
