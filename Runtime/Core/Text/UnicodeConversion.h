// Lenient conversion between UTF-8 and UTF-16 for text rendering and the
// immediate-mode GUI. Glyphs exist only for the basic plane: code points above
// U+FFFF (and encoded surrogates) become U+FFFD, never surrogate pairs.
#pragma once

#include <cstdint>

// outUnits must hold one unit per input byte. Returns false, with outCount 0,
// only when an ill-formed sequence is met; a sequence cut off by the end of
// the input ends the conversion successfully with the units so far.
bool UTF8ToUTF16(const char* bytes, int length, uint16_t* outUnits, int& outCount);

// outBytes must hold four bytes per input unit. A surrogate pair becomes one
// code point; a lone surrogate is encoded as its own value. Returns the byte
// length, also stored in outLength.
int UTF16ToUTF8(const uint16_t* units, int count, char* outBytes, int& outLength);
