/*
 * Keeps five stored arrays that refer to each other by index: renderers name their system, systems
 * name their first renderer and their atlas, and atlases and terrain entries name their first
 * system. AppendScene and RemoveScene keep these indices right by adding or subtracting the number
 * of elements put in front or cut out. That works because a scene's elements lie together in each
 * array, with m_SceneRanges recording its systems. Lookups by renderer go through the sorted
 * m_RendererIndex, which has to be rebuilt after the renderers change; lookups by hash search the
 * systems in order.
 */
#include "Runtime/GI/SceneMapping/EnlightenSceneMapping.h"

#include <algorithm>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeTraitsHashes.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
// The type-tree flag of the renderer's scale and offset inside its system.
const int kSystemSTMetaFlag = 0x200000;

// Clamps both ends to the array, so indices from damaged data erase less or nothing: with 5
// elements, 3 to 9 erases elements 3 and 4. first is clamped before last because it is the lower
// bound for last, which must not lie above the upper one.
template <class T>
void EraseRange(dynamic_array<T>& array, size_t first, size_t last)
{
    first = std::min(first, array.size());
    last = std::clamp(last, first, array.size());
    array.erase(array.begin() + first, array.begin() + last);
}
template <class T>
void AppendMappingElements(dynamic_array<T>& to, const dynamic_array<T>& from)
{
    to.reserve(to.size() + from.size());
    for (const T& element : from)
        to.push_back(element);
}
} // namespace

template <class TransferFunction>
void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    TRANSFER(renderer);
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem", kSystemSTMetaFlag);
    TRANSFER(systemId);
    TRANSFER(instanceHash);
}

template <class TransferFunction>
void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    TRANSFER(rendererIndex);
    TRANSFER(rendererSize);
    TRANSFER(atlasIndex);
    TRANSFER(atlasOffsetX);
    TRANSFER(atlasOffsetY);
    TRANSFER(inputSystemHash);
    TRANSFER(radiositySystemHash);
}

template <class TransferFunction>
void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    TRANSFER(atlasSize);
    TRANSFER(atlasHash);
    TRANSFER(firstSystemId);
}

template <class TransferFunction>
void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    TRANSFER(firstSystemId);
    TRANSFER(numChunksInX);
    TRANSFER(numChunksInY);
}

EnlightenSceneMapping::EnlightenSceneMapping()
    : m_Renderers(MemLabel::Renderer), m_Systems(MemLabel::Renderer), m_Probesets(MemLabel::Renderer),
      m_SystemAtlases(MemLabel::Renderer), m_TerrainChunks(MemLabel::Renderer), m_SceneRanges(MemLabel::Renderer),
      m_RendererIndex(MemLabel::Renderer)
{
}

// The scene ranges and the renderer index are not stored. The index is rebuilt after a read; the
// ranges are not, so ResetSceneRanges has to name the scene that the read systems belong to.
template <class TransferFunction>
void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Renderers);
    TRANSFER(m_Systems);
    TRANSFER(m_Probesets);
    TRANSFER(m_SystemAtlases);
    TRANSFER(m_TerrainChunks);
    if constexpr (TransferFunction::kIsReading)
        RebuildRendererIndex();
}

// Builds pairs of ID and position, sorts them by ID and drops repeated IDs. The sort is stable, so
// the entry that comes first in m_Renderers wins: IDs 30, 10, 30 give (30,0), (10,1), (30,2), then
// sorted (10,1), (30,0), (30,2), and finally (10,1), (30,0).
void EnlightenSceneMapping::RebuildRendererIndex()
{
    m_RendererIndex.clear();
    m_RendererIndex.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererIndex.push_back({m_Renderers[i].renderer.GetInstanceID(), static_cast<int32_t>(i)});
    std::stable_sort(m_RendererIndex.begin(), m_RendererIndex.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto last = std::unique(m_RendererIndex.begin(), m_RendererIndex.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; });
    m_RendererIndex.erase(last, m_RendererIndex.end());
}

// Binary search, so the index must be sorted and match m_Renderers: a stale one can miss a
// renderer or return another one's entry.
const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(int32_t rendererInstanceID) const
{
    auto found = std::lower_bound(m_RendererIndex.begin(), m_RendererIndex.end(), rendererInstanceID,
                                  [](const auto& pair, int32_t id) { return pair.first < id; });
    // lower_bound gives the first ID not below the one asked for, which may be a larger one, so
    // the ID is compared again.
    if (found == m_RendererIndex.end() || found->first != rendererInstanceID)
        return nullptr;
    return &m_Renderers[found->second];
}

Hash128 EnlightenSceneMapping::GetInputSystemHashOfRenderer(int32_t rendererInstanceID) const
{
    const EnlightenRendererInformation* entry = FindRendererInformation(rendererInstanceID);
    // systemId is read from stored data and is checked before it is used as an index.
    if (entry == nullptr || entry->systemId < 0 || entry->systemId >= GetSystemCount())
        return Hash128();
    return m_Systems[entry->systemId].inputSystemHash;
}

// Gives the first renderer of the system; its other renderers follow it in m_Renderers.
const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererOfSystem(int systemIndex) const
{
    if (systemIndex < 0 || systemIndex >= GetSystemCount())
        return nullptr;
    const uint32_t first = m_Systems[systemIndex].rendererIndex;
    return first < m_Renderers.size() ? &m_Renderers[first] : nullptr;
}

int EnlightenSceneMapping::GetRendererCountOfSystem(int systemIndex) const
{
    if (systemIndex < 0 || systemIndex >= GetSystemCount())
        return 0;
    return static_cast<int>(m_Systems[systemIndex].rendererSize);
}

void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& out) const
{
    // Leaving the elements uninitialised is fine here because the loop writes each one. out[i]
    // belongs to system i.
    out.resize_uninitialized(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        out[i] = m_Systems[i].radiositySystemHash;
}

// When two systems share a hash, the one with the lower index is found.
int EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return static_cast<int>(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystemInformation(const Hash128& inputSystemHash) const
{
    const int index = FindSystemIndex(inputSystemHash);
    return index >= 0 ? &m_Systems[index] : nullptr;
}

// Accepts null, so FindSystemAtlas can pass on a failed search and get null back.
const EnlightenSystemAtlasInformation*
EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 || system->atlasIndex >= GetSystemAtlasCount())
        return nullptr;
    return &m_SystemAtlases[system->atlasIndex];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::FindSystemAtlas(const Hash128& inputSystemHash) const
{
    return GetSystemAtlas(FindSystemInformation(inputSystemHash));
}

// A terrain entry stores no renderer of its own. It is recognised by the first renderer of its
// first chunk system; an entry whose firstSystemId is out of range gives null there and is passed
// over.
int EnlightenSceneMapping::FindTerrainOfRenderer(int32_t rendererInstanceID) const
{
    for (size_t i = 0; i < m_TerrainChunks.size(); ++i)
    {
        const EnlightenRendererInformation* first = GetRendererOfSystem(m_TerrainChunks[i].firstSystemId);
        if (first != nullptr && first->renderer.GetInstanceID() == rendererInstanceID)
            return static_cast<int>(i);
    }
    return -1;
}

// When the renderer is no terrain of this mapping, the outputs keep their old values.
bool EnlightenSceneMapping::GetTerrainChunks(int32_t terrainRendererInstanceID, int& firstSystemId, int* numChunksInX,
                                             int* numChunksInY) const
{
    const int terrain = FindTerrainOfRenderer(terrainRendererInstanceID);
    if (terrain < 0)
        return false;
    const EnlightenTerrainChunksInformation& chunks = m_TerrainChunks[terrain];
    firstSystemId = chunks.firstSystemId;
    if (numChunksInX != nullptr)
        *numChunksInX = chunks.numChunksInX;
    if (numChunksInY != nullptr)
        *numChunksInY = chunks.numChunksInY;
    return true;
}

// Matches the terrain's first chunk system only; the hash of a later chunk returns false and
// leaves both counts as they were.
bool EnlightenSceneMapping::GetTerrainChunksLayout(const Hash128& inputSystemHash, int& numChunksInX,
                                                   int& numChunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const int first = chunks.firstSystemId;
        if (first >= 0 && first < GetSystemCount() && m_Systems[first].inputSystemHash == inputSystemHash)
        {
            numChunksInX = chunks.numChunksInX;
            numChunksInY = chunks.numChunksInY;
            return true;
        }
    }
    return false;
}

// Finds which chunk of the terrain has the hash and gives the scale and offset of that chunk's
// cell in the whole terrain. st is written only on success.
bool EnlightenSceneMapping::GetTerrainChunkUVST(int32_t terrainRendererInstanceID, const Hash128& inputSystemHash,
                                                Vector4f& st) const
{
    const int terrain = FindTerrainOfRenderer(terrainRendererInstanceID);
    if (terrain < 0)
        return false;
    const EnlightenTerrainChunksInformation& chunks = m_TerrainChunks[terrain];
    const int nx = chunks.numChunksInX, ny = chunks.numChunksInY;
    if (nx <= 0 || ny <= 0)
        return false;
    // Computed in 64 bits so that two large stored counts cannot overflow the product.
    const int64_t total = int64_t(nx) * ny;
    for (int64_t j = 0; j < total; ++j)
    {
        const int64_t system = chunks.firstSystemId + j;
        // The system index only rises with j, so no later chunk can be in range either. It cannot
        // be negative, because FindTerrainOfRenderer has already found a renderer for
        // firstSystemId.
        if (system >= GetSystemCount())
            break;
        if (m_Systems[system].inputSystemHash == inputSystemHash)
        {
            // j % nx is the column and the integer division j / nx the row. With 4 x 2 chunks, j =
            // 7 is column 3 of row 1, giving scale (0.25, 0.5) and offset (0.75, 0.5).
            st = Vector4f(1.0f / nx, 1.0f / ny, float(j % nx) / nx, float(j / nx) / ny);
            return true;
        }
    }
    return false;
}

// Gives all systems present to one scene. Unlike ResetLightmapSceneRanges, it drops the old ranges
// even when there are no systems.
void EnlightenSceneMapping::ResetSceneRanges(int32_t sceneHandle)
{
    m_SceneRanges.clear();
    if (!m_Systems.empty())
        AppendLightmapSceneRange(m_SceneRanges, sceneHandle, 0, GetSystemCount());
}

void EnlightenSceneMapping::AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    // The sizes before the append are both the start of the new elements and the amounts their
    // indices move by. With R = 10, S = 4 and A = 2, an incoming system with rendererIndex 3 and
    // atlasIndex 0 gets 13 and 2, and a renderer of incoming system 1 gets systemId 5.
    const size_t R = m_Renderers.size(), S = m_Systems.size(), A = m_SystemAtlases.size(), T = m_TerrainChunks.size();
    // A scene without systems still gets a range, with count 0, so FindSceneRange finds it;
    // RemoveScene then drops just that range.
    AppendLightmapSceneRange(m_SceneRanges, sceneHandle, static_cast<int32_t>(S), other.GetSystemCount());
    AppendMappingElements(m_Renderers, other.m_Renderers);
    AppendMappingElements(m_Systems, other.m_Systems);
    AppendMappingElements(m_SystemAtlases, other.m_SystemAtlases);
    AppendMappingElements(m_TerrainChunks, other.m_TerrainChunks);
    for (size_t i = R; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += static_cast<int32_t>(S);
    for (size_t i = S; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += static_cast<uint32_t>(R);
        m_Systems[i].atlasIndex += static_cast<int32_t>(A);
    }
    for (size_t i = A; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += static_cast<int32_t>(S);
    for (size_t i = T; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += static_cast<int32_t>(S);
    RebuildRendererIndex();
}

// Cuts out one scene's systems, renderers, atlases and terrain entries and moves the later indices
// down. The result tells the caller how to renumber atlas indices it holds itself. If the middle
// scene owns systems 2 to 4 and atlases 1 and 2, the result is (3, -2): old atlas 3 is now atlas
// 1.
LightmapIndexShift EnlightenSceneMapping::RemoveScene(int rangeIndex)
{
    if (rangeIndex < 0 || size_t(rangeIndex) >= m_SceneRanges.size())
        return {-1, 0};
    // Copied, because the entry is erased from m_SceneRanges below while its values are still
    // needed.
    const LightmapSceneRange range = m_SceneRanges[rangeIndex];
    const bool lastRange = size_t(rangeIndex) + 1 == m_SceneRanges.size();
    const int s0 = range.firstIndex, n = range.count;
    // A range that names no systems of this mapping (damaged data) goes
    // alone: there is nothing of it to cut out.
    if (n <= 0 || s0 < 0 || int64_t(s0) + n > GetSystemCount())
    {
        m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);
        return {-1, 0};
    }
    const EnlightenSystemInformation& first = m_Systems[s0];
    const EnlightenSystemInformation& last = m_Systems[s0 + n - 1];
    // The renderers to cut run from the first system's first to the last system's last. With
    // rendererIndex 4 in the first system, and 9 with rendererSize 2 in the last, r1 is 11 and 7
    // renderers go. Everything needed from first and last is read before the erasing, which
    // changes what these references point at.
    const int64_t r0 = first.rendererIndex, r1 = int64_t(last.rendererIndex) + last.rendererSize;
    const int a0 = first.atlasIndex, a1 = last.atlasIndex;
    const int64_t removedRenderers = std::max<int64_t>(0, r1 - r0);
    const int removedAtlases = a1 - a0 + 1;

    EraseRange(m_Renderers, size_t(r0), size_t(r0 + removedRenderers));
    EraseRange(m_Systems, size_t(s0), size_t(s0 + n));
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);
    if (a0 >= 0 && removedAtlases > 0)
        EraseRange(m_SystemAtlases, size_t(a0), size_t(a1) + 1);

    // After the cut, the element at r0 is the first one that followed the removed renderers. The
    // loops below start at the cut in the same way, so elements before it keep their indices.
    for (size_t i = size_t(std::min<int64_t>(r0, m_Renderers.size())); i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId -= n;
    for (size_t i = size_t(s0); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex -= static_cast<uint32_t>(removedRenderers);
        m_Systems[i].atlasIndex -= removedAtlases;
    }
    for (size_t i = size_t(rangeIndex); i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].firstIndex -= n;
    for (size_t i = size_t(std::max(a0, 0)); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId -= n;

    dynamic_array<EnlightenTerrainChunksInformation> kept(MemLabel::Renderer);
    for (EnlightenTerrainChunksInformation chunks : m_TerrainChunks)
    {
        // A terrain goes with the scene that owns its first chunk system.
        if (chunks.firstSystemId >= s0 && chunks.firstSystemId < s0 + n)
            continue;
        if (chunks.firstSystemId >= s0 + n)
            chunks.firstSystemId -= n;
        kept.push_back(chunks);
    }
    m_TerrainChunks = kept;
    RebuildRendererIndex();
    // Nothing was appended after the last range, so there are no later atlases to renumber.
    if (lastRange)
        return {-1, 0};
    // The first number is in the old numbering, from before the removal.
    return {a1 + 1, -removedAtlases};
}

// A static batch key of 0 means the entry's own scale and offset can be used as they are.
Vector4f GetRendererDynamicLightmapST(const BaseRenderer* renderer, const EnlightenRendererInformation& entry)
{
    const Vector4f& st = entry.dynamicLightmapSTInSystem;
    if (renderer == nullptr || renderer->GetStaticBatchKey() == 0)
        return st;
    const Vector4f& own = renderer->GetDynamicLightmapST();
    // A zero tiling would divide into infinite UVs: such a renderer keeps
    // the entry's own scale and offset.
    if (own.x == 0.0f || own.y == 0.0f)
        return st;
    // The mesh UVs are already uv * own.xy + own.zw; this undoes that and then applies st. For one
    // axis with st scale 0.5 and offset 0.25, and own scale 0.25 and offset 0.5, the result is
    // scale 2 and offset -0.75. A UV of 1 is 0.75 in the mesh and 2 * 0.75 - 0.75 = 0.75, the same
    // as 0.5 * 1 + 0.25.
    return Vector4f(st.x / own.x, st.y / own.y, st.z - st.x * own.z / own.x, st.w - st.y * own.w / own.y);
}

// The Transfer templates have their bodies in this file, so the versions other files link to have
// to be instantiated here.
INSTANTIATE_OBJECT_TRANSFER(EnlightenSceneMapping)
