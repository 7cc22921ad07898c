/*
 * Encodes rendering commands as bytes appended to m_Bytes, to be walked later by CommandReader in
 * the same order. Apart from Raw, each method fills the typed record of its command and hands it
 * to PutCommand, which adds the id, the padding and, for a drawing command that has one, the
 * property block. Nothing is drawn or looked up here. The stream holds no command lengths, so a
 * reader finds the next command only by knowing the exact size of the present one.
 */
#include "Runtime/Camera/RenderLoops/CommandBufferRecords.h"

using namespace cmdbuf;

namespace
{
void CopyFloats(float* destination, const float* source, int count)
{
    std::memcpy(destination, source, sizeof(float) * size_t(count));
}

// A drawing record with its object-to-world matrix filled in.
template <class T>
T WithMatrix(const float objectToWorld[16], T record)
{
    CopyFloats(record.objectToWorld, objectToWorld, 16);
    return record;
}
} // namespace

// Pads before the id but not between id and arguments, so the arguments must already have the
// layout of a record aligned to 4. From position 0, 6 bytes of arguments take 4 to 9, and the next
// command's own padding moves it to 12.
void CommandBufferWriter::Raw(uint32_t id, const void* arguments, size_t size)
{
    PadTo(m_Bytes, 4);
    PutBytes(m_Bytes, &id, 4);
    PutBytes(m_Bytes, arguments, size);
}

void CommandBufferWriter::DrawRenderer(int32_t renderer, int32_t material, int16_t subMesh, int16_t pass)
{
    PutCommand(m_Bytes, DrawRendererCmd{renderer, material, subMesh, pass});
}

void CommandBufferWriter::DrawMesh(const float objectToWorld[16], int32_t mesh, int32_t material, int16_t subMesh,
                                   int16_t pass, const uint8_t* block, uint32_t blockSize)
{
    // The empty braces stand for the matrix, which WithMatrix fills in. From position 0 with a
    // 10-byte block, the id and record end at 84, the block at 94 and the padding at 96; GetBlock
    // lands there too, as it rounds 10 up to 12.
    PutCommand(m_Bytes, WithMatrix(objectToWorld, DrawMeshCmd{{}, mesh, material, subMesh, pass, int32_t(blockSize)}),
               block);
}

void CommandBufferWriter::DrawProcedural(const float objectToWorld[16], int32_t material, int32_t pass,
                                         int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    // A block size of 0 tells the reader that no property block follows the record.
    PutCommand(m_Bytes, WithMatrix(objectToWorld,
                                   DrawProceduralCmd{{}, material, pass, topology, vertexCount, instanceCount, 0}));
}

void CommandBufferWriter::DrawProceduralIndirect(const float objectToWorld[16], int32_t material, int32_t pass,
                                                 int32_t topology, int32_t buffer, int32_t argumentOffset)
{
    PutCommand(m_Bytes, WithMatrix(objectToWorld,
                                   DrawProceduralIndirectCmd{{}, material, pass, topology, buffer, argumentOffset, 0}));
}

void CommandBufferWriter::SetRenderTarget(const RenderTargetRef& target, int32_t mip, int32_t face)
{
    PutCommand(m_Bytes, SetRenderTargetCmd{target, mip, face});
}

void CommandBufferWriter::SetRenderTargetMulti(int32_t count, const RenderTargetRef* colors,
                                               const RenderTargetRef& depth, int32_t mip, int32_t face)
{
    SetRenderTargetMultiCmd command{};
    command.count = count;
    // All eight slots are written because the record has a fixed size, but colors is read only
    // below count: with 3 targets, slots 3 to 7 get a default reference. Each reference is split
    // over three parallel arrays, which the record's Color(i) joins again.
    for (int i = 0; i < 8; ++i)
    {
        const RenderTargetRef color = i < count ? colors[i] : RenderTargetRef{};
        command.textureIDs[i] = color.textureInstanceID;
        command.builtinTypes[i] = color.builtinType;
        command.temporaryNameIDs[i] = color.temporaryNameID;
    }
    command.depth = depth;
    command.mip = mip;
    command.face = face;
    PutCommand(m_Bytes, command);
}

void CommandBufferWriter::Blit(const RenderTargetRef& source, const RenderTargetRef& destination, int32_t material,
                               int16_t pass)
{
    PutCommand(m_Bytes, BlitCmd{source, destination, material, pass, 0});
}

void CommandBufferWriter::ClearTarget(const float color[4], int32_t flags, float depth, int32_t stencil)
{
    ClearTargetCmd command{};
    CopyFloats(command.color, color, 4);
    command.flags = flags;
    command.depth = depth;
    command.stencil = stencil;
    PutCommand(m_Bytes, command);
}

void CommandBufferWriter::TempTextureGet(int32_t nameID, int32_t width, int32_t height, int32_t format,
                                         int32_t depthBits, int32_t filter, int32_t readWrite, int32_t antiAliasing)
{
    // Eight integers matched to the record's fields by position alone, so swapping two of them
    // would still compile.
    PutCommand(m_Bytes, TempTextureGetCmd{nameID, width, height, format, depthBits, filter, readWrite, antiAliasing});
}

void CommandBufferWriter::TempTextureRelease(int32_t nameID)
{
    PutCommand(m_Bytes, TempTextureReleaseCmd{nameID});
}

void CommandBufferWriter::GlobalFloat(int32_t nameID, float value)
{
    PutCommand(m_Bytes, GlobalFloatCmd{nameID, value});
}

void CommandBufferWriter::GlobalVector(int32_t nameID, const float value[4])
{
    GlobalVectorCmd command{};
    command.nameID = nameID;
    CopyFloats(command.value, value, 4);
    PutCommand(m_Bytes, command);
}

void CommandBufferWriter::GlobalMatrix(int32_t nameID, const float value[16])
{
    GlobalMatrixCmd command{};
    command.nameID = nameID;
    CopyFloats(command.value, value, 16);
    PutCommand(m_Bytes, command);
}

void CommandBufferWriter::SetGlobalTexture(int32_t nameID, const RenderTargetRef& texture)
{
    PutCommand(m_Bytes, SetGlobalTextureCmd{nameID, texture});
}

void CommandBufferWriter::ShadowSamplingMode(const RenderTargetRef& shadowMap, int32_t mode)
{
    PutCommand(m_Bytes, ShadowSamplingModeCmd{shadowMap, mode});
}

void CommandBufferWriter::PluginCallback(void (*callback)(int), int32_t eventID)
{
    // The function's address itself goes into the stream, so the bytes mean something only within
    // the running process. The record is aligned to 8: an id at 0 is followed by 4 bytes of
    // padding, an id at 4 by none.
    PutCommand(m_Bytes, PluginCallbackCmd{callback, eventID, 0});
}
