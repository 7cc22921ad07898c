// Arbitrary bytes as a JSON reply. What is read must write back as JSON
// and read again to the same Value.
#include "fuzz/platform/foundation/FuzzQuiet.h"
#include "platform/foundation/JSON.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceDebugLogOnce();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (NSJSONReadingOptions options : {NSJSONReadingNone, NSJSONReadingAllowFragments})
    {
        std::string error;
        auto value = NSJSONSerialization::JSONObjectWithData(bytes, options, &error);
        if (!value)
        {
            if (error.empty())
                abort(); // every refusal says why
            continue;
        }
        auto written = NSJSONSerialization::dataWithJSONObject(*value);
        if (!written)
            continue; // e.g. a text that is not UTF-8 has no JSON form
        auto again = NSJSONSerialization::JSONObjectWithData(*written, options);
        if (!again || !(*again == *value))
            abort();
    }
    return 0;
}
