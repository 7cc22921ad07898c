// Meshes of class version 5 and earlier kept one array per vertex channel
// instead of the vertex data; the safe read turns them into channels.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Meshes/MeshTransfer.h"
#include "tests/Runtime/Meshes/MeshTestSupport.h"
#include "tests/Runtime/Meshes/OldVertexArraysMesh.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// The floats of a channel held as floats, `dimension` per vertex.
std::vector<float> OldMeshChannelFloats(const Mesh& mesh, int channel, int dimension)
{
    // Stays empty when GetChannelBegin gives null, so comparing a missing channel with expected
    // floats fails the test instead of reading through a null pointer.
    std::vector<float> values;
    uint32_t stride = 0;
    const uint8_t* at = mesh.GetChannelBegin(channel, kChannelFormatFloat, dimension, stride);
    // Steps by the stride the mesh reports rather than by the item size, so the result is packed
    // whether or not other channels lie between the items.
    for (uint32_t v = 0; at != nullptr && v < mesh.GetVertexCount(); ++v, at += stride)
    {
        // Four floats is the widest item this can hold; a larger dimension would write past the
        // array.
        float item[4];
        std::memcpy(item, at, sizeof(float) * dimension);
        values.insert(values.end(), item, item + dimension);
    }
    return values;
}

// Views an array of vectors as one run of floats, to compare with what OldMeshChannelFloats
// returns. The count is in floats, not vectors: ten Vector3f need 30. Callers pass the address of
// the first x, so the array must not be empty and its elements must be packed without padding.
std::vector<float> OldMeshFloats(const float* items, size_t count)
{
    return std::vector<float>(items, items + count);
}

class MeshOldVertexArraysTest : public MeshTest
{
protected:
    // Ten vertices with positions and normals, four texture coordinates.
    static OldVertexArraysMesh TenVertices()
    {
        OldVertexArraysMesh old;
        for (int i = 0; i < 10; ++i)
        {
            // Each position differs, vertex 3 being (3, 6, 0.5), so a shifted vertex or swapped
            // component shows in the comparison.
            old.vertices.push_back(Vector3f(float(i), float(2 * i), 0.5f));
            old.normals.push_back(Vector3f(0, 0, i % 2 == 0 ? 1.0f : -1.0f));
        }
        // Six entries fewer than there are vertices: (0, 1), (0.25, 0.75), (0.5, 0.5) and (0.75,
        // 0.25). This is the short array whose handling the first test checks.
        for (int i = 0; i < 4; ++i)
            old.uv.push_back(Vector2f(0.25f * float(i), 1.0f - 0.25f * float(i)));
        const uint16_t indices[3] = {0, 1, 2};
        // The index buffer is sized in bytes, so three 16-bit indices take 6.
        old.indexBuffer.resize_initialized(sizeof indices, 0);
        std::memcpy(old.indexBuffer.data(), indices, sizeof indices);
        SubMesh sub;
        sub.indexCount = 3;
        sub.vertexCount = 10;
        old.subMeshes.push_back(sub);
        return old;
    }

    // Builds the type tree from the old object, so the safe read matches the mesh against the old
    // layout and not its own. Passing a mesh in `into` reads over what it already holds; otherwise
    // a new one is made.
    Mesh* ReadOld(OldVertexArraysMesh& old, bool swapped, Mesh* into = nullptr)
    {
        TypeTree tree;
        BuildTypeTree(old, tree);
        Mesh* mesh = into != nullptr ? into : MakeMesh();
        if (swapped)
            SafeRead(*mesh, tree, WriteStreamSwapped(old), kTransferSwapEndian);
        else
            SafeRead(*mesh, tree, WriteStream(old));
        return mesh;
    }
};

TEST_F(MeshOldVertexArraysTest, TheArraysBecomeChannelsAndShortArraysFillTheFirstVertices)
{
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "other byte order" : "own byte order");
        OldVertexArraysMesh old = TenVertices();
        Mesh* mesh = ReadOld(old, swapped);
        ASSERT_EQ(mesh->GetVertexCount(), 10u);
        // Comparing the whole mask also proves that the arrays left empty, such as tangents and
        // colours, made no channel.
        EXPECT_EQ(mesh->GetAvailableChannels(),
                  (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0));
        EXPECT_EQ(OldMeshChannelFloats(*mesh, kShaderChannelVertex, 3),
                  OldMeshFloats(&old.vertices[0].x, 3 * old.vertices.size()));
        EXPECT_EQ(OldMeshChannelFloats(*mesh, kShaderChannelNormal, 3),
                  OldMeshFloats(&old.normals[0].x, 3 * old.normals.size()));
        const std::vector<float> uv = OldMeshChannelFloats(*mesh, kShaderChannelTexCoord0, 2);
        // The channel spans all ten vertices at two floats each, although only four coordinates
        // were stored. Just the first 8 floats are compared with the source.
        ASSERT_EQ(uv.size(), 20u);
        EXPECT_EQ(std::vector<float>(uv.begin(), uv.begin() + 8), OldMeshFloats(&old.uv[0].x, 8));
        // The index buffer and the sub-mesh are read as usual.
        ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 3u);
        ASSERT_EQ(mesh->GetIndexBuffer().size(), 6u);
        uint16_t indices[3];
        std::memcpy(indices, mesh->GetIndexBuffer().data(), sizeof indices);
        EXPECT_EQ(indices[2], 2u);
    }
}

TEST_F(MeshOldVertexArraysTest, EveryChannelIsCopiedAndColourBytesKeepTheirStoredOrder)
{
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "other byte order" : "own byte order");
        OldVertexArraysMesh old;
        for (int i = 0; i < 3; ++i)
        {
            old.vertices.push_back(Vector3f(float(i), 1, 2));
            old.normals.push_back(Vector3f(1, 0, 0));
            old.uv.push_back(Vector2f(float(i), 0));
            old.uv1.push_back(Vector2f(0, float(i)));
            old.tangents.push_back(Vector4f(0, 1, 0, -1));
            // The four bytes of a colour all differ, 11, 12, 13, 14 for vertex 1, so a colour
            // swapped as one 32-bit word would come out as 14, 13, 12, 11 and fail.
            old.colors.push_back(
                ColorRGBA32(uint8_t(10 * i + 1), uint8_t(10 * i + 2), uint8_t(10 * i + 3), uint8_t(10 * i + 4)));
        }
        Mesh* mesh = ReadOld(old, swapped);
        ASSERT_EQ(mesh->GetVertexCount(), 3u);
        EXPECT_EQ(mesh->GetAvailableChannels(), (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                                    (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                                                    (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelTangent));
        EXPECT_EQ(OldMeshChannelFloats(*mesh, kShaderChannelTexCoord1, 2), OldMeshFloats(&old.uv1[0].x, 6));
        EXPECT_EQ(OldMeshChannelFloats(*mesh, kShaderChannelTangent, 4), OldMeshFloats(&old.tangents[0].x, 12));
        uint32_t stride = 0;
        // The colour channel is asked for as one item per vertex, not four, and that item is
        // compared as four raw bytes.
        const uint8_t* color = mesh->GetChannelBegin(kShaderChannelColor, kChannelFormatColor, 1, stride);
        ASSERT_NE(color, nullptr);
        for (int i = 0; i < 3; ++i, color += stride)
        {
            const uint8_t expected[4] = {uint8_t(10 * i + 1), uint8_t(10 * i + 2), uint8_t(10 * i + 3),
                                         uint8_t(10 * i + 4)};
            EXPECT_EQ(std::memcmp(color, expected, 4), 0) << "vertex " << i;
        }
    }
}

TEST_F(MeshOldVertexArraysTest, AMeshWithOtherChannelsIsReshapedToTheStoredOnes)
{
    // A mesh holding colours and three vertices reads ten without colours.
    Mesh* mesh = MakeTriangles({Vector3f(5, 5, 5), Vector3f(6, 6, 6), Vector3f(7, 7, 7)}, {0, 1, 2});
    const ColorRGBA32 colors[3] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(1, 2, 3, 4), ColorRGBA32(1, 2, 3, 4)};
    // Gives the mesh a colour channel that the old data lacks, so the read has to remove it and
    // not merely overwrite values.
    mesh->SetColors32(colors, 3);
    OldVertexArraysMesh old = TenVertices();
    ReadOld(old, false, mesh);
    ASSERT_EQ(mesh->GetVertexCount(), 10u);
    EXPECT_EQ(mesh->GetAvailableChannels() & (1u << kShaderChannelColor), 0u);
    EXPECT_EQ(OldMeshChannelFloats(*mesh, kShaderChannelVertex, 3),
              OldMeshFloats(&old.vertices[0].x, 3 * old.vertices.size()));

    // No stored positions: no vertices at all.
    OldVertexArraysMesh empty;
    // The mesh still holds the ten vertices from the read above, so this shows that they and their
    // channels are dropped.
    ReadOld(empty, false, mesh);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetAvailableChannels(), 0u);
}
} // namespace
