// Bytes as hex digits and back (hashes and identifiers in texts).
#pragma once

#include <cstddef>
#include <string_view>

#include "Runtime/Core/Strings/EngineString.h"

// Two characters per byte, high digit first, without validation: a character
// up to '9' counts c - 48, one up to 'Z' c - 55, any other c - 87. Reading stops
// where the text ends; bytes it does not reach are left as they are.
void HexStringToBytes(std::string_view text, size_t byteCount, void* out);

// Two lower-case digits per byte, high digit first: 2 x count characters, no
// terminator.
void BytesToHex(const void* bytes, size_t count, char* out);
EngineString BytesToHexString(const void* bytes, size_t count);
