// A managed string's text as native code reads it: its UTF-8, and whether
// two strings hold the same text.
#pragma once

#include "platform/zarvik/Zarvik.h"

#include <string>

namespace zarvik {

// The string as UTF-8, empty for null; a lone surrogate becomes U+FFFD.
std::string Utf8Of(const ZarvikString* text);

// String.Equals(a, b): both null, or the same UTF-16 units. A null string is
// not the empty one.
bool SameText(const ZarvikString* a, const ZarvikString* b);

}  // namespace zarvik
