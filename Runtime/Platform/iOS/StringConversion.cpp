/*
 * Copies text between platform and engine strings. Both directions stop at the first NUL, but only
 * the way to the platform checks the encoding; bytes from the platform are taken as they are.
 */
#include "Runtime/Platform/iOS/StringConversion.h"

#include <cstring>

namespace
{
// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUTF8(const unsigned char* text, size_t length)
{
    size_t i = 0;
    while (i < length)
    {
        const unsigned char lead = text[i];
        size_t extra = 0;
        // Bounds for the first continuation byte only; later ones are held to 80..BF. The narrowed
        // cases reject E0 80 (overlong), ED A0 (a surrogate), F0 80 (overlong) and F4 90 (above
        // U+10FFFF).
        unsigned char low = 0x80, high = 0xBF;
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        }
        else
            return false;
        // Cannot wrap, since i is below length. A cut-off tail such as E2 82 needs two more bytes,
        // has one, and fails.
        if (length - i - 1 < extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const unsigned char next = text[i + k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += extra + 1;
    }
    return true;
}
}

EngineString NSStringToEngineString(const std::string* text)
{
    EngineString converted;
    if (text != nullptr)
        converted.assign(text->c_str(), std::strlen(text->c_str()));
    return converted;
}

std::string EngineStringToNSString(const EngineString& text)
{
    return CStringToNSString(text.c_str());
}

std::string CStringToNSString(const char* text)
{
    // Checked first because strlen must not be given null.
    if (text == nullptr)
        return std::string();
    const size_t length = std::strlen(text);
    if (!IsUTF8(reinterpret_cast<const unsigned char*>(text), length))
        return std::string();
    return std::string(text, length);
}
