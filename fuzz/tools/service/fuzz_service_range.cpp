// Arbitrary "Range" header values against files of several sizes (the
// first byte picks one). A partial answer must lie inside the file.
#include "tools/service/ByteRanges.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    constexpr std::size_t kSizes[] = {0, 1, 2, 10, 1000, SIZE_MAX / 2, SIZE_MAX};
    const std::size_t fileSize = kSizes[data[0] % std::size(kSizes)];
    const std::string_view header(reinterpret_cast<const char*>(data + 1), size - 1);
    velora::service::ByteRange range;
    if (velora::service::resolveRange(header, fileSize, range) == velora::service::RangeAnswer::Partial)
    {
        if (range.first > range.last || range.last >= fileSize)
            abort();
    }
    return 0;
}
