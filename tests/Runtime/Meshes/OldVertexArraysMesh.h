// The stored form of a mesh of class version 5, written field by field as
// it was, for the tests and the fuzz target of the mesh's safe read: the
// vertex arrays stand where the vertex data stands today.
#pragma once

#include <cstring>
#include <utility>

#include "Runtime/Meshes/MeshTransfer.h"

struct OldVertexArraysMesh
{
    static const char* GetTypeString() { return "Mesh"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.SetVersion(5);
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(compression, "m_MeshCompression");
        transfer.Align();
        // 16-bit indices are stored in the file's byte order.
        dynamic_array<uint8_t> indices(indexBuffer);
        if (transfer.NeedsByteSwap())
            for (size_t i = 0; i + 1 < indices.size(); i += 2)
                std::swap(indices[i], indices[i + 1]);
        transfer.Transfer(indices, "m_IndexBuffer");
        transfer.Align();
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(uv1, "m_UV1");
        transfer.Transfer(tangents, "m_Tangents");
        transfer.Transfer(normals, "m_Normals");
        transfer.Transfer(colors, "m_Colors");
    }

    TempString name = "old";
    dynamic_array<SubMesh> subMeshes;
    uint8_t compression = 0;
    dynamic_array<uint8_t> indexBuffer;
    dynamic_array<BoneInfluence> skin;
    dynamic_array<Vector3f> vertices, normals;
    dynamic_array<Vector2f> uv, uv1;
    dynamic_array<Vector4f> tangents;
    dynamic_array<ColorRGBA32> colors;
};
