// Arbitrary texts read as addresses (they come from replies, pasted links and
// stored records). An address that reads answers every question about its
// parts without fault and its parts lie inside its text; a file address made
// from a path is a file address.
#include "platform/foundation/NSURL.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

// Every part as written must be a piece of the address's text.
void requireInside(const std::string& text, const std::string& part)
{
    if (!part.empty() && text.find(part) == std::string::npos)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto url = NSURL::URLWithString(text))
    {
        const std::string& whole = url->absoluteString();
        (void)url->path();
        (void)url->user();
        (void)url->password();
        (void)url->hasUser();
        (void)url->port();
        (void)url->hasFragment();
        (void)url->isFileURL();
        requireInside(whole, url->host());
        requireInside(whole, url->query());
        requireInside(whole, url->fragment());
        if (url->scheme().empty())
            abort();
    }
    if (!text.empty() && text.front() == '/' && text.find('\0') == std::string_view::npos)
        if (auto file = NSURL::fileURLWithPath(text))
        {
            if (!file->isFileURL())
                abort();
            (void)file->path();
        }
    return 0;
}
