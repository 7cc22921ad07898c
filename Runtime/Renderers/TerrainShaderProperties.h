// Start-up registrations of the terrain, tree, grass and tree-wind
// renderers. This engine draws none of them, but their shader property
// names are interned before main so the identifiers match any shader that
// names them, and their start-up allocations are made as those renderers
// make them.
#pragma once

#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class PoolAllocator;

struct TerrainShaderProperties
{
    FastPropertyName treeMainTex;
    FastPropertyName grassCutoff, grassMainTex, maxDistanceSqr, cameraPosition, waveAndDistance, wavingTint,
        cameraRight, cameraUp;
    FastPropertyName control, specColor, shininess, smoothness, specularTex, metallicTex;
    FastPropertyName splat[4], normal[4], specular[4], metallic[4], smoothnessOf[4];
    FastPropertyName splatMainTex;
    FastPropertyName wind, windQuality, windEnabled, windQualityAgain;
    FastPropertyName treeLightDirections[4], treeLightColors[4];
    FastPropertyName billboardCameraRight, billboardCameraUp, billboardCameraFront, billboardCameraPos,
        billboardDistances;
};

const TerrainShaderProperties& GetTerrainShaderProperties();

// The nine grid neighbours: rows of z = 1, 0, -1, x = -1, 0, 1 in a row.
const Vector3f* GetTerrainNeighbourOffsets();

// Made by start-up records of order 0, gone after their cleanup.
PoolAllocator* GetQuadTreeNodePool();
struct TerrainBufferEntry
{
    uint32_t count;
    void* buffer; // on VertexData, freed at cleanup
};
constexpr int kTerrainBufferEntryCount = 16;
TerrainBufferEntry* GetTerrainBufferEntry(int index); // null outside start-up and shutdown or index out of range

// The records' callbacks, for start-up and shut-down in tests.
void CreateQuadTreeNodePool(void*);
void DestroyQuadTreeNodePool(void*);
void CreateTerrainBufferEntries(void*);
void DestroyTerrainBufferEntries(void*);
