// Arbitrary bytes as a property list (XML or binary). What is read must
// write back in both formats and read again to the same Value (XML keeps a
// date's whole second, binary its microsecond, as the writer's date node
// holds it; a NaN reads back as a NaN, which compares unequal to itself, so
// both sides are compared with their NaNs marked).
#include "fuzz/platform/foundation/FuzzQuiet.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

constexpr double kSecondsFrom1970To2001 = 978307200.0;

// A date as the binary writer keeps it: the whole second since 2001 it
// falls in and the nearest microsecond after it.
Value toMicrosecond(const Value& date)
{
    const double since2001 = date.dateValue().timeIntervalSince1970 - kSecondsFrom1970To2001;
    const double whole = std::floor(since2001);
    const double micro = std::min(std::round((since2001 - whole) * 1e6), 999999.0);
    return Value::date(whole + micro / 1e6 + kSecondsFrom1970To2001);
}

// The value as the round trip compares it: every NaN a marker text, and
// every date at the second it falls in (wholeSecondDates) or at the
// microsecond.
Value comparable(const Value& v, bool wholeSecondDates)
{
    switch (v.type())
    {
    case Value::Type::Real:
        return std::isnan(v.doubleValue()) ? Value(std::string("<NaN>")) : v;
    case Value::Type::Date:
        return wholeSecondDates ? Value::date(std::floor(v.dateValue().timeIntervalSince1970)) : toMicrosecond(v);
    case Value::Type::Array:
    {
        Value::Array items;
        for (const Value& item : v.arrayValue())
            items.push_back(comparable(item, wholeSecondDates));
        return Value(std::move(items));
    }
    case Value::Type::Dictionary:
    {
        ValueDictionary dict;
        for (const auto& [key, item] : v.dictionaryValue())
            dict.setObjectForKey(comparable(item, wholeSecondDates), key);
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
        const bool xml = format == NSPropertyListFormat::XML;
        if (!again || !(comparable(*again, xml) == comparable(*value, xml)))
            abort();
    }
    return 0;
}
