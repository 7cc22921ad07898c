// Arbitrary bytes as a nib the bundle ships. They either load into views or
// are refused with a reason; never both, and never a fault.
#include "platform/uikit/UINibLoading.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const auto views = loadNibWithData(std::string_view(reinterpret_cast<const char*>(data), size), "Fuzz", &error);
    if (!views.empty() && !error.empty())
        abort();
    for (const auto& view : views)
        if (!view)
            abort();
    return 0;
}
