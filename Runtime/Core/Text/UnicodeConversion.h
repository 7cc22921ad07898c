// Lenient conversion between UTF-8 and UTF-16 for text rendering and the
// immediate-mode GUI. Glyphs exist only for the basic plane: code points above
// U+FFFF (and encoded surrogates) become U+FFFD, never surrogate pairs.
#pragma once

#include <cstdint>

// outUnits must hold one unit per input byte. Returns false, with outCount 0,
// only when an ill-formed sequence is met; a sequence cut off by the end of
// the input ends the conversion successfully with the units so far.
bool UTF8ToUTF16(const char* bytes, int length, uint16_t* outUnits, int& outCount);

// UTF-16 to UTF-8 is the one converter the managed runtime uses too.
#include "platform/text/UTF16ToUTF8.h"
