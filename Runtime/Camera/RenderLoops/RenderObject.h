// One drawn material slot of a visible renderer, as the render loops sort
// and draw it.
#pragma once

#include <cstdint>

class Shader;
struct VisibleNode;
namespace Kovex
{
class Material;
}

const uint16_t kSubShaderNotChosen = 0x7FFF;
const uint16_t kSubShaderFlipFaces = 0x8000;
const int kQueueOpaqueLast = 2500;
const int kQueueTransparentEnd = 5000;

struct RenderObject
{
    Kovex::Material* material;
    int16_t queue;
    uint16_t subsetIndex;
    uint16_t subShaderIndex; // low 15 bits the sub-shader (0x7FFF: not chosen), top bit flipped faces
    uint16_t materialIndex;
    uint32_t lightmapIndices; // baked index low 16 bits, realtime high 16 bits
    int32_t staticBatchKey;
    float sortDistance; // larger is nearer
    float viewDepth;
    const VisibleNode* node;
    Shader* shader;
    int16_t secondaryOrder;
    uint32_t sortingKey;

    int GetSubShader() const { return subShaderIndex & kSubShaderNotChosen; }
    bool FlipsFaces() const { return (subShaderIndex & kSubShaderFlipFaces) != 0; }
};
