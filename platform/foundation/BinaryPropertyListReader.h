// Reading of binary property lists ("bplist00") into Values, by our own
// reader: dates keep their fraction and their full range (a double of
// seconds since 2001), 16-byte integers keep their sign (those from 2^63 up
// read as reals, as Value keeps every other unsigned beyond INT64_MAX), and
// texts keep every character, NUL included.
//
// Every offset, length and reference is checked against the file; an
// object that contains itself, nesting past the limit, collections shared so
// often that reading them would not end, a dictionary key that is no text,
// or an integer beyond 64 bits is refused with a reason.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace plistcodec {

inline constexpr std::string_view kBinaryPropertyListMagic = "bplist00";

// UIDs (the references of keyed archives) read as null when uidAsNull,
// otherwise as their integer.
std::optional<Value> readBinaryPropertyList(std::string_view bytes, bool uidAsNull, int maxDepth, std::string* error);

}  // namespace plistcodec
