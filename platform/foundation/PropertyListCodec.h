// Conversions between Value and the bytes of a property list: written
// through libplist, read by our own readers.
// Shared by NSPropertyListSerialization and the keyed archives, which differ
// only in what stands for null (a property list has none; an archive keeps
// it as a UID, a kind no Value has, so it cannot be mistaken for data).
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

enum class NSPropertyListFormat { XML, Binary };

namespace plistcodec {

// Nesting deeper than this is refused on reading and writing: the writer
// and the readers recurse once per level, and no file of ours comes near it.
inline constexpr int kMaxDepth = 512;

struct Options {
    bool nullAsUID = false;
    bool xml = false;  // set by encode from the format it writes
};

std::optional<std::string> encode(const Value& root, NSPropertyListFormat format, Options options, std::string* error);
// XML or binary, told apart by the binary signature.
std::optional<Value> decode(std::string_view bytes, Options options, std::string* error);

}  // namespace plistcodec
