// Arbitrary texts read as dates with the application's fixed patterns (the
// texts come from replies and stored files; the patterns are our own). A
// date that reads must format without fault. The leading bytes also pick a
// whole second between 1970 and 2100, whose full text must read back as the
// same second: that keeps the parser on the paths real texts take.
#include "platform/foundation/NSDateFormatter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace
{

constexpr std::string_view kPatterns[] = {
    "yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss", "yyyy-MM-dd", "MM月dd日", "HH:mm", "yyyy年MM月dd日 EEEE a h:mm:ss.SSS",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once: making an ICU formatter costs far more than one parse.
    static NSDateFormatter* formatters = []
    {
        static NSDateFormatter made[std::size(kPatterns)];
        for (std::size_t i = 0; i < std::size(kPatterns); ++i)
        {
            made[i].setTimeZone("UTC");
            made[i].setDateFormat(kPatterns[i]);
        }
        return made;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t i = 0; i < std::size(kPatterns); ++i)
    {
        if (auto date = formatters[i].dateFromString(text))
            (void)formatters[i].stringFromDate(*date);
    }

    if (size >= sizeof(std::uint32_t))
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        const double second = double(bits % 4102444800u); // up to 2100-01-01
        NSDateFormatter& full = formatters[0];
        const auto back = full.dateFromString(full.stringFromDate(NSDate::dateWithTimeIntervalSince1970(second)));
        if (!back || back->timeIntervalSince1970() != second)
            abort();
    }
    return 0;
}
