// The per-scene level manager of baked lightmaps and realtime GI: the
// scene's lightmaps (bound to renderers by index, with each renderer's
// scale and offset), the lightmaps mode, the light-probe set, the GI
// parameters, the CPU budget of realtime GI and the realtime-GI scene
// mapping. There is one current instance: a scene loaded alone brings its
// own; a scene loaded additively appends its lightmaps and its mapping to the
// current one and its renderers' indices move up by what was there before;
// unloading a scene cuts out what it brought and moves the later indices
// down. The render loops read the current instance through the lightmap
// tables it keeps for them (SceneLightmaps).
#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Camera/RenderLoops/PerObjectDraw.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GI/SceneMapping/EnlightenSceneMapping.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/GI/SceneMapping/LightmapSceneRange.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class SphericalHarmonicsL2;
class Texture2D;
struct Vector3f;

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LightmapSettings final : public LevelGameManager
{
public:
    static constexpr int kClassID = kClassLightmapSettings;
    static constexpr int kMaxLightmaps = 0xFFFD;
    explicit LightmapSettings(MemLabel label);
    ~LightmapSettings() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "LightmapSettings"; }
    static const char* GetTypeString() { return "LightmapSettings"; }

    void Reset() override;
    void AwakeAfterLoad(int mode) override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The light-probe set m_LightProbes names, null when it names none.
    LightProbes* GetLightProbes() const;
    void SetLightProbes(LightProbes* probes);
    bool HasPositionLightProbes() const;
    bool HasIndexedLightProbes() const;
    // Forward to the light-probe set with m_IndirectOutputScale; false
    // without a set.
    bool InterpolateLightProbe(const Vector3f& position, int& tetrahedron, SphericalHarmonicsL2& out) const;
    bool GetIndexedLightProbe(int probe, SphericalHarmonicsL2& out) const;

    Vector4f GetLightmapHDRDecodeValues() const;
    static Vector4f GetDynamicLightmapHDRDecodeValues();

    // The realtime GI runtime's output textures, one (kind 0, 1, 2) triple
    // per system atlas; a count of 0 empties the table.
    void SetRealtimeLightmapTextureIDs(const TextureID (*triples)[3], int count);
    // False (and nothing appended) when the total would pass kMaxLightmaps.
    bool AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    // (first lightmap after the removed ones, shift); (-1, 0) for no shift.
    std::pair<int, int> RemoveSceneLightmaps(int32_t sceneHandle);

    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const dynamic_array<LightmapData>& lightmaps);
    const LightmapSceneRanges& GetLightmapSceneRanges() const { return m_SceneRanges; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    GISettings& GetGISettings() { return m_GISettings; }
    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    int32_t GetLightProbesInstanceID() const { return m_LightProbes.GetInstanceID(); }
    // (lightmap, indirect) texture IDs per lightmap, black where unresolved.
    const dynamic_array<TextureID>& GetLightmapTextureIDs() const { return m_LightmapTextureIDs; }
    // What the render loops bind, refreshed on every change.
    const SceneLightmaps& GetSceneLightmaps();

    // Scene integration (the scene management's callbacks): load modes 1
    // and 5 merge into the current instance, every other resets the ranges.
    static void OnSceneLoaded(int sceneHandle, void* loadedObjects, int loadMode);
    static void OnSceneUnloading(int sceneHandle);
    // Making another scene active installs that scene's own instance; the
    // merged state stays current by moving into it.
    static void OnActiveSceneChanged(int previousSceneHandle, int newSceneHandle);

private:
    void RebuildLightmapTextureIDs();
    void MergeLoadedScene(int sceneHandle, LightmapSettings& loaded, void* loadedObjects);
    void ResetSceneRanges(int sceneHandle);
    // Everything the current instance holds (lightmaps, scene ranges,
    // mapping, realtime textures, mode and GI settings) taken from it.
    void TakeOverCurrentState(const LightmapSettings& current);
    // The installed instance after it took over from the one that held the
    // merged state, when another was installed meanwhile.
    static LightmapSettings* SyncCurrentInstance();

    EnlightenSceneMapping m_EnlightenSceneMapping;
    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    int m_LightmapsMode = 1;
    GISettings m_GISettings;
    int m_RuntimeCPUUsage = 25;

    dynamic_array<TextureID> m_LightmapTextureIDs;
    dynamic_array<TextureID> m_RealtimeTextureIDs;
    LightmapSceneRanges m_SceneRanges;
    SceneLightmaps m_Bindings;
};

// The current instance; null before any scene is loaded.
LightmapSettings* GetLightmapSettings();

// Class set-up: the scene callbacks and the render loops' lightmap source.
// False when a callback list is full.
bool InitializeLightmapSettingsClass();
void CleanupLightmapSettingsClass();
