/*
 * Checks the vertex helper and the mesh effects on small meshes whose vertices and indices can be
 * worked out by hand. Most tests build a quad, run an operation on it and flatten the result into
 * a triangle stream, where each index becomes a vertex of its own. An effect reads and rewrites
 * that stream, so its result shows as extra groups of six vertices placed before the original
 * ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scripts/ui/MeshEffects.h"
#include "scripts/ui/VertexHelper.h"

namespace KovexEngine::UI
{
namespace
{
UIVertex Vertex(float x, float y, uint8_t alpha = 255)
{
    UIVertex v;
    v.position = {x, y, 0};
    v.color = {255, 255, 255, alpha};
    // With corners at 0 and 10, the texture coordinates come out as 0 and 1.
    v.uv0 = {x / 10, y / 10};
    return v;
}

// Two triangles over four vertices: six stream vertices.
void Quad(VertexHelper& vh, uint8_t alpha = 255)
{
    UIVertex quad[4] = {Vertex(0, 0, alpha), Vertex(0, 10, alpha), Vertex(10, 10, alpha), Vertex(10, 0, alpha)};
    vh.AddUIVertexQuad(quad);
}

std::vector<UIVertex> Stream(const VertexHelper& vh)
{
    std::vector<UIVertex> stream;
    vh.ToTriangleStream(stream);
    return stream;
}

TEST(VertexHelperTest, QuadsIndexFromTheCurrentCount)
{
    VertexHelper vh;
    Quad(vh);
    EXPECT_EQ(vh.indices(), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
    Quad(vh);
    // The second quad's indices are the first's plus 4, the number of vertices already present.
    EXPECT_EQ(vh.indices(), (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(vh.vertexCount(), 8);
}

TEST(VertexHelperTest, DefaultsAndReadWrite)
{
    VertexHelper vh;
    vh.AddVertex({1, 2, 3}, {1, 2, 3, 4}, {5, 6});
    UIVertex v;
    vh.ReadVertex(v, 0);
    EXPECT_EQ(v.normal.z, -1.0f);
    EXPECT_EQ(v.tangent.x, 1.0f);
    EXPECT_EQ(v.tangent.w, -1.0f);
    EXPECT_EQ(v.uv1.x, 0.0f);
    EXPECT_EQ(v.color.a, 4);
    v.position.x = 9;
    vh.WriteVertex(v, 0);
    UIVertex back;
    vh.ReadVertex(back, 0);
    EXPECT_EQ(back.position.x, 9.0f);
    // With one vertex the only valid index is 0, so both the count itself and a negative index
    // must throw.
    EXPECT_THROW(vh.ReadVertex(back, 1), std::out_of_range);
    EXPECT_THROW(vh.WriteVertex(back, -1), std::out_of_range);
}

TEST(VertexHelperTest, TriangleStreamsRoundTrip)
{
    VertexHelper vh;
    Quad(vh);
    const std::vector<UIVertex> stream = Stream(vh);
    ASSERT_EQ(stream.size(), 6u);
    EXPECT_EQ(stream[3].position.x, 10.0f); // index 2 repeated
    EXPECT_EQ(stream[5].position.y, 0.0f);  // index 0 repeated
    vh.SetFromTriangleStream(stream);
    EXPECT_EQ(vh.vertexCount(), 6);
    // A stream has no shared vertices, so going back gives six vertices with plain running
    // indices, not the four the quad began with.
    EXPECT_EQ(vh.indices(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(VertexHelperTest, FillMeshRefusesTheVertexLimit)
{
    VertexHelper vh;
    for (int i = 0; i < 64999; ++i)
        vh.AddVertex({static_cast<float>(i), -1, 0}, {}, {});
    MeshStreams mesh;
    vh.FillMesh(mesh);
    EXPECT_EQ(mesh.vertices.size(), 64999u);
    EXPECT_EQ(mesh.boundsMax.x, 64998.0f);
    EXPECT_EQ(mesh.boundsMin.y, -1.0f);
    // This is vertex number 65000, the first count refused. The mesh still holds the earlier fill,
    // so finding it empty afterwards shows that it is cleared before the throw.
    vh.AddVertex({0, 0, 0}, {}, {});
    EXPECT_THROW(vh.FillMesh(mesh), std::invalid_argument);
    EXPECT_TRUE(mesh.vertices.empty()) << "the mesh stays cleared";
}

TEST(MeshEffectTest, ShadowPutsOffsetCopiesFirst)
{
    VertexHelper vh;
    Quad(vh, 128);
    Shadow shadow;
    shadow.m_EffectColor = {0, 0, 0, 128.0f / 255.0f};
    shadow.ModifyMesh(vh);
    const std::vector<UIVertex> stream = Stream(vh);
    ASSERT_EQ(stream.size(), 12u);
    // The corners in stream order 0, 1, 2, 2, 3, 0. The copies are expected at +1 and -1 from
    // these, the shadow's default distance.
    const float sourceX[6] = {0, 0, 10, 10, 10, 0}, sourceY[6] = {0, 10, 10, 10, 0, 0};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(stream[i].position.x, sourceX[i] + 1);
        EXPECT_EQ(stream[i].position.y, sourceY[i] - 1);
        EXPECT_EQ(stream[i].color.r, 0);
        EXPECT_EQ(stream[i].color.a, 64) << "128 x 128 / 255 rounded down";
        EXPECT_EQ(stream[i + 6].position.x, sourceX[i]);
        EXPECT_EQ(stream[i + 6].color.a, 128);
        EXPECT_EQ(stream[i + 6].color.r, 255);
    }
    EXPECT_EQ(stream[0].uv0.x, 0.0f) << "the copy keeps its texture coordinate";

    VertexHelper plain;
    Quad(plain);
    Shadow noGraphicAlpha;
    noGraphicAlpha.m_UseGraphicAlpha = false;
    noGraphicAlpha.ModifyMesh(plain);
    EXPECT_EQ(Stream(plain)[0].color.a, 127) << "0.5 x 255 truncated";
}

TEST(MeshEffectTest, OutlineMakesFourCopiesAndAnInactiveEffectNone)
{
    VertexHelper vh;
    Quad(vh);
    Outline outline;
    outline.m_EffectDistance = {2, 3};
    outline.ModifyMesh(vh);
    const std::vector<UIVertex> stream = Stream(vh);
    // Four copies of six vertices plus the original six make 30.
    ASSERT_EQ(stream.size(), 30u);
    const float dx[4] = {2, 2, -2, -2}, dy[4] = {3, -3, 3, -3};
    for (int pass = 0; pass < 4; ++pass)
    {
        // Entry 1 of each group is the corner at (0, 10), so the first pass puts it at (2, 13).
        // The original follows from 24, which makes 25 the same corner unmoved.
        EXPECT_EQ(stream[pass * 6 + 1].position.x, 0 + dx[pass]);
        EXPECT_EQ(stream[pass * 6 + 1].position.y, 10 + dy[pass]);
        EXPECT_EQ(stream[pass * 6 + 1].color.a, 127);
    }
    EXPECT_EQ(stream[25].position.y, 10.0f);
    EXPECT_EQ(stream[25].color.a, 255);

    VertexHelper untouched;
    Quad(untouched);
    Outline inactive;
    inactive.active = false;
    inactive.ModifyMesh(untouched);
    // Four vertices, not six, show that an inactive effect does not even pass the mesh through a
    // stream.
    EXPECT_EQ(untouched.vertexCount(), 4);
}

TEST(MeshEffectTest, PositionAsUV1CopiesThePosition)
{
    VertexHelper vh;
    vh.AddVertex({10, 20, 5}, {}, {});
    PositionAsUV1 effect;
    effect.active = false; // it runs whatever the state
    effect.ModifyMesh(vh);
    UIVertex v;
    vh.ReadVertex(v, 0);
    EXPECT_EQ(v.uv1.x, 10.0f);
    EXPECT_EQ(v.uv1.y, 20.0f);
}

TEST(MeshEffectTest, DistanceIsClampedAndOnlyAChangeMarksDirty)
{
    Shadow shadow;
    int dirty = 0;
    shadow.graphicSetVerticesDirty = [&] { ++dirty; };
    shadow.set_effectDistance({1000, -2000});
    EXPECT_EQ(shadow.effectDistance().x, 600.0f);
    EXPECT_EQ(shadow.effectDistance().y, -600.0f);
    EXPECT_EQ(dirty, 1);
    // The request is the same, but the stored value is (600, -600). It counts as no change only
    // because the comparison uses the clamped value.
    shadow.set_effectDistance({1000, -2000});
    EXPECT_EQ(dirty, 1);
    shadow.set_effectColor(shadow.effectColor());
    EXPECT_EQ(dirty, 2) << "the colour setter does not compare";
}

TEST(MeshEffectTest, TheMeshFormRunsThroughAHelper)
{
    VertexHelper source;
    Quad(source);
    MeshStreams mesh;
    source.FillMesh(mesh);
    Shadow shadow;
    shadow.ModifyMesh(mesh);
    // Six original and six copied vertices, each with its own index.
    EXPECT_EQ(mesh.vertices.size(), 12u);
    EXPECT_EQ(mesh.triangles.size(), 12u);
}
}
}
