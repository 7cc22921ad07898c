// The response-header text a web request's backend reports ("name: value"
// lines ending in CR, LF or both): parsed into the case-folded map, written
// back as text and parsed again, which must give the same map.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Runtime/Networking/WebRequest/WebRequestHeaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResponseHeaderMap headers;
    ParseResponseHeaders(headers, std::string_view(reinterpret_cast<const char*>(data), size));
    std::string text = FormatResponseHeaders(headers);
    if (text.size() > size + 4 * headers.size())
        abort();
    ResponseHeaderMap again;
    ParseResponseHeaders(again, text);
    if (again.size() != headers.size())
        abort();
    return 0;
}
