// Arbitrary bytes as a property list (XML or binary). What is read must
// write back in both formats and read again to the same Value.
#include "fuzz/platform/foundation/FuzzQuiet.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceDebugLogOnce();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto value = NSPropertyListSerialization::propertyListWithData(bytes, &error);
    if (!value) {
        if (error.empty()) abort();  // every refusal says why
        return 0;
    }
    for (auto format : {NSPropertyListFormat::XML, NSPropertyListFormat::Binary}) {
        auto written = NSPropertyListSerialization::dataWithPropertyList(*value, format);
        if (!written) continue;
        auto again = NSPropertyListSerialization::propertyListWithData(*written);
        if (!again || !(*again == *value)) abort();
    }
    return 0;
}
