/*
 * Decodes UTF-8 by hand and rebuilds it as UTF-16. utf8ToUtf16 walks the text through decodeOne,
 * which moves the index past one code point at a time, and gives up at the first malformed one.
 * isValidUtf8 runs the same conversion and drops the result, so the two always agree.
 * characterCount decodes nothing and is right only for text already known to be valid.
 */
#include "tools/service/Utf8.h"

namespace velora::service
{

namespace
{

struct Lead
{
    int extra;    // continuation bytes that follow
    long bits;    // the lead byte's share of the value
    long minimum; // smaller values are overlong forms
};

// Decodes one code point at text[i]; advances i. -1 on malformed input.
long decodeOne(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(i);
    if (first < 0x80)
    {
        ++i;
        return first;
    }
    Lead lead{};
    if ((first & 0xE0) == 0xC0)
    {
        lead = Lead{1, first & 0x1F, 0x80};
    }
    else if ((first & 0xF0) == 0xE0)
    {
        lead = Lead{2, first & 0x0F, 0x800};
    }
    else if ((first & 0xF8) == 0xF0)
    {
        lead = Lead{3, first & 0x07, 0x10000};
    }
    else
    {
        return -1;
    }
    // The last continuation byte sits at i + extra and must exist: a three-byte lead at index 0
    // needs a size of at least 3.
    if (i + lead.extra >= text.size())
        return -1; // cut short
    long value = lead.bits;
    for (int k = 1; k <= lead.extra; ++k)
    {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return -1;
        // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
        value = (value << 6) | (next & 0x3F);
    }
    if (value < lead.minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return -1;
    i += lead.extra + 1;
    return value;
}

} // namespace

std::optional<std::u16string> utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        const long cp = decodeOne(text, i);
        if (cp < 0)
            return std::nullopt;
        if (cp < 0x10000)
        {
            out.push_back(static_cast<char16_t>(cp));
        }
        else
        {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            const long v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

bool isValidUtf8(std::string_view text)
{
    return utf8ToUtf16(text).has_value();
}

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
    {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

} // namespace velora::service
