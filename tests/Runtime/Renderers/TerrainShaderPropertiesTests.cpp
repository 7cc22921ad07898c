/*
 * Checks the terrain shader property names and neighbour offsets, then the quad tree node pool and
 * the terrain buffer entries. The second test relies on the pool and entries already existing when
 * its body starts, since it creates neither before reading them. It then destroys both twice and
 * creates them again, because they are reached through global getters and later tests in the
 * process see whatever it leaves.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/PoolAllocator.h"
#include "Runtime/Renderers/TerrainShaderProperties.h"

#include <cstring>

namespace
{
TEST(TerrainShaderProperties, NamesAreInternedBeforeUseAndRepeatsShareOneID)
{
    const TerrainShaderProperties& p = GetTerrainShaderProperties();
    const struct
    {
        const FastPropertyName& name;
        const char* text;
    } cases[] = {
        {p.treeMainTex, "_MainTex"},
        {p.grassCutoff, "_Cutoff"},
        {p.maxDistanceSqr, "_maxDistanceSqr"},
        {p.cameraUp, "_CameraUp"},
        {p.control, "_Control"},
        {p.metallicTex, "_MetallicTex"},
        {p.splat[3], "_Splat3"},
        {p.smoothnessOf[0], "_Smoothness0"},
        {p.windEnabled, "_WindEnabled"},
        {p.treeLightColors[2], "_TerrainTreeLightColors2"},
        {p.billboardDistances, "_TreeBillboardDistances"},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(c.name.IsValid()) << c.text;
        EXPECT_STREQ(c.name.GetName(), c.text);
        // Looking the text up again must give the stored index, which shows that a repeated string
        // gets no second ID.
        EXPECT_EQ(c.name.index, FastPropertyName::GetID(c.text)) << c.text;
    }
    // Separate members built from one text compare equal: all three stand for "_MainTex", checked
    // above.
    EXPECT_EQ(p.grassMainTex, p.treeMainTex);
    EXPECT_EQ(p.splatMainTex, p.treeMainTex);
    EXPECT_EQ(p.windQualityAgain, p.windQuality);
    EXPECT_NE(p.smoothness, p.smoothnessOf[0]);

    const Vector3f* offsets = GetTerrainNeighbourOffsets();
    // Indices 0 and 8 are opposite corners, with x and z both changing sign, and index 4 between
    // them is the zero offset.
    EXPECT_EQ(offsets[0], Vector3f(-1, 0, 1));
    EXPECT_EQ(offsets[4], Vector3f(0, 0, 0));
    EXPECT_EQ(offsets[8], Vector3f(1, 0, -1));
}

TEST(TerrainShaderProperties, StartUpAllocationsAndTheirCleanup)
{
    PoolAllocator* pool = GetQuadTreeNodePool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetBlockSize(), 264u);
    EXPECT_EQ(pool->GetMemLabel(), MemLabel::Terrain);
    EXPECT_STREQ(pool->GetName(), "QuadTreeNodeRenderer");
    for (int i = 0; i < kTerrainBufferEntryCount; ++i)
    {
        ASSERT_NE(GetTerrainBufferEntry(i), nullptr);
        EXPECT_EQ(GetTerrainBufferEntry(i)->count, 0u);
        EXPECT_EQ(GetTerrainBufferEntry(i)->buffer, nullptr);
    }
    // Both ends are bounds-checked: one past the last index and -1 give null.
    EXPECT_EQ(GetTerrainBufferEntry(kTerrainBufferEntryCount), nullptr);
    EXPECT_EQ(GetTerrainBufferEntry(-1), nullptr);

    // A filled entry gives its buffer back; empty ones only themselves.
    GetTerrainBufferEntry(3)->buffer = KOVEX_MALLOC(MemLabel::VertexData, 48);
    DestroyTerrainBufferEntries(nullptr);
    DestroyQuadTreeNodePool(nullptr);
    EXPECT_EQ(GetTerrainBufferEntry(3), nullptr);
    EXPECT_EQ(GetQuadTreeNodePool(), nullptr);
    // The second round finds everything already gone and must do nothing.
    DestroyTerrainBufferEntries(nullptr);
    DestroyQuadTreeNodePool(nullptr);

    CreateQuadTreeNodePool(nullptr);
    CreateTerrainBufferEntries(nullptr);
    ASSERT_NE(GetQuadTreeNodePool(), nullptr);
    ASSERT_NE(GetTerrainBufferEntry(3), nullptr);
    EXPECT_EQ(GetTerrainBufferEntry(3)->buffer, nullptr);
}
} // namespace
