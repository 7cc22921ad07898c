// Arbitrary bytes as a downloaded image, decoded as the image views decode
// them (PNG or JPEG, told apart by the first bytes). A decoded bitmap must
// have the size it says, within the decoder's limits, and encode again as
// PNG; a broken stream must be refused with the library's message, never
// end the process or allocate beyond what the limits allow.
#include "platform/uikit/UIImageCodecs.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIImageBitmap bitmap;
    std::string error;
    if (!UIImageDecode(data, size, &bitmap, &error))
    {
        if (error.empty())
            abort(); // every refusal says why
        return 0;
    }
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > kUIImageMaxSide || bitmap.height > kUIImageMaxSide)
        abort();
    if (static_cast<long long>(bitmap.width) * bitmap.height > kUIImageMaxPixels)
        abort();
    if (bitmap.argb.size() != static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height))
        abort();
    // Small bitmaps only: encoding is not what is fuzzed here.
    if (bitmap.argb.size() <= 64 * 64)
    {
        std::vector<std::uint8_t> png;
        if (!UIImageEncodePNG(bitmap, &png, &error))
            abort();
    }
    return 0;
}
