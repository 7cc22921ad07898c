// How the renderers of the loaded scenes are grouped into realtime-GI
// systems, how the systems are packed into realtime lightmap atlases, which
// realtime probe sets exist and how terrains are cut into chunk systems.
// Made offline with a scene's GI data and stored inside its lightmap
// settings; at run time it is read, appended to by additive scene loads, cut
// down by unloads and queried. Systems and atlases are named by hashes (the
// GI data files carry them in their names).
//
// Element addresses move on every append and removal: callers keep indices
// or hashes, never pointers, across a scene load or unload.
#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GI/SceneMapping/LightmapSceneRange.h"
#include "Runtime/Objects/PPtr.h"

class BaseRenderer;
class Object;

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    // Scale (x, y) and offset (z, w) of the renderer's realtime-lightmap UVs
    // inside its system.
    Vector4f dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// numChunksInX x numChunksInY consecutive systems from firstSystemId, row by row.
struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// (first atlas after the removed ones, atlas shift); (-1, 0) means no shift.
typedef std::pair<int, int> LightmapIndexShift;

class EnlightenSceneMapping
{
public:
    EnlightenSceneMapping();

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    const EnlightenRendererInformation* FindRendererInformation(int32_t rendererInstanceID) const;
    // The zero hash for an unknown renderer.
    Hash128 GetInputSystemHashOfRenderer(int32_t rendererInstanceID) const;
    // Null (or 0) for an index outside the systems.
    const EnlightenRendererInformation* GetRendererOfSystem(int systemIndex) const;
    int GetRendererCountOfSystem(int systemIndex) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& out) const;
    int FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystemInformation(const Hash128& inputSystemHash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* FindSystemAtlas(const Hash128& inputSystemHash) const;
    int FindSceneRange(int32_t sceneHandle) const { return FindLightmapSceneRange(m_SceneRanges, sceneHandle); }
    // Either count output may be null.
    bool GetTerrainChunks(int32_t terrainRendererInstanceID, int& firstSystemId, int* numChunksInX,
                          int* numChunksInY) const;
    bool GetTerrainChunksLayout(const Hash128& inputSystemHash, int& numChunksInX, int& numChunksInY) const;
    bool GetTerrainChunkUVST(int32_t terrainRendererInstanceID, const Hash128& inputSystemHash, Vector4f& st) const;

    void ResetSceneRanges(int32_t sceneHandle);
    // The other mapping's renderers, systems, atlases and terrain entries
    // (not its probe sets) appended for the scene, indices fixed up.
    void AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other);
    // Removes the systems of one range with what they own.
    LightmapIndexShift RemoveScene(int rangeIndex);
    void RebuildRendererIndex();

    int GetSystemCount() const { return static_cast<int>(m_Systems.size()); }
    int GetSystemAtlasCount() const { return static_cast<int>(m_SystemAtlases.size()); }
    const LightmapSceneRanges& GetSceneRanges() const { return m_SceneRanges; }

    // The stored arrays; a change through them needs RebuildRendererIndex.
    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;

private:
    // Valid index into m_Terrain chunks whose first system's first renderer
    // is the renderer, -1 when none.
    int FindTerrainOfRenderer(int32_t rendererInstanceID) const;

    LightmapSceneRanges m_SceneRanges;
    // (renderer instance ID, index into m_Renderers), sorted by ID, one pair per ID.
    dynamic_array<std::pair<int32_t, int32_t>> m_RendererIndex;
};

// The scale and offset a renderer's realtime-lightmap UVs need inside its
// system; a renderer drawn from a statically combined mesh already carries
// its own tiling in the mesh's UVs, so that part is taken out again.
Vector4f GetRendererDynamicLightmapST(const BaseRenderer* renderer, const EnlightenRendererInformation& entry);
