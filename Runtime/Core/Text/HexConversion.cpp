#include "Runtime/Core/Text/HexConversion.h"

#include <cstdint>

namespace
{
inline unsigned HexDigitValue(unsigned char c)
{
    if (c <= '9')
        return c - 48u;
    if (c <= 'Z')
        return c - 55u;
    return c - 87u;
}
} // namespace

void HexStringToBytes(std::string_view text, size_t byteCount, void* out)
{
    uint8_t* bytes = static_cast<uint8_t*>(out);
    const size_t available = text.size() / 2;
    const size_t count = byteCount < available ? byteCount : available;
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned high = HexDigitValue(static_cast<unsigned char>(text[2 * i]));
        const unsigned low = HexDigitValue(static_cast<unsigned char>(text[2 * i + 1]));
        bytes[i] = uint8_t((high << 4) + low);
    }
}

void BytesToHex(const void* bytes, size_t count, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kDigits[p[i] >> 4];
        out[2 * i + 1] = kDigits[p[i] & 0xF];
    }
}

EngineString BytesToHexString(const void* bytes, size_t count)
{
    EngineString text(count * 2, '\0');
    BytesToHex(bytes, count, text.data());
    return text;
}
