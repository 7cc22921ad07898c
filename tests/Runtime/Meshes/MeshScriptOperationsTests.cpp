/*
 * Drives a mesh through its setters for vertices, per-vertex arrays, indices and sub-meshes, then
 * checks the stored data together with the messages logged. Vertices are set first, because
 * per-vertex arrays must match their count and indices must stay below it. A refused call is
 * expected to log its message and leave the earlier data as it was, so several tests read the mesh
 * again after a failure. Log captures are opened just before the calls they judge, which keeps
 * setup messages out of the checks. The last test covers mesh data that is shared with another
 * holder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "tests/Runtime/Meshes/MeshTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
class MeshScriptTest : public MeshTest
{
};

// Gives every point a different x and z, so a vertex can be recognised by its value: point 4 is
// (4, 1, -4).
std::vector<Vector3f> Points(int count)
{
    std::vector<Vector3f> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(float(i), float(i % 3), float(-i));
    return points;
}

// Copies the indices into a standard vector so that they compare directly with a literal list.
// They come back as 32-bit values even where 16-bit ones were set.
std::vector<uint32_t> Indices(const Mesh& mesh, int subMesh)
{
    dynamic_array<uint32_t> list;
    mesh.GetIndices(list, subMesh);
    return std::vector<uint32_t>(list.begin(), list.end());
}

TEST_F(MeshScriptTest, ANewMeshHasOneEmptyTriangleSubMesh)
{
    Mesh* mesh = MakeMesh();
    ASSERT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(mesh->GetSubMesh(0).topology, kPrimitiveTriangles);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh->GetSubMesh(0).firstByte, 0u);
}

// Checks both sides of each limit. 65535 vertices pass silently and 65536 are refused with the
// count unchanged. With 10 as the highest index in use, 10 vertices are too few and 11 are just
// enough.
TEST_F(MeshScriptTest, VertexCountLimitAndShrinkBelowUsedIndicesAreRefused)
{
    Mesh* mesh = MakeMesh();
    const std::vector<Vector3f> big(65536, Vector3f(1, 2, 3));
    {
        LogCapture log;
        mesh->SetVertices(big.data(), 65535);
        EXPECT_TRUE(log.Empty());
        EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    }
    {
        LogCapture log;
        mesh->SetVertices(big.data(), 65536);
        EXPECT_TRUE(log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
        EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    }
    Mesh* used = MakeTriangles(Points(12), {0, 5, 10});
    const std::vector<Vector3f> fewer = Points(11);
    {
        LogCapture log;
        used->SetVertices(fewer.data(), 10);
        EXPECT_TRUE(log.Contains("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                 "referenced by the triangles array."));
        EXPECT_EQ(used->GetVertexCount(), 12u);
        used->SetVertices(fewer.data(), 11);
        EXPECT_EQ(used->GetVertexCount(), 11u);
    }
}

TEST_F(MeshScriptTest, GrowingGivesNewVerticesWhiteColoursAndZeroElsewhere)
{
    Mesh* mesh = MakeMesh();
    const std::vector<Vector3f> three = Points(3), five = Points(5);
    mesh->SetVertices(three.data(), 3);
    const ColorRGBA32 red[3] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)};
    mesh->SetColors32(red, 3);
    const Vector3f normals[3] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    mesh->SetNormals(normals, 3);
    // Growing from 3 to 5 must keep the colours and normals of the first three vertices' channels
    // and fill in vertices 3 and 4.
    mesh->SetVertices(five.data(), 5);
    std::vector<ColorRGBA32> colors(5);
    mesh->GetColors32(colors.data());
    // Green tells the two cases apart: it is 0 in the red that was set and 255 in the white fill,
    // while red is 255 in both.
    EXPECT_EQ(colors[0].r, 255);
    EXPECT_EQ(colors[0].g, 0);
    for (int i = 3; i < 5; ++i)
    {
        EXPECT_EQ(colors[size_t(i)].r, 255);
        EXPECT_EQ(colors[size_t(i)].g, 255);
        EXPECT_EQ(colors[size_t(i)].a, 255);
    }
    uint32_t stride;
    const uint8_t* n = mesh->GetChannelBegin(kShaderChannelNormal, kChannelFormatFloat, 3, stride);
    ASSERT_NE(n, nullptr);
    Vector3f last;
    // Four strides on is the last vertex, one of the two added; its normal was never supplied. The
    // 12 bytes are three floats.
    std::memcpy(&last, n + 4 * stride, 12);
    EXPECT_EQ(last, Vector3f(0, 0, 0));
    std::vector<Vector3f> positions(5);
    mesh->GetVertices(positions.data());
    EXPECT_EQ(positions[4], five[4]);
}

TEST_F(MeshScriptTest, BoundsFollowTheVertexCountOnlyUntilRecalculated)
{
    Mesh* mesh = MakeMesh();
    const std::vector<Vector3f> box = {Vector3f(-1, 0, 0), Vector3f(3, 2, 0), Vector3f(0, 0, 4)};
    mesh->SetVertices(box.data(), 3);
    // The points span (-1, 0, 0) to (3, 2, 4), so the centre is (1, 1, 2) and the extent, half the
    // size, is (2, 1, 2).
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(1, 1, 2));
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent, Vector3f(2, 1, 2));
    const std::vector<Vector3f> moved = {Vector3f(0, 0, 0), Vector3f(2, 2, 2), Vector3f(1, 1, 1)};
    mesh->SetVertices(moved.data(), 3);
    // The count is still 3, so setting new positions leaves the old box in place until
    // RecalculateBounds is called.
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(1, 1, 2));
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(1, 1, 1));
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent, Vector3f(1, 1, 1));
}

TEST_F(MeshScriptTest, PerVertexArraysOfTheWrongLengthAreRefusedAndEmptyOnesRemoveTheChannel)
{
    Mesh* mesh = MakeMesh();
    const std::vector<Vector3f> four = Points(4);
    mesh->SetVertices(four.data(), 4);
    mesh->SetNormals(four.data(), 4);
    struct Case
    {
        const char* name;
        // Holds the call back until the loop runs it, so that its message lands in the capture
        // opened for that case.
        std::function<void()> set;
    } cases[] = {
        {"normals", [&] { mesh->SetNormals(four.data(), 3); }},
        {"tangents",
         [&]
         {
             const Vector4f t[2];
             mesh->SetTangents(t, 2);
         }},
        {"colors",
         [&]
         {
             const ColorRGBA32 c[5];
             mesh->SetColors32(c, 5);
         }},
        {"uv",
         [&]
         {
             const float uv[4] = {};
             mesh->SetUv(0, uv, 2, 2);
         }},
        {"uv4",
         [&]
         {
             const float uv[4] = {};
             mesh->SetUv(3, uv, 1, 3);
         }},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        c.set();
        EXPECT_TRUE(log.Contains(std::string("Mesh.") + c.name +
                                 " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
                                 "array."))
            << c.name;
    }
    std::vector<Vector3f> normals(4);
    uint32_t stride;
    // The refused three-element array must not have cost the mesh the normals it already had.
    EXPECT_NE(mesh->GetChannelBegin(kShaderChannelNormal, kChannelFormatFloat, 3, stride), nullptr);
    mesh->SetNormals(nullptr, 0);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));
    LogCapture quiet;
    // Twenty floats are enough for five per vertex on four vertices. A coordinate set of index 4,
    // or five floats per vertex, is ignored without a message even though the vertex count is
    // right.
    const float uv[20] = {};
    mesh->SetUv(4, uv, 2, 4);
    mesh->SetUv(0, uv, 5, 4);
    EXPECT_TRUE(quiet.Empty());
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelTexCoord0));
}

TEST_F(MeshScriptTest, SetIndicesChecksItsArgumentsWithTheMessagesScriptsSee)
{
    Mesh* mesh = MakeTriangles(Points(4), {0, 1, 2});
    const uint32_t four[4] = {0, 1, 2, 3};
    // With four vertices the highest valid index is 3, so 4 is the first one out of bounds.
    const uint32_t outside[3] = {0, 1, 4};
    struct Case
    {
        const void* indices;
        uint32_t count;
        int subMesh;
        int topology;
        const char* message;
    } cases[] = {
        {nullptr, 3, 0, kPrimitiveTriangles, "failed setting triangles. triangles is NULL"},
        {four, 3, 1, kPrimitiveTriangles, "Failed setting triangles. Submesh index is out of bounds."},
        {four, 4, 0, kPrimitiveTriangles,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {outside, 3, 0, kPrimitiveTriangles,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: "
         "4"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(mesh->SetIndices(c.indices, c.count, c.subMesh, c.topology, 0));
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        // Each refused call must leave the triangle from the setup untouched.
        EXPECT_EQ(Indices(*mesh, 0), (std::vector<uint32_t>{0, 1, 2}));
    }
    LogCapture log;
    // The same four indices that fail as triangles are accepted as lines, since the multiple-of-3
    // rule depends on the topology.
    EXPECT_TRUE(mesh->SetIndices(four, 4, 0, kPrimitiveLines, 0));
    EXPECT_TRUE(log.Empty());
    // The last argument of SetIndices is 1 for these 16-bit indices and 0 for the 32-bit ones
    // above. It has to match the array, which is passed as an untyped pointer.
    const uint16_t sixteen[3] = {3, 2, 1};
    EXPECT_TRUE(mesh->SetIndices(sixteen, 3, 0, kPrimitiveTriangles, 1));
    EXPECT_EQ(Indices(*mesh, 0), (std::vector<uint32_t>{3, 2, 1}));
    // The range comes from the lowest and highest index: 1 to 3 gives first vertex 1 and a count
    // of 3. The indices themselves are not rebased.
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 3u);
}

TEST_F(MeshScriptTest, SubMeshesMoveWithTheIndicesBeforeThem)
{
    Mesh* mesh = MakeTriangles(Points(8), {0, 1, 2});
    mesh->SetSubMeshCount(2, false);
    const uint32_t second[3] = {4, 5, 6};
    ASSERT_TRUE(mesh->SetTriangles(second, 3, 1, kPrimitiveTriangles));
    // Offsets are in bytes: the three 16-bit indices before this sub-mesh take 6, and once
    // sub-mesh 0 has six indices they take 12.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);
    const uint32_t six[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(mesh->SetTriangles(six, 6, 0, kPrimitiveTriangles));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    // The second sub-mesh's indices must move along with its offset and keep their values.
    EXPECT_EQ(Indices(*mesh, 1), (std::vector<uint32_t>{4, 5, 6}));

    Mesh* grown = MakeTriangles(Points(6), {0, 1, 2, 3, 4, 5});
    grown->SetSubMeshCount(3, true);
    ASSERT_EQ(grown->GetSubMeshCount(), 3);
    // Added sub-meshes are empty and start at the end of the existing six indices, at byte 12.
    // Dropping them again therefore leaves the buffer at 12 bytes.
    EXPECT_EQ(grown->GetSubMesh(1).firstByte, 12u);
    EXPECT_EQ(grown->GetSubMesh(2).firstByte, 12u);
    EXPECT_EQ(grown->GetSubMesh(2).indexCount, 0u);
    grown->SetSubMeshCount(1, false);
    EXPECT_EQ(grown->GetIndexBuffer().size(), 12u);
}

TEST_F(MeshScriptTest, TrianglesOfEveryTopologyAndThePrimitiveCount)
{
    Mesh* mesh = MakeTriangles(Points(8), {0, 1, 2});
    mesh->SetSubMeshCount(4, false);
    const uint32_t quads[4] = {3, 4, 5, 6};
    // The repeated 2 makes the middle two triangles of the strip degenerate, so they are left out.
    // The first gives 0, 1, 2; the fourth, 2, 3, 4, has odd position and is flipped to 3, 2, 4 to
    // keep its winding.
    const uint32_t strip[6] = {0, 1, 2, 2, 3, 4};
    const uint32_t points[3] = {1, 2, 3};
    mesh->SetIndices(quads, 4, 1, kPrimitiveQuads, 0);
    mesh->SetIndices(strip, 6, 2, kPrimitiveTriangleStrip, 0);
    mesh->SetIndices(points, 3, 3, kPrimitivePoints, 0);
    LogCapture log;
    dynamic_array<uint32_t> triangles;
    // Without an index, the sub-meshes are joined in order. The quad 3, 4, 5, 6 becomes 3, 4, 5
    // and 3, 5, 6, and the points add nothing but one message.
    mesh->GetTriangles(triangles);
    EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.end()),
              (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6, 0, 1, 2, 3, 2, 4}));
    EXPECT_EQ(log.Count("Failed getting triangles. Submesh topology is lines or points."), 1u);
    EXPECT_FALSE(mesh->GetTriangles(triangles, 7));
    EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh index is out of bounds."));
    mesh->GetIndices(triangles, 9);
    EXPECT_TRUE(log.Contains("Failed getting indices. Submesh index is out of bounds."));

    Mesh* counted = MakeTriangles(Points(8), {0, 1, 2, 0, 2, 3});
    counted->SetSubMeshCount(4, false);
    const uint32_t eight[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const uint32_t lineStrip[5] = {0, 1, 2, 3, 4};
    counted->SetIndices(eight, 8, 1, kPrimitiveQuads, 0);
    counted->SetIndices(lineStrip, 5, 2, kPrimitiveLineStrip, 0);
    counted->SetIndices(points, 3, 3, kPrimitivePoints, 0);
    // Quads count as two triangles each: 2 triangles, 4 from the two quads, 4 line segments from
    // five strip indices and 3 points make 13.
    EXPECT_EQ(counted->GetPrimitiveCount(), 13);
}

TEST_F(MeshScriptTest, RecalculatedNormalsAreAreaWeightedAndUnusedVerticesGetZero)
{
    Mesh* mesh = MakeTriangles({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(5, 5, 5)}, {0, 1, 2});
    mesh->RecalculateNormals();
    uint32_t stride;
    const uint8_t* n = mesh->GetChannelBegin(kShaderChannelNormal, kChannelFormatFloat, 3, stride);
    ASSERT_NE(n, nullptr);
    for (int v = 0; v < 4; ++v)
    {
        Vector3f normal;
        std::memcpy(&normal, n + v * stride, 12);
        // The edges along x and y have the cross product (0, 0, 1), which all three corners get.
        // Vertex 3 is in no triangle and stays zero.
        EXPECT_EQ(normal, v < 3 ? Vector3f(0, 0, 1) : Vector3f(0, 0, 0)) << v;
    }
}

TEST_F(MeshScriptTest, ClearKeepsOrDropsTheLayoutAndLeavesOneSubMeshAndTheOldBounds)
{
    for (bool keep : {true, false})
    {
        Mesh* mesh = MakeTriangles(Points(4), {0, 1, 2});
        const Vector3f normals[4];
        mesh->SetNormals(normals, 4);
        // Taken before Clear, so the comparison below shows that clearing does not reset the
        // bounds.
        const AABB bounds = mesh->GetLocalAABB();
        mesh->Clear(keep);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        // When the layout is kept, the position and normal channels remain listed although no
        // vertices are left.
        EXPECT_EQ(mesh->GetAvailableChannels(), keep ? 0x03u : 0u);
        EXPECT_EQ(mesh->GetSubMeshCount(), 1);
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
        EXPECT_EQ(mesh->GetLocalAABB(), bounds);
    }
}

TEST_F(MeshScriptTest, ChangingAMeshAJobHoldsGivesTheMeshAPrivateCopy)
{
    Mesh* mesh = MakeTriangles(Points(3), {0, 1, 2});
    // Takes a second reference to the data, as a job would. The next change must then go to a
    // copy, leaving the held data as it was.
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    const std::vector<Vector3f> moved(3, Vector3f(9, 9, 9));
    mesh->SetVertices(moved.data(), 3);
    EXPECT_NE(&mesh->GetSharedData(), held);
    uint32_t stride;
    const uint8_t* old = held->m_VertexData.GetChannelIterator(kShaderChannelVertex, 2, stride);
    Vector3f kept;
    std::memcpy(&kept, old, 12);
    // The held data still has the old third point, (2, 2, -2), and not (9, 9, 9).
    EXPECT_EQ(kept, Points(3)[2]);
    const SharedMeshData* copy = &mesh->GetSharedData();
    // The mesh is now the sole holder of its copy, so a further change is made in place and the
    // address stays the same.
    mesh->SetVertices(moved.data(), 3);
    EXPECT_EQ(&mesh->GetSharedData(), copy);
    // Gives back the reference taken by AcquireSharedMeshData; `held` and `old` must not be used
    // after this.
    held->Release(MemLabel::VertexData);
}
}
