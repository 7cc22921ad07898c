/*
 * Turns markup text into a colour, from hex digits after '#' or from a table of names.
 * ParseColorString sets the white fallback, then the first character decides the route; a
 * malformed hex colour fails without trying the names.
 */
#include "Runtime/Core/Math/Color.h"

#include "Runtime/Core/Text/StringCompare.h"

#include <cstring>

namespace
{
struct NamedColor
{
    const char* name;
    uint8_t r, g, b;
};

// Searched in this order.
const NamedColor kNamedColors[] = {
    {"red", 255, 0, 0},           {"cyan", 0, 255, 255},    {"blue", 0, 0, 255},       {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128},  {"yellow", 255, 255, 0},   {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},     {"white", 255, 255, 255}, {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
    {"black", 0, 0, 0},           {"orange", 255, 165, 0},  {"brown", 165, 42, 42},    {"maroon", 128, 0, 0},
    {"green", 0, 128, 0},         {"olive", 128, 128, 0},   {"navy", 0, 0, 128},       {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},        {"magenta", 255, 0, 255},
};

// Gives -1 for a character that is no hex digit, which ends the parse.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool ParseHexColor(const char* text, ColorRGBA32& out)
{
    const size_t length = strlen(text);
    // The length includes the '#', so 9 means eight digits. This must come before the loop, which
    // would otherwise write past digits.
    if (length > 9)
        return false;
    int digits[8];
    for (size_t i = 1; i < length; ++i)
        if ((digits[i - 1] = HexValue(text[i])) < 0)
            return false;

    // Nothing is written until all digits are valid. Channels the text lacks keep the caller's
    // value.
    uint8_t* channels = &out.r; // r, g, b, a in memory order
    switch (length)
    {
    case 4:
    case 5:
        for (size_t i = 0; i + 1 < length; ++i)
            channels[i] = uint8_t(digits[i] * 17); // 0xF -> 0xFF
        return true;
    case 7:
    case 9:
        // Each pair makes one byte: "#FF8000" gives 255, 128 and 0.
        for (size_t i = 0; 2 * i + 1 < length; ++i)
            channels[i] = uint8_t(digits[2 * i] * 16 + digits[2 * i + 1]);
        return true;
    default:
        return false;
    }
}
} // namespace

bool ParseColorString(const char* text, ColorRGBA32& out)
{
    out = ColorRGBA32(0xFFFFFFFFu);
    if (text == nullptr)
        return false;
    if (text[0] == '#')
    {
        // Starts as opaque white, which supplies alpha 255 for three or six digits.
        ColorRGBA32 parsed = out;
        if (!ParseHexColor(text, parsed))
            return false;
        out = parsed;
        return true;
    }
    for (const NamedColor& color : kNamedColors)
    {
        if (StrICmp(text, color.name) == 0)
        {
            out = ColorRGBA32(color.r, color.g, color.b, 255);
            return true;
        }
    }
    return false;
}
