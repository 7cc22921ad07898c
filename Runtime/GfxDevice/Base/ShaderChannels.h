// Vertex channel numbers shared with meshes, and the record that binds mesh
// channels to shader inputs.
#pragma once

#include <cstdint>

enum ShaderChannel : int
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
    kShaderChannelCount = 8,
};

enum : int
{
    kMaxShaderInputs = 28,
};

struct ChannelAssigns
{
    uint32_t targetMap; // bit i: shader input i is bound
    uint32_t sourceMap; // bit c: channel c feeds some input
    int8_t channels[kMaxShaderInputs];

    ChannelAssigns();
    void Bind(int sourceChannel, int targetInput);
    void Clear();
    int GetSourceForTarget(int targetInput) const
    {
        return targetInput >= 0 && targetInput < kMaxShaderInputs ? channels[targetInput] : -1;
    }
    bool operator==(const ChannelAssigns& other) const;
};
static_assert(sizeof(ChannelAssigns) == 36, "channel assigns travel by value in command records");

// The channel of a name compared upper-cased with VERTEX, NORMAL, COLOR,
// TEXCOORD, TEXCOORD1-3 and TANGENT; -1 when none matches.
int GetShaderChannelFromName(const char* name);
