// Reading of XML property lists into Values, by our own reader: integers
// keep their sign (those from 2^63 up read as reals, as Value keeps every
// other unsigned beyond INT64_MAX), and a date reads as the moment its text
// names whatever the year, or is refused when the text is no date.
//
// What it takes: an optional XML declaration, document type and comments,
// an optional <plist> wrapper around one value, the elements dict, key,
// array, string, integer, real, date, data, true and false (empty forms
// such as <dict/> included), the five named entities, character references
// and CDATA sections. Anything else, or nesting past the limit, is refused
// with a reason.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace plistcodec {

std::optional<Value> readXMLPropertyList(std::string_view text, int maxDepth, std::string* error);

}  // namespace plistcodec
