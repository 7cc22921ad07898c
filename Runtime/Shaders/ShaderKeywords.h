// Shader keywords: names that select among compiled variants, turned into
// indices 0..127 by one process-wide map (31 fixed built-ins first, then in
// order of first registration), and keyword combinations as 128-bit sets.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"

const int kMaxShaderKeywords = 128;
const int kBuiltinShaderKeywordCount = 31;
// What Create answers for a keyword the full map refuses.
const int kInvalidShaderKeyword = -1;

enum BuiltinShaderKeyword : int
{
    kShaderKeywordSpot = 0,
    kShaderKeywordShadowsScreen = 7,
    kShaderKeywordShadowsNative = 11,
    kShaderKeywordFogLinear = 20,
    kShaderKeywordFogExp = 21,
    kShaderKeywordFogExp2 = 22,
};

struct ShaderKeywordSet
{
    uint64_t words[2] = {0, 0};

    void Enable(int index)
    {
        if (InRange(index))
            words[index >> 6] |= uint64_t(1) << (index & 63);
    }
    void Disable(int index)
    {
        if (InRange(index))
            words[index >> 6] &= ~(uint64_t(1) << (index & 63));
    }
    bool IsEnabled(int index) const { return InRange(index) && ((words[index >> 6] >> (index & 63)) & 1) != 0; }
    void Reset() { words[0] = words[1] = 0; }
    bool IsEmpty() const { return (words[0] | words[1]) == 0; }
    int Count() const { return __builtin_popcountll(words[0]) + __builtin_popcountll(words[1]); }

    bool operator==(const ShaderKeywordSet& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1];
    }
    bool operator!=(const ShaderKeywordSet& other) const { return !(*this == other); }

private:
    static bool InRange(int index) { return index >= 0 && index < kMaxShaderKeywords; }
};

namespace ShaderKeywordMap
{
void Initialize();
void Cleanup();
bool Exists();
// The keyword's index, registering a new name while fewer than 128 are
// registered. A new name beyond that is refused: the limit message is
// reported once and the answer is kInvalidShaderKeyword.
int Create(const char* name);
// The name registered with that index, "" when none; creates the map when
// absent.
const char* GetKeywordName(int index);
int Count();
}

// Space-separated keyword text (byte 0x20 only) into a set, registering the
// names; refused names set no bit.
ShaderKeywordSet ParseKeywordSet(const char* text);
// The set's names, sorted byte-wise.
void KeywordSetToNames(const ShaderKeywordSet& set, dynamic_array<EngineString>& names);
// The sorted names joined by single spaces.
EngineString KeywordSetToString(const ShaderKeywordSet& set);
