// The keyword vocabularies of the lexer's start conditions.
#pragma once

#include <cstddef>

#include "Runtime/Shaders/Prismel/PrismelTokens.h"

namespace Prismel
{
struct KeywordEntry
{
    const char* name; // upper case
    int token;
    int value;
    unsigned conditions; // bit per StartCondition where the keyword is known
};

// The keyword a whole word is in the start condition (ASCII case ignored),
// or null.
const KeywordEntry* FindKeyword(const char* word, size_t length, StartCondition condition);
}
