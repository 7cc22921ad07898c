/*
 * Decides which part of a body a Range header asks for and sends it. serveBytes() hands the header
 * and the body size to resolveRange(), which fills the range only when it answers Partial, and
 * turns the answer into status 200, 206 or 416. A request without the header takes the same path,
 * as an empty text that lacks the unit.
 */
#include "tools/service/ByteRanges.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace velora::service
{

namespace
{

// Takes plain digits only: an empty text, a sign, trailing characters or a value beyond 64 bits
// give nothing, and resolveRange() then falls back to the whole body.
std::optional<std::uint64_t> number(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

RangeAnswer resolveRange(std::string_view header, std::size_t size, ByteRange& range)
{
    constexpr std::string_view unit = "bytes=";
    if (header.substr(0, unit.size()) != unit)
        return RangeAnswer::Whole;
    std::string_view value = header.substr(unit.size());
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    const std::size_t dash = value.find('-');
    if (dash == std::string_view::npos || value.find(',') != std::string_view::npos)
        return RangeAnswer::Whole;

    const std::string_view firstText = value.substr(0, dash);
    const std::string_view lastText = value.substr(dash + 1);
    if (firstText.empty())
    {
        // The last n bytes.
        const auto n = number(lastText);
        if (!n)
            return RangeAnswer::Whole;
        if (*n == 0 || size == 0)
            return RangeAnswer::Unsatisfiable;
        // With size 1000, "bytes=-200" gives 800 to 999 and "bytes=-5000" gives 0 to 999. Size 0
        // has been refused above, since size - 1 would wrap around.
        range.first = *n >= size ? 0 : size - static_cast<std::size_t>(*n);
        range.last = size - 1;
        return RangeAnswer::Partial;
    }
    const auto first = number(firstText);
    // An open end such as "200-" becomes the largest number, which the clamp below cuts to the
    // last byte: 200 to 999 of 1000.
    const auto last = lastText.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : number(lastText);
    if (!first || !last || *last < *first)
        return RangeAnswer::Whole;
    // Checked before the casts: a first position below size is sure to fit std::size_t. An empty
    // body has no valid first position.
    if (*first >= size)
        return RangeAnswer::Unsatisfiable;
    range.first = static_cast<std::size_t>(*first);
    range.last = *last >= size ? size - 1 : static_cast<std::size_t>(*last);
    return RangeAnswer::Partial;
}

void serveBytes(const httplib::Request& request, httplib::Response& response, const std::string& bytes,
                const char* contentType)
{
    // The HTTP library slices bodies by the Range header on its own, and
    // gets clamped and unsatisfiable ranges wrong; the ranges are answered
    // here instead, so its copy of them is dropped. The request object is
    // the library's own, not a constant.
    const_cast<httplib::Request&>(request).ranges.clear();

    response.set_header("Accept-Ranges", "bytes");
    ByteRange range;
    switch (resolveRange(request.get_header_value("Range"), bytes.size(), range))
    {
    case RangeAnswer::Whole:
        response.status = 200;
        response.set_content(bytes, contentType);
        return;
    case RangeAnswer::Partial:
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                                                 "/" + std::to_string(bytes.size()));
        // Both ends are inclusive, hence the + 1: 200 to 999 is 800 bytes.
        response.set_content(bytes.substr(range.first, range.last - range.first + 1), contentType);
        return;
    case RangeAnswer::Unsatisfiable:
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(bytes.size()));
        response.set_content("", contentType);
        return;
    }
}

} // namespace velora::service
