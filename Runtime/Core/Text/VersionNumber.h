// Version texts such as "5.3.1f1" encoded as one 32-bit value whose order is
// the order of the versions: major as two digits, minor, patch, release type
// and a three-digit build number, each in its own 4-bit position.
#pragma once

#include <cstdint>

// Empty or null text gives 0. A text that ends early gets type 'r' and
// number 0; characters where a digit belongs count as 0.
int32_t VersionStringToNumber(const char* text);
