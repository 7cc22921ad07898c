/*
 * Keeps the start-up state of the terrain, tree and grass renderers: interned shader property
 * names, a fixed table of grid offsets, a node pool and an array of buffer entries. The names are
 * filled by a static object's constructor, before main. The pool and the entries are created and
 * destroyed by callbacks that two static records register, so their getters give null before
 * creation and after cleanup. Create and destroy can be repeated in pairs, because creation skips
 * what exists and destruction resets the pointers.
 */
#include "Runtime/Renderers/TerrainShaderProperties.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/PoolAllocator.h"
#include "Runtime/Core/Startup/InitCleanup.h"

namespace
{
// Must stay above g_Interning: statics of one source file are constructed in order of definition,
// and the interning constructor writes into this object.
TerrainShaderProperties g_Properties;

// Interned before main, in the order the renderers' shaders list them;
// names seen before keep their first identifier.
struct PropertyNameInterning
{
    PropertyNameInterning()
    {
        TerrainShaderProperties& p = g_Properties;
        p.treeMainTex.Init("_MainTex");

        p.grassCutoff.Init("_Cutoff");
        // The same name as treeMainTex, so both fields hold one identifier; splatMainTex below
        // repeats it again.
        p.grassMainTex.Init("_MainTex");
        p.maxDistanceSqr.Init("_maxDistanceSqr");
        p.cameraPosition.Init("_CameraPosition");
        p.waveAndDistance.Init("_WaveAndDistance");
        p.wavingTint.Init("_WavingTint");
        p.cameraRight.Init("_CameraRight");
        p.cameraUp.Init("_CameraUp");

        p.control.Init("_Control");
        p.specColor.Init("_SpecColor");
        p.shininess.Init("_Shininess");
        p.smoothness.Init("_Smoothness");
        p.specularTex.Init("_SpecularTex");
        p.metallicTex.Init("_MetallicTex");
        static const char* const kSplat[4] = {"_Splat0", "_Splat1", "_Splat2", "_Splat3"};
        static const char* const kNormal[4] = {"_Normal0", "_Normal1", "_Normal2", "_Normal3"};
        static const char* const kSpecular[4] = {"_Specular0", "_Specular1", "_Specular2", "_Specular3"};
        static const char* const kMetallic[4] = {"_Metallic0", "_Metallic1", "_Metallic2", "_Metallic3"};
        static const char* const kSmoothness[4] = {"_Smoothness0", "_Smoothness1", "_Smoothness2", "_Smoothness3"};
        // One loop for each array, not one loop over all five: _Splat0 to _Splat3 are interned
        // before _Normal0. Merging the loops would give _Splat0, _Normal0, _Specular0 and so
        // change the order of first interning.
        for (int i = 0; i < 4; ++i)
            p.splat[i].Init(kSplat[i]);
        for (int i = 0; i < 4; ++i)
            p.normal[i].Init(kNormal[i]);
        for (int i = 0; i < 4; ++i)
            p.specular[i].Init(kSpecular[i]);
        for (int i = 0; i < 4; ++i)
            p.metallic[i].Init(kMetallic[i]);
        for (int i = 0; i < 4; ++i)
            p.smoothnessOf[i].Init(kSmoothness[i]);
        p.splatMainTex.Init("_MainTex");

        p.wind.Init("_Wind");
        p.windQuality.Init("_WindQuality");
        p.windEnabled.Init("_WindEnabled");
        p.windQualityAgain.Init("_WindQuality");

        static const char* const kDirections[4] = {"_TerrainTreeLightDirections0", "_TerrainTreeLightDirections1",
                                                   "_TerrainTreeLightDirections2", "_TerrainTreeLightDirections3"};
        static const char* const kColors[4] = {"_TerrainTreeLightColors0", "_TerrainTreeLightColors1",
                                               "_TerrainTreeLightColors2", "_TerrainTreeLightColors3"};
        // All four directions come before the first colour, for the same reason of order.
        for (int i = 0; i < 4; ++i)
            p.treeLightDirections[i].Init(kDirections[i]);
        for (int i = 0; i < 4; ++i)
            p.treeLightColors[i].Init(kColors[i]);
        p.billboardCameraRight.Init("_TreeBillboardCameraRight");
        p.billboardCameraUp.Init("_TreeBillboardCameraUp");
        p.billboardCameraFront.Init("_TreeBillboardCameraFront");
        p.billboardCameraPos.Init("_TreeBillboardCameraPos");
        p.billboardDistances.Init("_TreeBillboardDistances");
    }
};
const PropertyNameInterning g_Interning;

// The index of an offset is (1 - z) * 3 + (x + 1): x = 1, z = 0 gives 3 + 2 = 5. Index 4 is the
// cell itself, with a zero offset.
const Vector3f kNeighbourOffsets[9] = {
    Vector3f(-1, 0, 1), Vector3f(0, 0, 1),   Vector3f(1, 0, 1),  Vector3f(-1, 0, 0), Vector3f(0, 0, 0),
    Vector3f(1, 0, 0),  Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1),
};

PoolAllocator* g_QuadTreeNodePool = nullptr;
TerrainBufferEntry* g_BufferEntries[kTerrainBufferEntryCount] = {};

const InitCleanupRegistration g_NodePoolRecord(&CreateQuadTreeNodePool, &DestroyQuadTreeNodePool, 0);
const InitCleanupRegistration g_BufferEntriesRecord(&CreateTerrainBufferEntries, &DestroyTerrainBufferEntries, 0);
} // namespace

const TerrainShaderProperties& GetTerrainShaderProperties()
{
    return g_Properties;
}

const Vector3f* GetTerrainNeighbourOffsets()
{
    return kNeighbourOffsets;
}

PoolAllocator* GetQuadTreeNodePool()
{
    return g_QuadTreeNodePool;
}

TerrainBufferEntry* GetTerrainBufferEntry(int index)
{
    // Indices 0 to 15 reach the array; -1 and 16 give null. A valid index also gives null while
    // its slot is empty.
    return index >= 0 && index < kTerrainBufferEntryCount ? g_BufferEntries[index] : nullptr;
}

void CreateQuadTreeNodePool(void*)
{
    // A second call keeps the existing pool, so nodes already taken from it stay valid and nothing
    // leaks.
    if (g_QuadTreeNodePool == nullptr)
        g_QuadTreeNodePool =
            KOVEX_NEW(PoolAllocator, MemLabel::PoolAlloc)(264, 7200, MemLabel::Terrain, 16, "QuadTreeNodeRenderer");
}

void DestroyQuadTreeNodePool(void*)
{
    KOVEX_DELETE(g_QuadTreeNodePool, MemLabel::PoolAlloc);
    // Lets the getter report null and a later create call build a new pool.
    g_QuadTreeNodePool = nullptr;
}

void CreateTerrainBufferEntries(void*)
{
    // The loop variable is a reference to the slot, so the assignments below change the array
    // itself.
    for (TerrainBufferEntry*& entry : g_BufferEntries)
    {
        if (entry != nullptr)
            continue;
        entry =
            static_cast<TerrainBufferEntry*>(KOVEX_MALLOC_ALIGNED(MemLabel::Default, sizeof(TerrainBufferEntry), 16));
        // The memory arrives uninitialised, and cleanup reads the buffer pointer, so it has to be
        // null from the start. A failed allocation leaves the slot null, and a later create call
        // tries that slot again.
        if (entry != nullptr)
            *entry = TerrainBufferEntry{0, nullptr};
    }
}

void DestroyTerrainBufferEntries(void*)
{
    for (TerrainBufferEntry*& entry : g_BufferEntries)
    {
        if (entry == nullptr)
            continue;
        // The buffer goes first because its pointer lives inside the entry. Each block is freed
        // under the label it belongs to.
        if (entry->buffer != nullptr)
            KOVEX_FREE(MemLabel::VertexData, entry->buffer);
        KOVEX_FREE(MemLabel::Default, entry);
        entry = nullptr;
    }
}
