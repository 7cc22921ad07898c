// Two small loops that draw a set of objects without lighting: the
// replacement pass draws each object with the sub-shader of a replacement
// shader chosen by a tag, the depth pass draws each opaque object with its
// shadow-caster pass. Each copies the render nodes it needs and the pass
// context, sorts its entries with job help and draws once the sort is done.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Camera/RenderLoops/RenderObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class Shader;
struct ShaderPassContext;
struct VisibleNode;

struct ReplacementPassEntry
{
    uint32_t key;
    int32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;
    int32_t materialIndex;
    float lodFade;
    uint32_t sortingKey;
    uint16_t secondaryOrder;
};

struct DepthPassEntry
{
    uint32_t key;
    int32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;
    int32_t materialIndex;
    float lodFade;
};

struct ReplacementSettings
{
    Shader* shader = nullptr;
    int32_t tagID = -1;
};

// Sub-shader (5 bits), static-batch key (8), depth bits 22-31 (10), material
// instance ID bits 1-5 (5), then 4 zero bits.
uint32_t MakeReplacementSortKey(int subShaderIndex, int32_t staticBatchKey, float depth, int32_t materialInstanceID);

// Draws the visible nodes with the replacement shader's sub-shader of each
// material's tag value (depth-normals of the camera).
void RenderReplacementFromCullResults(const dynamic_array<VisibleNode>& nodes, Shader& shader, const char* tagName,
                                      ShaderPassContext& context);
void RenderReplacementFromObjects(const dynamic_array<RenderObject>& objects, Shader& shader, const char* tagName,
                                  ShaderPassContext& context);
// Draws the opaque objects with their shadow-caster passes (the camera's
// depth texture).
void RenderDepthFromCullResults(const dynamic_array<VisibleNode>& nodes, const ReplacementSettings& settings,
                                int noDynamicBatching, ShaderPassContext& context);
void RenderDepthFromObjects(const dynamic_array<RenderObject>& objects, const ReplacementSettings& settings,
                            int noDynamicBatching, ShaderPassContext& context);
