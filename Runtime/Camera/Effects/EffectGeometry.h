// The vertices the screen effects draw (halos, flares, GUI textures):
// position, colour and one texture coordinate, 24 bytes each, written into
// a chunk of the device's dynamic vertex buffer and drawn with the pass
// just set.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

struct ChannelAssigns;

struct EffectVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(EffectVertex) == 24, "effect vertices are 24 bytes");

// Position, colour and the first texture coordinate.
constexpr uint32_t kEffectVertexChannels = 13;

class EffectChunk
{
public:
    // False when the device gives no chunk: nothing is drawn then.
    bool Begin(uint32_t vertexCount, uint32_t indexCount, int topology);
    EffectVertex* Vertices() const { return static_cast<EffectVertex*>(m_Chunk.vertexPointer); }
    uint16_t* Indices() const { return static_cast<uint16_t*>(m_Chunk.indexPointer); }
    void End(uint32_t verticesWritten, uint32_t indicesWritten);
    // Draws the whole chunk, or a range of it, with the channels of the
    // pass just set.
    void Draw(const ChannelAssigns& channels, const DrawBuffersRange* range = nullptr) const;

private:
    DynamicVBOChunkHandle m_Chunk;
};

// In linear colour space the red, green and blue bytes are taken from
// sRGB to linear; alpha stays.
ColorRGBA32 EffectColorForColorSpace(ColorRGBA32 color);
