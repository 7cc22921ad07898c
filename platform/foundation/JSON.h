// JSON: NSJSONSerialization over nlohmann/json. Objects read into
// dictionaries in the order of the document; numbers stay numbers and texts
// stay texts ("code": 200 is an integer, "code": "200" a text; intValue reads
// both as 200). Nothing throws: a malformed document, or a Value that JSON
// cannot hold, is an error result.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

enum NSJSONReadingOptions : unsigned {
    NSJSONReadingNone = 0,
    // A document whose top level is a text, number, boolean or null.
    NSJSONReadingAllowFragments = 1u << 2,
};

enum NSJSONWritingOptions : unsigned {
    NSJSONWritingNone = 0,
    NSJSONWritingPrettyPrinted = 1u << 0,
};

class NSJSONSerialization {
public:
    // Nesting deeper than this is refused: such a document is hostile, and
    // every walk over a Value recurses once per level.
    static constexpr int kMaxDepth = 512;

    // The document's value; the top level must be an object or an array
    // unless fragments are allowed. JSON null becomes the null Value.
    static std::optional<Value> JSONObjectWithData(std::string_view json,
                                                   NSJSONReadingOptions options = NSJSONReadingNone,
                                                   std::string* error = nullptr);
    // The JSON text of a Value: compact, or pretty-printed with two-space
    // indentation. Data, dates, reals that are not finite and texts that are
    // not UTF-8 have no JSON form and make it fail.
    static std::optional<std::string> dataWithJSONObject(const Value& object,
                                                         NSJSONWritingOptions options = NSJSONWritingNone,
                                                         std::string* error = nullptr);
    // Whether dataWithJSONObject would succeed.
    static bool isValidJSONObject(const Value& object);
};
