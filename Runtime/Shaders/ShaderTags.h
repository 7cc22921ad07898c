// Shader tag names and values as 32-bit IDs: one process-wide registry,
// compared ASCII case-insensitively, each string keeping the spelling of its
// first registration; twelve fixed tags come first.
#pragma once

#include <cstdint>

enum ShaderTagID : int32_t
{
    kShaderTagLightMode = 0,
    kShaderTagShadowCaster = 1,
    kShaderTagShadowCollector = 2,
    kShaderTagVertex = 3,
    kShaderTagVertexLM = 4,
    kShaderTagVertexLMRGBM = 5,
    kShaderTagTrue = 6,
    kShaderTagQueue = 7,
    kShaderTagRequireOptions = 8,
    kShaderTagForceNoShadowCasting = 9,
    kShaderTagIgnoreProjector = 10,
    kShaderTagShadowSupport = 11,
};

void InitShaderTags();
void CleanupShaderTags();
int32_t GetShaderTagID(const char* text);
const char* GetShaderTagName(int32_t id);
