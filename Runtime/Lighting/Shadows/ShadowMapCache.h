// The shadow maps a camera already drew this frame, by light instance ID, so
// every pass that needs a light's shadow in that camera draws it once. The
// cache owns the textures and gives them back to the temporary pool when the
// camera's render ends.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class Camera;
class RenderTexture;

struct ShadowMapCacheEntry
{
    RenderTexture* texture = nullptr;
    // The texture holds the per-pixel collected shadow, the map itself was
    // given back.
    bool screenSpace = false;
    Matrix4x4f worldToShadow[4];
    float splits[5] = {};
    Vector4f splitSpheres[4];
    int cascadeCount = 1;
};

class ShadowMapCache
{
public:
    const ShadowMapCacheEntry* Find(int32_t lightID) const;
    // Keeps an entry already there for the ID.
    const ShadowMapCacheEntry& Insert(int32_t lightID, const ShadowMapCacheEntry& entry);
    // Releases every texture to the temporary pool and empties the map.
    void Clear();
    size_t Size() const { return m_Entries.size(); }

private:
    std::map<int32_t, ShadowMapCacheEntry> m_Entries;
};

// The cache of a camera, made on first use; Destroy forgets it.
ShadowMapCache& GetShadowMapCache(const Camera& camera);
void ClearShadowMapCache(const Camera& camera);
void DestroyShadowMapCache(const Camera& camera);
