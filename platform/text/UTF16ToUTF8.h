// UTF-16 to UTF-8, the one converter of the engine and the managed runtime:
// a surrogate pair becomes its code point, and a lone surrogate (half a
// pair, as cutting a string between its units leaves it) becomes U+FFFD,
// so the output is always well-formed UTF-8.
#pragma once

#include <cstdint>

// Three bytes per input unit always suffice (a pair takes four for two).
constexpr int kUTF8BytesPerUTF16Unit = 3;

// outBytes must hold kUTF8BytesPerUTF16Unit bytes per input unit. Returns
// the byte length, also stored in outLength.
int UTF16ToUTF8(const uint16_t* units, int count, char* outBytes, int& outLength);
