// The quantised form of a mesh: every attribute packed to a few bits per
// component. Written in place of the plain vertex, index and skin data when a
// mesh has a compression level, and decoded back into the mesh when read.
// Decoding checks every count against the vertex count and the bytes before
// it writes anything; a form that does not add up is refused whole.
#pragma once

#include <cstdint>

#include "Runtime/Meshes/PackedBitVectors.h"

class Mesh;

struct MeshCompressionSettings
{
    int32_t vertexBits;
    int32_t normalBits;
    int32_t uvBits;
    int32_t colorBits;
};

// Levels 0..3; level 0 (and anything above 3) is stored uncompressed.
MeshCompressionSettings GetMeshCompressionSettings(int level);

struct CompressedMesh
{
    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    uint32_t m_UVInfo = 0;

    bool CheckCounts() const;
    // False (mesh untouched, "Corrupt compressed mesh" reported) when the
    // form does not add up.
    bool Decompress(Mesh& mesh) const;
    void Compress(Mesh& mesh, const MeshCompressionSettings& settings);

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Vertices);
        TRANSFER(m_UV);
        TRANSFER(m_Normals);
        TRANSFER(m_Tangents);
        TRANSFER(m_Weights);
        TRANSFER(m_NormalSigns);
        TRANSFER(m_TangentSigns);
        TRANSFER(m_FloatColors);
        TRANSFER(m_BoneIndices);
        TRANSFER(m_Triangles);
        TRANSFER(m_UVInfo);
    }
};
