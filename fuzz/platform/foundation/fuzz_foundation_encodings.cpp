// Arbitrary bytes as base64 and as a percent-encoded text. What decodes
// must encode and decode again to the same bytes.
#include "platform/foundation/Base64.h"
#include "platform/foundation/URLEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto bytes = Base64::decode(text))
    {
        auto again = Base64::decode(Base64::encode(*bytes));
        if (!again || *again != *bytes)
            abort();
    }

    if (auto decoded = URLEncoding::percentDecode(text))
    {
        for (std::string_view allowed : {URLEncoding::kUnreservedCharacters, URLEncoding::kQueryAllowedCharacters})
        {
            auto again = URLEncoding::percentDecode(URLEncoding::percentEncode(*decoded, allowed));
            if (!again || *again != *decoded)
                abort();
        }
    }
    return 0;
}
