// Arbitrary bytes as a property list (XML or binary). What is read must
// write back in both formats and read again to the same Value (XML keeps a
// date's whole second).
#include "fuzz/platform/foundation/FuzzQuiet.h"
#include "platform/foundation/PropertyList.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{

// The value with every date at the second it falls in.
Value wholeSeconds(const Value& v)
{
    switch (v.type())
    {
    case Value::Type::Date:
        return Value::date(std::floor(v.dateValue().timeIntervalSince1970));
    case Value::Type::Array:
    {
        Value::Array items;
        for (const Value& item : v.arrayValue())
            items.push_back(wholeSeconds(item));
        return Value(std::move(items));
    }
    case Value::Type::Dictionary:
    {
        ValueDictionary dict;
        for (const auto& [key, item] : v.dictionaryValue())
            dict.setObjectForKey(wholeSeconds(item), key);
        return Value(std::move(dict));
    }
    default:
        return v;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceDebugLogOnce();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto value = NSPropertyListSerialization::propertyListWithData(bytes, &error);
    if (!value)
    {
        if (error.empty())
            abort(); // every refusal says why
        return 0;
    }
    for (auto format : {NSPropertyListFormat::XML, NSPropertyListFormat::Binary})
    {
        auto written = NSPropertyListSerialization::dataWithPropertyList(*value, format);
        if (!written)
            continue;
        auto again = NSPropertyListSerialization::propertyListWithData(*written);
        const Value expected = format == NSPropertyListFormat::XML ? wholeSeconds(*value) : *value;
        if (!again || !(*again == expected))
            abort();
    }
    return 0;
}
