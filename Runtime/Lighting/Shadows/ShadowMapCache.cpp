/*
 * Keeps one shadow map cache for each camera instance ID, creating it on first request and
 * returning its textures to the temporary pool when it is cleared or destroyed.
 */
#include "Runtime/Lighting/Shadows/ShadowMapCache.h"

#include <memory>
#include <unordered_map>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Textures/RenderBufferManager.h"

const ShadowMapCacheEntry* ShadowMapCache::Find(int32_t lightID) const
{
    auto found = m_Entries.find(lightID);
    return found != m_Entries.end() ? &found->second : nullptr;
}

const ShadowMapCacheEntry& ShadowMapCache::Insert(int32_t lightID, const ShadowMapCacheEntry& entry)
{
    // When the ID is already present, emplace changes nothing and the older entry is returned, so
    // the texture in the passed entry does not become the cache's to release.
    return m_Entries.emplace(lightID, entry).first->second;
}

void ShadowMapCache::Clear()
{
    RenderBufferManager* pool = GetRenderBufferManager();
    for (auto& [id, entry] : m_Entries)
        if (entry.texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(entry.texture);
    // Pointers and references handed out by Find and Insert end here. The map is emptied even when
    // there is no pool.
    m_Entries.clear();
}

namespace
{
// Keyed by the camera's instance ID: a camera that went away leaves an
// entry that is cleared with it, never a dangling pointer key reused.
std::unordered_map<int32_t, std::unique_ptr<ShadowMapCache>>& CameraCaches()
{
    static std::unordered_map<int32_t, std::unique_ptr<ShadowMapCache>> caches;
    return caches;
}
} // namespace

ShadowMapCache& GetShadowMapCache(const Camera& camera)
{
    std::unique_ptr<ShadowMapCache>& cache = CameraCaches()[camera.GetInstanceID()];
    if (cache == nullptr)
        cache = std::make_unique<ShadowMapCache>();
    return *cache;
}

void ClearShadowMapCache(const Camera& camera)
{
    auto found = CameraCaches().find(camera.GetInstanceID());
    if (found != CameraCaches().end())
        found->second->Clear();
}

void DestroyShadowMapCache(const Camera& camera)
{
    auto found = CameraCaches().find(camera.GetInstanceID());
    if (found == CameraCaches().end())
        return;
    // ShadowMapCache has no destructor that releases textures, so they must be given back before
    // the entry is erased.
    found->second->Clear();
    CameraCaches().erase(found);
}
