// Feeds arbitrary bytes to the engine's text parsers: number, version, hex and
// colour readers, splitting and trimming, and both Unicode converters, which
// must agree with each other on what they accept.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Text/HexConversion.h"
#include "Runtime/Core/Text/NumberConversion.h"
#include "Runtime/Core/Text/StringSplitJoin.h"
#include "Runtime/Core/Text/UnicodeConversion.h"
#include "Runtime/Core/Text/VersionNumber.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const char* text = bytes.c_str(); // NUL-terminated at the first zero byte

    int consumed = 0;
    SimpleStringToFloat(text, &consumed);
    if (consumed < 0 || size_t(consumed) > bytes.size())
        abort();
    StringToLong(text);
    VersionStringToNumber(text);

    ColorRGBA32 color;
    if (!ParseColorString(text, color) && color.GetUInt32() != 0xFFFFFFFFu)
        abort(); // a refused text leaves opaque white

    uint8_t hex[16];
    HexStringToBytes(bytes, sizeof(hex), hex);

    std::vector<EngineString> pieces;
    SplitStringLimited(bytes, ',', pieces, size > 0 ? int(data[0] % 5) : 0);
    SplitString(bytes, ';');
    Trim(bytes, " \t,");

    // UTF-8 in, and what came out back to UTF-8 and in again: the second pass
    // must reproduce the units exactly.
    std::vector<uint16_t> units(size + 1);
    int count = 0;
    if (UTF8ToUTF16(bytes.data(), int(size), units.data(), count))
    {
        std::string utf8(size_t(count) * 4 + 1, '\0');
        int length = 0;
        UTF16ToUTF8(units.data(), count, utf8.data(), length);
        std::vector<uint16_t> again(size_t(length) + 1);
        int againCount = 0;
        if (!UTF8ToUTF16(utf8.data(), length, again.data(), againCount) || againCount != count)
            abort();
        for (int i = 0; i < count; ++i)
            if (again[size_t(i)] != units[size_t(i)])
                abort();
    }
    else if (count != 0)
    {
        abort();
    }

    // Raw bytes read as UTF-16 units, lone surrogates included.
    const int unitCount = int(size / 2);
    std::vector<uint16_t> raw(size_t(unitCount) + 1);
    for (int i = 0; i < unitCount; ++i)
        raw[size_t(i)] = uint16_t(data[2 * i] | (data[2 * i + 1] << 8));
    std::string out(size_t(unitCount) * 4 + 1, '\0');
    int outLength = 0;
    UTF16ToUTF8(raw.data(), unitCount, out.data(), outLength);
    if (outLength > unitCount * 4)
        abort();
    return 0;
}
