/*
 * Records which mesh channel feeds each shader input and turns channel names into numbers.
 * Construction clears the record, Bind fills one input at a time, and equality compares both masks
 * and the table.
 */
#include "Runtime/GfxDevice/Base/ShaderChannels.h"

#include <cctype>
#include <cstring>

ChannelAssigns::ChannelAssigns()
{
    Clear();
}

void ChannelAssigns::Clear()
{
    targetMap = 0;
    sourceMap = 0;
    // Every byte becomes 0xFF, which int8_t reads as -1, the value of kShaderChannelNone.
    memset(channels, -1, sizeof(channels));
}

void ChannelAssigns::Bind(int sourceChannel, int targetInput)
{
    if (targetInput >= 0 && targetInput < kMaxShaderInputs)
    {
        // Bind(3, 5) stores 3 in entry 5, then sets targetMap bit 0x20 and sourceMap bit 0x8.
        channels[targetInput] = static_cast<int8_t>(sourceChannel);
        targetMap |= 1u << targetInput;
    }
    // A channel outside the mask's range sets its top bit.
    sourceMap |= sourceChannel >= 0 && sourceChannel < 31 ? 1u << sourceChannel : 1u << 31;
}

bool ChannelAssigns::operator==(const ChannelAssigns& other) const
{
    return targetMap == other.targetMap && sourceMap == other.sourceMap &&
           memcmp(channels, other.channels, sizeof(channels)) == 0;
}

int GetShaderChannelFromName(const char* name)
{
    // The order must follow ShaderChannel, since the position found is returned: texcoord1 gives
    // 4.
    static const char* const kNames[kShaderChannelCount] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                                            "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
    if (name == nullptr)
        return -1;
    char upper[16];
    size_t length = strlen(name);
    if (length >= sizeof(upper))
        return -1;
    // The <= also copies the terminator that strcmp needs.
    for (size_t i = 0; i <= length; ++i)
        upper[i] = static_cast<char>(toupper(static_cast<unsigned char>(name[i])));
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (strcmp(upper, kNames[i]) == 0)
            return i;
    return -1;
}
