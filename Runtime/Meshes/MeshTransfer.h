// The persistent form of a mesh (class version 8, and the safe read of the
// old per-channel vertex arrays of version 5 and earlier) and of its nested
// records, for every transfer kind. Included by the file that instantiates
// it for the engine's kinds, and by writers of the other byte order (tests).
// Both the plain group (index buffer, skin, vertex data) and the compressed
// form are always in the stream; the one not in use is empty.
#pragma once

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexDataTransfer.h"
#include "Runtime/Serialize/AlignedArrayTransfer.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SwapEndianBytes.h"

// Used only as types to compare with, so the declarations are enough and the full headers are not
// pulled in.
class SafeReadTransfer;
class StreamWriteTransfer;

// The order of the fields is their order in the stream, so a change to it or to the set of fields
// needs a new version and a path for the old one.
template <class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(firstByte);
    TRANSFER(indexCount);
    TRANSFER(topology);
    TRANSFER(firstVertex);
    TRANSFER(vertexCount);
    TRANSFER(localAABB);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Version 1 had a strip flag in place of the topology. It is read after the current fields
        // and sets the topology only if it was really found, so 1 becomes a triangle strip and 0 a
        // triangle list.
        if (transfer.IsOldVersion(1))
        {
            uint32_t isTriStrip = 0;
            TRANSFER(isTriStrip);
            if (transfer.DidReadLastField())
                topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
    }
}

// The two arrays go out as eight separate fields, the four weights before the four indices. The
// bracketed names are part of the stored form and must stay as they are.
template <class TransferFunction>
void BoneInfluence::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(weight[0], "weight[0]");
    transfer.Transfer(weight[1], "weight[1]");
    transfer.Transfer(weight[2], "weight[2]");
    transfer.Transfer(weight[3], "weight[3]");
    transfer.Transfer(boneIndex[0], "boneIndex[0]");
    transfer.Transfer(boneIndex[1], "boneIndex[1]");
    transfer.Transfer(boneIndex[2], "boneIndex[2]");
    transfer.Transfer(boneIndex[3], "boneIndex[3]");
}

template <class TransferFunction>
void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    TRANSFER_WITH_FLAGS(vertex, kMetaFlowStyle);
    TRANSFER_WITH_FLAGS(normal, kMetaFlowStyle);
    TRANSFER_WITH_FLAGS(tangent, kMetaFlowStyle);
    // The mesh vertex that the three offsets belong to; RecalculateBounds adds the position offset
    // to that vertex.
    TRANSFER(index);
}

template <class TransferFunction>
void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    TRANSFER(firstVertex);
    TRANSFER(vertexCount);
    TRANSFER(hasNormals);
    TRANSFER(hasTangents);
    // The two flags end the record, so padding is needed to bring the next one back to an aligned
    // position.
    transfer.Align();
}

template <class TransferFunction>
void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    // The name passes through a temporary string in both directions. Only a reading transfer
    // copies it back, under the String label, because the temporary ends with this call.
    TempString text(name.c_str());
    transfer.Transfer(text, "name");
    if constexpr (TransferFunction::kIsReading)
        name.assign(text.c_str(), MemLabel::String);
    TRANSFER(nameHash);
    TRANSFER(frameIndex);
    TRANSFER(frameCount);
}

template <class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer)
{
    TRANSFER(vertices);
    TRANSFER(shapes);
    TRANSFER(channels);
    TRANSFER(fullWeights);
}

namespace MeshTransferDetail
{
// Copies the first `count` items of one old vertex array into a channel of
// the default format; a channel held in another format is left as it is.
inline void CopyIntoChannel(Mesh& mesh, int channel, int format, int dimension, const void* items, size_t itemSize,
                            size_t count)
{
    uint32_t stride = 0;
    uint8_t* to = mesh.GetChannelBegin(channel, format, dimension, stride);
    if (to == nullptr)
        return;
    const uint8_t* from = static_cast<const uint8_t*>(items);
    // The source is packed while the target steps by the stride of its stream: 12-byte positions
    // in a 32-byte vertex land at offsets 0, 32, 64 and so on from the channel's start.
    for (size_t i = 0; i < count; ++i, to += stride, from += itemSize)
        std::memcpy(to, from, itemSize);
}

// Class versions 5 and earlier kept one array per vertex channel instead of
// the vertex data; only the safe read meets them.
template <class TransferFunction>
void TransferOldVertexArrays(Mesh& mesh, TransferFunction& transfer)
{
    dynamic_array<Vector3f> vertices(MemLabel::TempAlloc), normals(MemLabel::TempAlloc);
    dynamic_array<Vector2f> uv(MemLabel::TempAlloc), uv1(MemLabel::TempAlloc);
    dynamic_array<Vector4f> tangents(MemLabel::TempAlloc);
    dynamic_array<ColorRGBA32> colors(MemLabel::TempAlloc);
    transfer.Transfer(vertices, "m_Vertices", kMetaInternalNode);
    transfer.Transfer(uv, "m_UV", kMetaInternalNode);
    transfer.Transfer(uv1, "m_UV1", kMetaInternalNode);
    transfer.Transfer(tangents, "m_Tangents", kMetaInternalNode);
    transfer.Transfer(normals, "m_Normals", kMetaInternalNode);
    transfer.Transfer(colors, "m_Colors", kMetaInternalNode);

    // The positions alone decide the vertex count; the other arrays only decide which channels
    // exist.
    const size_t count = vertices.size();
    uint32_t channels = 0;
    if (count > 0)
        channels |= 1u << kShaderChannelVertex;
    if (!normals.empty())
        channels |= 1u << kShaderChannelNormal;
    if (!colors.empty())
        channels |= 1u << kShaderChannelColor;
    if (!uv.empty())
        channels |= 1u << kShaderChannelTexCoord0;
    if (!uv1.empty())
        channels |= 1u << kShaderChannelTexCoord1;
    if (!tangents.empty())
        channels |= 1u << kShaderChannelTangent;
    // A mesh that already has this count and exactly these channels keeps its layout, and just its
    // values are replaced.
    if (mesh.GetVertexCount() != count || mesh.GetAvailableChannels() != channels)
        mesh.FormatVertices(static_cast<uint32_t>(count), channels, 0, DefaultChannelFormats);
    // If the vertex data did not take the wanted size, copying count items would run past it.
    if (mesh.GetVertexCount() != count)
        return;

    CopyIntoChannel(mesh, kShaderChannelVertex, kChannelFormatFloat, 3, vertices.data(), sizeof(Vector3f), count);
    // A longer array is cut to the vertex count and a shorter one fills only the front: with 4
    // positions and 3 normals, three normals are copied. An array that was absent has size zero
    // and copies nothing.
    CopyIntoChannel(mesh, kShaderChannelNormal, kChannelFormatFloat, 3, normals.data(), sizeof(Vector3f),
                    std::min(count, normals.size()));
    CopyIntoChannel(mesh, kShaderChannelTexCoord0, kChannelFormatFloat, 2, uv.data(), sizeof(Vector2f),
                    std::min(count, uv.size()));
    CopyIntoChannel(mesh, kShaderChannelTexCoord1, kChannelFormatFloat, 2, uv1.data(), sizeof(Vector2f),
                    std::min(count, uv1.size()));
    CopyIntoChannel(mesh, kShaderChannelTangent, kChannelFormatFloat, 4, tangents.data(), sizeof(Vector4f),
                    std::min(count, tangents.size()));
    CopyIntoChannel(mesh, kShaderChannelColor, kChannelFormatColor, 1, colors.data(), sizeof(ColorRGBA32),
                    std::min(count, colors.size()));
}
} // namespace MeshTransferDetail

// Reads or writes the mesh through one sequence of fields, so both directions stay in step. The
// sub-meshes and settings come first, then the geometry in its plain or compressed form, then the
// bounds and collision data.
template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsWriting && !std::is_same_v<TransferFunction, StreamWriteTransfer>)
    {
        // A writer of the other byte order (tests only): the name as the
        // named object's own transfer writes it.
        TempString name(GetName());
        transfer.Transfer(name, KOVEX_COMMON_STRING("m_Name"), kMetaInternalNode);
    }
    else
        NamedObject::Transfer(transfer);
    transfer.SetVersion(8);
    bool oldVertexArrays = false;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        oldVertexArrays = transfer.IsVersionSmallerOrEqual(5);
    // Reading writes into the shared data, so the mesh needs its own copy first. The reference to
    // that data below must be taken after this, as unsharing can replace the object.
    UnshareMeshData();
    // Remembered and cleared, so that everything up to the restore below, Compress and Decompress
    // included, sees the mesh with the flag down.
    const bool deviceOrder = (m_StateBits & kMeshColorsInDeviceOrder) != 0;
    m_StateBits &= ~kMeshColorsInDeviceOrder;

    SharedMeshData& shared = *m_SharedData;
    transfer.Transfer(shared.m_SubMeshes, "m_SubMeshes", kMetaInternalNode);
    transfer.Transfer(m_Shapes, "m_Shapes", kMetaInternalNode);
    transfer.Transfer(shared.m_BindPose, "m_BindPose", kMetaInternalNode);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMetaInternalNode);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMetaInternalNode);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMetaInternalNode);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kMetaInternalNode);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMetaInternalNode);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaInternalNode);
    transfer.Align();

    // Must come after m_MeshCompression has been transferred, because a reader decides by the
    // value from the stream. An object copy takes the plain form whatever the setting, which
    // avoids packing and unpacking the geometry.
    const bool plain = m_MeshCompression == 0 || (transfer.GetFlags() & kTransferForObjectCopy) != 0;
    if (plain)
    {
        if constexpr (TransferFunction::kIsWriting)
        {
            if (transfer.NeedsByteSwap())
            {
                // The bytes are swapped in a copy so that the mesh being written keeps its own
                // indices usable. Each pair is exchanged, turning 01 02 into 02 01, and an odd
                // last byte is left alone.
                dynamic_array<uint8_t> swapped(shared.m_IndexBuffer);
                for (size_t i = 0; i + 1 < swapped.size(); i += 2)
                    std::swap(swapped[i], swapped[i + 1]);
                TransferAlignedArray(transfer, swapped, "m_IndexBuffer", kMetaInternalNode);
            }
            else
                TransferAlignedArray(transfer, shared.m_IndexBuffer, "m_IndexBuffer", kMetaInternalNode);
        }
        else
            TransferAlignedArray(transfer, shared.m_IndexBuffer, "m_IndexBuffer", kMetaInternalNode);
        // The array is transferred as bytes, which carry no byte order, so the 16-bit indices are
        // turned round once they are all in.
        if constexpr (TransferFunction::kIsReading)
            if (transfer.NeedsByteSwap())
                SwapIndexBufferEndianness();
        transfer.Transfer(shared.m_Skin, "m_Skin", kMetaInternalNode);
        bool vertexData = true;
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        {
            if (oldVertexArrays)
            {
                // The old arrays take the place of m_VertexData, so just one of the two is read.
                MeshTransferDetail::TransferOldVertexArrays(*this, transfer);
                vertexData = false;
            }
        }
        if (vertexData)
        {
            transfer.Transfer(shared.m_VertexData, "m_VertexData", kMetaInternalNode);
            if constexpr (TransferFunction::kIsReading)
                if (transfer.NeedsByteSwap())
                    shared.m_VertexData.SwapEndianness();
        }
    }
    else
    {
        dynamic_array<uint8_t> indexBuffer(MemLabel::TempAlloc);
        dynamic_array<BoneInfluence> skin(MemLabel::TempAlloc);
        VertexData vertexData;
        TransferAlignedArray(transfer, indexBuffer, "m_IndexBuffer", kMetaInternalNode);
        transfer.Transfer(skin, "m_Skin", kMetaInternalNode);
        transfer.Transfer(vertexData, "m_VertexData", kMetaInternalNode);
    }
    transfer.Align();

    CompressedMesh compressed;
    // Packed only when the compressed form is in use; otherwise the object goes out as
    // constructed.
    if constexpr (TransferFunction::kIsWriting)
        if (!plain)
            compressed.Compress(*this, GetMeshCompressionSettings(m_MeshCompression));
    transfer.Transfer(compressed, "m_CompressedMesh", kMetaInternalNode);
    if constexpr (TransferFunction::kIsReading)
    {
        // The safe read may meet data without this field. Decompress is then skipped, so an empty
        // object does not overwrite the mesh.
        bool found = true;
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            found = transfer.DidReadLastField();
        if (!plain && found)
            compressed.Decompress(*this);
        // The sub-mesh ranges were read before the buffers they point into, so they can be checked
        // against the data only here, after either form has been loaded.
        KeepSubMeshesInsideData();
    }
    if (deviceOrder)
        m_StateBits |= kMeshColorsInDeviceOrder;

    // Transferred after the geometry, so the stored box is the one that stays, even if filling the
    // mesh changed it.
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMetaInternalNode);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMetaInternalNode);

    // A writer sends both arrays empty. A reader hands over what it found, and the buffers last
    // only for that call.
    dynamic_array<uint8_t> bakedConvex(MemLabel::TempAlloc), bakedTriangle(MemLabel::TempAlloc);
    TransferAlignedArray(transfer, bakedConvex, "m_BakedConvexCollisionMesh", kMetaInternalNode);
    TransferAlignedArray(transfer, bakedTriangle, "m_BakedTriangleCollisionMesh", kMetaInternalNode);
    if constexpr (TransferFunction::kIsReading)
        CreateCollisionMeshesFromBakedData(bakedConvex, bakedTriangle);
}
