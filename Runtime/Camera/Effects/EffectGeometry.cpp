/*
 * Reserves, fills and draws one chunk of the device's dynamic vertex buffer for the screen
 * effects. Begin must succeed before the vertex and index pointers are written through, End then
 * reports how much was written, and Draw may follow as often as there are passes.
 */
#include "Runtime/Camera/Effects/EffectGeometry.h"

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"

namespace
{
VertexDeclaration* EffectDeclaration(GfxDevice& device)
{
    VertexChannelsLayout layout{};
    MakeDefaultChannelLayout(kEffectVertexChannels, DefaultChannelFormats, layout);
    return device.GetVertexDeclaration(layout);
}
} // namespace

bool EffectChunk::Begin(uint32_t vertexCount, uint32_t indexCount, int topology)
{
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    // The index pointer matters only when indices were asked for: a strip drawn without them
    // passes 0.
    if (!vbo.GetChunk(sizeof(EffectVertex), vertexCount, indexCount, topology, &m_Chunk) ||
        m_Chunk.vertexPointer == nullptr || (indexCount > 0 && m_Chunk.indexPointer == nullptr))
    {
        m_Chunk = DynamicVBOChunkHandle();
        return false;
    }
    return true;
}

void EffectChunk::End(uint32_t verticesWritten, uint32_t indicesWritten)
{
    GetGfxDevice().GetDynamicVBO().ReleaseChunk(m_Chunk, verticesWritten, indicesWritten);
}

void EffectChunk::Draw(const ChannelAssigns& channels, const DrawBuffersRange* range) const
{
    GfxDevice& device = GetGfxDevice();
    device.GetDynamicVBO().DrawChunk(m_Chunk, channels, kEffectVertexChannels, EffectDeclaration(device), range);
}

ColorRGBA32 EffectColorForColorSpace(ColorRGBA32 color)
{
    // Outside linear space the colour passes through. In it, a channel of 128 comes out as about
    // 55, rounded back to a byte.
    if (GetActiveColorSpace() != 1)
        return color;
    ColorRGBA32 linear = ColorRGBAf(GammaToLinearSpace(color.r / 255.0f), GammaToLinearSpace(color.g / 255.0f),
                                    GammaToLinearSpace(color.b / 255.0f), 1.0f)
                             .ToColorRGBA32();
    // The 1.0 given as alpha above is a placeholder; the caller's byte replaces it.
    linear.a = color.a;
    return linear;
}
