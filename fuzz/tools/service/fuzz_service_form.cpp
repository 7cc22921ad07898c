// Arbitrary bytes as an application/x-www-form-urlencoded body. A form that
// parses has no repeated names; a refused one says why.
#include "tools/service/Form.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto form = velora::service::parseUrlEncodedForm(body, error);
    if (!form)
    {
        if (error.empty())
            abort();
        return 0;
    }
    std::set<std::string> names;
    for (const auto& [name, value] : form->fields())
    {
        if (!names.insert(name).second)
            abort();
        if (form->value(name) != value)
            abort();
    }
    return 0;
}
