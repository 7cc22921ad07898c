/*
 * Holds one shader ID and one channel pointer as a pair, without owning the channels.
 */
#include "Runtime/Shaders/Runtime/ScriptedPassCache.h"

namespace
{
int32_t g_ShaderInstanceID = 0;
const ChannelAssigns* g_Channels = nullptr;
}

namespace ScriptedPassCache
{
void Set(int32_t shaderInstanceID, const ChannelAssigns* channels)
{
    g_ShaderInstanceID = shaderInstanceID;
    g_Channels = channels;
}

const ChannelAssigns* GetChannels()
{
    return g_Channels;
}

int32_t GetShaderInstanceID()
{
    return g_ShaderInstanceID;
}

void Clear(int32_t shaderInstanceID)
{
    // A shader that goes away must not drop a pass that belongs to another.
    if (g_ShaderInstanceID != shaderInstanceID)
        return;
    g_ShaderInstanceID = 0;
    g_Channels = nullptr;
}
}
