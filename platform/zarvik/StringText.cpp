// A managed string's UTF-8 and its equality, read in place from its units.
#include "platform/zarvik/StringText.h"

#include "platform/text/UTF16ToUTF8.h"
#include "platform/zarvik/Layout.h"

#include <algorithm>

namespace zarvik {

// Through the engine's own converter, so a string written by either side
// reads back the same.
std::string Utf8Of(const ZarvikString* text) {
    if (!text) return std::string();
    std::string out(static_cast<size_t>(text->length) * kUTF8BytesPerUTF16Unit, '\0');
    int length = 0;
    UTF16ToUTF8(reinterpret_cast<const uint16_t*>(text->chars), static_cast<int>(text->length), out.data(), length);
    out.resize(static_cast<size_t>(length));
    return out;
}

bool SameText(const ZarvikString* a, const ZarvikString* b) {
    if (a == b) return true;
    if (!a || !b || a->length != b->length) return false;
    return std::equal(a->chars, a->chars + a->length, b->chars);
}

}  // namespace zarvik
