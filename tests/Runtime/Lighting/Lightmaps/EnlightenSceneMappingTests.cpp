// The realtime-GI scene mapping on its own: lookups by renderer and hash,
// appending a scene's mapping with its index fix-ups, removing a scene's
// range with the atlas shift it reports, terrain chunks, and data whose
// indices point outside the arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/GI/SceneMapping/EnlightenSceneMapping.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// The number itself is one half of the hash, so different numbers give different hashes and a test
// can name the one it expects: H(2) is (2, 15).
Hash128 H(uint64_t n)
{
    return Hash128(n, n * 7 + 1);
}

// Fields other than the ID and the system keep their defaults; a test that needs more sets them on
// the entry afterwards.
EnlightenRendererInformation RendererEntry(int32_t instanceID, int32_t systemId)
{
    EnlightenRendererInformation entry;
    entry.renderer.SetInstanceID(instanceID);
    entry.systemId = systemId;
    return entry;
}

// A mapping of systems with the given renderer counts and atlases, system i
// named H(base + i), renderer instance IDs base * 100 + running index.
EnlightenSceneMapping MakeMapping(std::initializer_list<int> renderersPerSystem,
                                  std::initializer_list<int> atlasOfSystem, uint64_t base)
{
    EnlightenSceneMapping mapping;
    std::vector<int> atlases(atlasOfSystem);
    int system = 0;
    for (int count : renderersPerSystem)
    {
        EnlightenSystemInformation info;
        // Taken before this system's renderers are added, so it is the position of its first one:
        // counts {2, 1, 3} give 0, 2 and 3.
        info.rendererIndex = uint32_t(mapping.m_Renderers.size());
        info.rendererSize = uint32_t(count);
        // Needs an atlas for each system: the second list must be at least as long as the first.
        info.atlasIndex = atlases[system];
        info.inputSystemHash = H(base + system);
        // The offsets 1000, 500 and 900 keep radiosity, atlas and probe-set hashes apart from the
        // input hashes, so a lookup that compares the wrong kind finds nothing.
        info.radiositySystemHash = H(base + 1000 + system);
        // The running index counts over the whole mapping and does not restart per system: base 1
        // with {2, 1, 3} gives IDs 100 to 105, of which 103 to 105 are system 2's. Bases stay
        // apart as long as a mapping has at most 100 renderers.
        for (int r = 0; r < count; ++r)
            mapping.m_Renderers.push_back(RendererEntry(int32_t(base * 100 + mapping.m_Renderers.size()), system));
        mapping.m_Systems.push_back(info);
        ++system;
    }
    // The highest atlas index plus one; without the check an empty list would dereference the end
    // iterator.
    int atlasCount = atlases.empty() ? 0 : *std::max_element(atlases.begin(), atlases.end()) + 1;
    for (int a = 0; a < atlasCount; ++a)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasHash = H(base + 500 + a);
        // The first system in the list that uses this atlas: {0, 0, 1} gives 0 for atlas 0 and 2
        // for atlas 1. Atlas numbers must have no gaps, since a skipped one would get the system
        // count, which is no valid system.
        atlas.firstSystemId = int32_t(std::find(atlases.begin(), atlases.end(), a) - atlases.begin());
        mapping.m_SystemAtlases.push_back(atlas);
    }
    mapping.m_Probesets.push_back(H(base + 900));
    // Must come after the last renderer is added, because lookups by instance ID go through this
    // index.
    mapping.RebuildRendererIndex();
    return mapping;
}
} // namespace

// The IDs are stored unsorted with 30 at entries 0 and 2, so the result must come from the entry
// order and not from how the index happens to sort equal IDs.
TEST(EnlightenSceneMapping, DuplicateRenderersAreFoundAtTheirLowestEntry)
{
    EnlightenSceneMapping mapping;
    for (auto [id, system] : {std::pair{30, 0}, {10, 1}, {30, 2}, {20, 3}})
        mapping.m_Renderers.push_back(RendererEntry(id, system));
    mapping.RebuildRendererIndex();
    ASSERT_NE(mapping.FindRendererInformation(30), nullptr);
    EXPECT_EQ(mapping.FindRendererInformation(30), &mapping.m_Renderers[0]);
    EXPECT_EQ(mapping.FindRendererInformation(20), &mapping.m_Renderers[3]);
    EXPECT_EQ(mapping.FindRendererInformation(10), &mapping.m_Renderers[1]);
    // 25 lies between the stored 20 and 30, so taking the nearest entry for a match would fail
    // here.
    EXPECT_EQ(mapping.FindRendererInformation(25), nullptr);
    // Systems the renderers name do not exist: no hash.
    EXPECT_EQ(mapping.GetInputSystemHashOfRenderer(30), Hash128());
}

TEST(EnlightenSceneMapping, LookupsBySystemAndHash)
{
    const EnlightenSceneMapping mapping = MakeMapping({2, 1, 3}, {0, 0, 1}, 1);
    EXPECT_EQ(mapping.GetRendererOfSystem(-1), nullptr);
    EXPECT_EQ(mapping.GetRendererOfSystem(3), nullptr);
    // Systems 0 and 1 hold 2 + 1 renderers, so system 2 starts at entry 3.
    EXPECT_EQ(mapping.GetRendererOfSystem(2), &mapping.m_Renderers[3]);
    EXPECT_EQ(mapping.GetRendererCountOfSystem(2), 3);
    EXPECT_EQ(mapping.GetRendererCountOfSystem(5), 0);
    EXPECT_EQ(mapping.FindSystemIndex(H(2)), 1);
    EXPECT_EQ(mapping.FindSystemIndex(H(9)), -1);
    EXPECT_EQ(mapping.FindSystemInformation(H(9)), nullptr);
    // H(3) names system 2, as the base is 1, and that system lies on atlas 1.
    EXPECT_EQ(mapping.FindSystemAtlas(H(3)), &mapping.m_SystemAtlases[1]);
    // A failed system lookup can be passed straight on: null in gives null out.
    EXPECT_EQ(mapping.GetSystemAtlas(nullptr), nullptr);
    EXPECT_EQ(mapping.GetInputSystemHashOfRenderer(105), H(3));
    dynamic_array<Hash128> radiosity;
    mapping.GetRadiositySystemHashes(radiosity);
    ASSERT_EQ(radiosity.size(), 3u);
    EXPECT_EQ(radiosity[2], H(1003));
}

// 3 systems, 5 renderers, 1 atlas, then a scene of 2 systems appended.
TEST(EnlightenSceneMapping, AppendingASceneFixesTheAppendedIndices)
{
    EnlightenSceneMapping mapping = MakeMapping({2, 2, 1}, {0, 0, 0}, 1);
    // Puts the systems already there in a range of their own under handle 11, so the appended
    // scene becomes the second range.
    mapping.ResetSceneRanges(11);
    const EnlightenSceneMapping other = MakeMapping({1, 2}, {0, 1}, 2);
    mapping.AppendScene(12, other);

    ASSERT_EQ(mapping.GetSystemCount(), 5);
    EXPECT_EQ(mapping.m_Systems[3].rendererIndex, 0u + 5);
    EXPECT_EQ(mapping.m_Systems[4].rendererIndex, 1u + 5);
    EXPECT_EQ(mapping.m_Systems[3].atlasIndex, 0 + 1);
    EXPECT_EQ(mapping.m_Systems[4].atlasIndex, 1 + 1);
    EXPECT_EQ(mapping.m_Renderers[5].systemId, 0 + 3);
    EXPECT_EQ(mapping.m_Renderers[7].systemId, 1 + 3);
    // Entry 2 is the appended scene's atlas 1, whose first system was 1 and moves up by the 3
    // systems before it.
    EXPECT_EQ(mapping.m_SystemAtlases[2].firstSystemId, 1 + 3);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    EXPECT_EQ(mapping.GetSceneRanges()[1].sceneHandle, 12);
    EXPECT_EQ(mapping.GetSceneRanges()[1].firstIndex, 3);
    EXPECT_EQ(mapping.GetSceneRanges()[1].count, 2);
    // Probe sets stay those of the first scene.
    ASSERT_EQ(mapping.m_Probesets.size(), 1u);
    // The appended mapping would have brought H(902).
    EXPECT_EQ(mapping.m_Probesets[0], H(901));
    // The appended renderers are found by their IDs.
    EXPECT_EQ(mapping.GetInputSystemHashOfRenderer(201), H(3));
}

TEST(EnlightenSceneMapping, RemovingAMiddleRangeShiftsWhatFollowsAndReportsTheAtlasShift)
{
    // Scene 1: systems 0-1 on atlases 0-1; scene 2: systems 2-3 on atlases
    // 2-3; scene 3: system 4 on atlas 4.
    EnlightenSceneMapping mapping = MakeMapping({1, 1}, {0, 1}, 1);
    mapping.ResetSceneRanges(1);
    mapping.AppendScene(2, MakeMapping({2, 1}, {0, 1}, 2));
    mapping.AppendScene(3, MakeMapping({2}, {0}, 3));
    // Terrains: one on scene 2's system 3, one on scene 3's system 4.
    mapping.m_TerrainChunks.push_back({3, 1, 1});
    mapping.m_TerrainChunks.push_back({4, 1, 1});

    // RemoveScene takes a position in the list of ranges, not a scene handle, so the handle is
    // looked up first.
    const LightmapIndexShift shift = mapping.RemoveScene(mapping.FindSceneRange(2));
    // The shift names the first atlas index that moves and by how much: atlases 2 and 3 go, so 4
    // becomes 2. Renderers holding such an index need the same change.
    EXPECT_EQ(shift, LightmapIndexShift(4, -2));
    ASSERT_EQ(mapping.GetSystemCount(), 3);
    ASSERT_EQ(mapping.m_Renderers.size(), 4u);
    // Scene 3's renderers started at 2 + 3 = 5, and the 3 of scene 2 are gone.
    EXPECT_EQ(mapping.m_Systems[2].rendererIndex, 2u);
    EXPECT_EQ(mapping.m_Systems[2].atlasIndex, 2);
    EXPECT_EQ(mapping.m_Renderers[2].systemId, 2);
    EXPECT_EQ(mapping.m_Renderers[3].systemId, 2);
    ASSERT_EQ(mapping.m_SystemAtlases.size(), 3u);
    EXPECT_EQ(mapping.m_SystemAtlases[2].firstSystemId, 2);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    EXPECT_EQ(mapping.GetSceneRanges()[1].firstIndex, 2);
    ASSERT_EQ(mapping.m_TerrainChunks.size(), 1u);
    // The chunk on system 3 went with scene 2; the one left moved from system 4 to 2.
    EXPECT_EQ(mapping.m_TerrainChunks[0].firstSystemId, 2);
    EXPECT_EQ(mapping.FindRendererInformation(201), nullptr);
    EXPECT_EQ(mapping.GetInputSystemHashOfRenderer(301), H(3));

    // The last range: no shift needed.
    EXPECT_EQ(mapping.RemoveScene(mapping.FindSceneRange(3)), LightmapIndexShift(-1, 0));
    EXPECT_EQ(mapping.GetSystemCount(), 2);
    EXPECT_TRUE(mapping.m_TerrainChunks.empty());
    // Only one range is left, so position 7 is outside the list and reports no shift.
    EXPECT_EQ(mapping.RemoveScene(7), LightmapIndexShift(-1, 0));
}

TEST(EnlightenSceneMapping, TerrainChunksAreLaidOutRowByRow)
{
    // A terrain of 4 x 2 chunk systems, its first system's renderer ID 100.
    EnlightenSceneMapping mapping = MakeMapping({1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}, 1);
    mapping.m_TerrainChunks.push_back({0, 4, 2});
    Vector4f st;
    // System 5 in rows of 4 is column 1, row 1: the scale is (1/4, 1/2) and the offset (1 * 1/4, 1
    // * 1/2).
    ASSERT_TRUE(mapping.GetTerrainChunkUVST(100, H(1 + 5), st));
    EXPECT_FLOAT_EQ(st.x, 0.25f);
    EXPECT_FLOAT_EQ(st.y, 0.5f);
    EXPECT_FLOAT_EQ(st.z, 0.25f);
    EXPECT_FLOAT_EQ(st.w, 0.5f);
    // 101 belongs to the terrain's second system; only the renderer of the first system identifies
    // the terrain.
    EXPECT_FALSE(mapping.GetTerrainChunkUVST(101, H(1 + 5), st));
    EXPECT_FALSE(mapping.GetTerrainChunkUVST(100, H(77), st));
    int first = -1, nx = 0, ny = 0;
    // The counts are optional outputs, and null skips one.
    ASSERT_TRUE(mapping.GetTerrainChunks(100, first, &nx, nullptr));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(nx, 4);
    ASSERT_TRUE(mapping.GetTerrainChunksLayout(H(1), nx, ny));
    EXPECT_EQ(ny, 2);
    // H(2) is a chunk of the terrain but not its first, so it gives no layout.
    EXPECT_FALSE(mapping.GetTerrainChunksLayout(H(2), nx, ny));
    // Chunks claimed beyond the systems stop the walk instead of reading past.
    mapping.m_TerrainChunks[0] = {6, 4, 2};
    // Pointing system 6 at renderer 0 lets ID 100 still match the terrain, so the walk really
    // starts. It claims systems 6 to 13 while only 6 and 7 exist, and H(10) would be system 9.
    mapping.m_Systems[6].rendererIndex = 0;
    EXPECT_FALSE(mapping.GetTerrainChunkUVST(100, H(1 + 9), st));
}

// Stored indices that point outside the arrays (a damaged or hand-made
// scene) give no entry rather than a read past the end.
TEST(EnlightenSceneMapping, IndicesOutsideTheArraysAreNotFollowed)
{
    EnlightenSceneMapping mapping = MakeMapping({1, 1}, {0, 1}, 1);
    mapping.m_Systems[1].rendererIndex = 99;
    mapping.m_Systems[1].atlasIndex = 42;
    // ID 100 is still found in the index, but its system 9 does not exist, so the hash lookup has
    // to check the entry's system as well.
    mapping.m_Renderers[0].systemId = 9;
    mapping.RebuildRendererIndex();
    EXPECT_EQ(mapping.GetRendererOfSystem(1), nullptr);
    EXPECT_EQ(mapping.FindSystemAtlas(H(2)), nullptr);
    EXPECT_EQ(mapping.GetInputSystemHashOfRenderer(100), Hash128());
    mapping.ResetSceneRanges(5);
    // Shrinking after the ranges are set leaves a range of 2 systems over an array of 1; removing
    // it must still drop the range.
    mapping.m_Systems.resize_initialized(1);
    EXPECT_EQ(mapping.RemoveScene(0), LightmapIndexShift(-1, 0));
    EXPECT_TRUE(mapping.GetSceneRanges().empty());
}

TEST(EnlightenSceneMapping, StoredFormReadsBackAndMarksTheSystemScaleOffset)
{
    EnlightenSceneMapping mapping = MakeMapping({2, 1}, {0, 1}, 3);
    // Four different values, so that components read in the wrong order would show.
    mapping.m_Renderers[1].dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 0.75f);
    mapping.m_TerrainChunks.push_back({1, 1, 1});
    const dynamic_array<uint8_t> bytes = WriteStream(mapping);
    EnlightenSceneMapping read;
    // Equal sizes show that the read consumed exactly what was written.
    EXPECT_EQ(ReadStream(read, bytes), bytes.size());
    ASSERT_EQ(read.m_Renderers.size(), 3u);
    EXPECT_EQ(read.m_Renderers[1].dynamicLightmapSTInSystem.y, 0.25f);
    EXPECT_EQ(read.m_Systems[1].radiositySystemHash, H(1004));
    EXPECT_EQ(read.m_Probesets.size(), 1u);
    EXPECT_EQ(read.m_SystemAtlases[1].firstSystemId, 1);
    EXPECT_EQ(read.m_TerrainChunks.size(), 1u);
    // The renderer index is rebuilt by the read.
    EXPECT_EQ(read.GetInputSystemHashOfRenderer(302), H(4));

    // The flag sits on the field's node in the type tree, reached through the array's element
    // node, so one check covers the field in every entry.
    TypeTree tree;
    BuildTypeTree(mapping, tree);
    const TypeTreeIterator st =
        TypeTree::FindNodeByPath(tree.Root(), "m_Renderers.Array.data.dynamicLightmapSTInSystem");
    ASSERT_FALSE(st.IsNull());
    EXPECT_NE(st.GetNode().metaFlags & 0x200000u, 0u);
}
