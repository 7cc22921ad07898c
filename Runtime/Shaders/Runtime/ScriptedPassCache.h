// The pass a script set last (Material.SetPass) for its immediate-mode
// drawing: the shader it belongs to and that pass's channels. The channels
// live in the shader's runtime objects, so the shader empties the cache
// whenever it destroys them.
#pragma once

#include <cstdint>

struct ChannelAssigns;

namespace ScriptedPassCache
{
void Set(int32_t shaderInstanceID, const ChannelAssigns* channels);
// Null when no pass is set or its shader has dropped it.
const ChannelAssigns* GetChannels();
int32_t GetShaderInstanceID();
// Empties the cache when it holds that shader's pass.
void Clear(int32_t shaderInstanceID);
}
