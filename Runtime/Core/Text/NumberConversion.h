// Number texts. These readers do not validate: they read as far as the text
// looks like a number and stop there, as the shader lexer and the settings
// readers expect.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"

// "%i".
EngineString IntToString(int value);

// Decimal integer with optional leading blanks and sign; 0 when there is none.
long StringToLong(const char* text);

// An optional sign, decimal digits and an optional '.' with fraction digits;
// no exponent. The digits are summed in double precision and the result
// returned as a float. consumed (when given) receives the number of characters
// read, a '.' without digits after it included.
float SimpleStringToFloat(const char* text, int* consumed = nullptr);
