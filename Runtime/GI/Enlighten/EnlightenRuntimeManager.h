// The engine's side of realtime GI: one manager per process that keeps the
// GI kit's systems and probe sets in line with the loaded scenes' scene
// mapping and light probes, owns the kit's update manager with its worker
// threads, the store of loaded data, the atlas textures the kit writes into,
// the probe output and the environment and light inputs, and once per frame
// feeds changed inputs to the kit, runs one solver step and uploads changed
// output textures. Everything here runs on the main thread.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/GI/Enlighten/GIDataStore.h"
#include "Runtime/GI/Enlighten/HashKeyedSet.h"
#include "Runtime/GI/Enlighten/KovexGPUTexture.h"
#include "Runtime/GI/SceneMapping/EnlightenSceneMapping.h"
#include "Runtime/Lighting/LightProbes.h"
#include "platform/gi/GIKit.h"

class HLRTManager;
class Light;
class Texture2D;

// The atlas textures of one system atlas: 0 the RGBM output of every output
// index but 1, 1 the RGBM output of index 1, 2 the directionality copied
// from the systems' RGBX data.
struct GIAtlasTextures
{
    int32_t textures[3] = {0, 0, 0};
    std::atomic<bool> changed[3] = {false, false, false};
    std::atomic<int> useCount{1};
    std::atomic<int> spareCount{0};
    GIAtlasTextures()
    {
        spareCount.store(1);
        spareCount.fetch_sub(1);
    }
};

enum GITextureType : int
{
    kGITextureNone = 0,
    kGITextureAlbedo = 1,
    kGITextureEmissive = 2,
    kGITextureIrradiance = 3,
    kGITextureDirectionality = 4,
    kGITextureInputLighting = 7,
};

class EnlightenRuntimeManager final : public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;

    static EnlightenRuntimeManager* Get();
    static bool Exists();

    // IEnlighten
    bool SetRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& color) override;
    bool MarkRendererAlbedoDirty(int32_t rendererInstanceID) override;
    void LoadSceneGI(int sceneHandle) override;
    void LoadGIData(const char* dataFolder) override;
    void MarkAllAlbedoDirty() override;

    // The frame update (the GI player-loop hook).
    void Update();

    // Output textures.
    // Null (and a message) for an output of that size that does not fit
    // wholly inside the system's atlas, or an atlas larger than its
    // systems' data can fill.
    void* CreateSystemTextures(const Hash128& inputSystemHash, GIAtlasTextures*& record, int outputIndex,
                               int outputWidth, int outputHeight);
    int GetSystemAtlasRowBytes(const Hash128& inputSystemHash) const;
    Texture2D* GetAtlasTexture(const Hash128& radiositySystemHash, int index);
    Texture2D* CreateOutputTextures(const Hash128& inputSystemHash, int type);
    Hash128 GetOutputTextureVersion(const Hash128& inputSystemHash, int type) const;
    // The lit colour of every input point of the system (waits for the
    // kit); false without the system's input workspace.
    bool GetInputLightingSamples(const Hash128& inputSystemHash, std::vector<ColorRGBAf>& colours);
    void PublishAtlasTextures();
    void UploadChangedTextures();
    void ReleaseUnusedAtlasTextures();

    // Albedo.
    void ProcessDirtyAlbedo();
    void IssueAlbedoUpdates();
    bool IssueAlbedoUpdate(const Hash128& inputSystemHash);

    // Environment, lights, probes.
    Hash128 GetEnvironmentKey() const;
    void UpdateEnvironment();
    void UpdateLights();
    const Enlighten::LightFalloffTable* GetLightFalloffTable();

    Hash128 GetRadiosityHash(const Hash128& inputSystemHash) const;
    static int GetWorkerThreadCount(int processorCount);
    void UpdateWorkerProperties(bool force);
    void CreateUpdateManager();
    void SynchroniseWithStore();
    void Clear();

    // State, for the GI debug overlay and checks.
    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    GIDataStore& GetDataStore() { return m_DataStore; }
    int GetAlbedoUpdateCount() const { return m_AlbedoUpdateCount; }
    int GetOutputTextureVersionCounter() const { return m_OutputTextureVersion; }
    int GetWorkerThreadCountInUse() const { return m_WorkerThreadCount; }
    const std::vector<Hash128>& GetAlbedoDirty() const { return m_AlbedoDirty; }
    const std::vector<Hash128>& GetAlbedoReady() const { return m_AlbedoReady; }
    const std::map<Hash128, GIAtlasTextures*>& GetAtlasTextureRecords() const { return m_AtlasTextures; }
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSetsByGuid.size(); }
    size_t GetLightCount() { return m_Lights.Size(); }
    const dynamic_array<RealtimeProbeCoefficients>& GetProbeOutput() const { return m_PublishedProbeOutput; }
    const float* GetEnvironmentBuffer() const { return m_EnvironmentBuffer; }
    int GetEnvironmentResolution() const { return m_EnvironmentResolution; }
    int GetEnvironmentCaptureCount() const { return m_EnvironmentCaptures; }
    const Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    void SetProcessorCount(int count) { m_ProcessorCount = count; }
    void SetUploadTextures(bool upload) { m_UploadTextures = upload; }
    // Observes every command the kit receives (for checks).
    void SetCommandListener(Enlighten::ICommandListener* listener);

private:
    void SynchroniseSystems(Hash128Set& wanted, bool removeData);
    void SynchroniseProbeSets(Hash128Set& wanted, bool removeData);
    bool AddSystem(const Hash128& radiosityHash);
    bool AddProbeSet(const Hash128& probeSetHash, ProbeSetData& data);
    void LoadSystemData(const std::string& folder, Hash128Set& wanted);
    void LoadProbeSetData(const std::string& folder, Hash128Set& wanted);
    void ResizeProbeOutput(int probeCount);
    void PublishProbeOutput();
    void ReleaseAtlasRecord(GIAtlasTextures* record, bool atClear);
    const EnlightenSystemInformation* FindSystemInfo(const Hash128& inputSystemHash) const;
    // Whether the system may have its output in its atlas (reported when
    // not).
    bool CheckSystemPlacement(const Hash128& inputSystemHash, const EnlightenSystemInformation& system,
                              const EnlightenSystemAtlasInformation& atlas, int width, int height);
    // The size of one system's GI texture of a type (types 1, 2, 3, 4 and
    // 7); false for a type without pixels or a system without its data.
    bool GetOutputTextureSize(const Hash128& inputSystemHash, int type, int& width, int& height);
    // One system's pixels of type 1, 2 or 7 at the size given (RGBA32).
    bool FillOutputTexturePixels(const Hash128& inputSystemHash, int type, int width, int height, uint8_t* pixels);
    // A terrain's chunk pixels of type 1, 2 or 7 side by side, each chunk
    // at its place in the terrain; the size grows to the whole grid.
    bool FillTerrainChunkPixels(int firstSystem, int chunksX, int chunksY, int type, int& width, int& height,
                                std::vector<uint8_t>& pixels);
    // The output texels of the loaded systems the mapping puts in an atlas.
    uint64_t GetAtlasDataTexels(int atlasIndex);
    // The probe set the current lightmap settings name.
    LightProbes* GetRealtimeLightProbes() const;
    // The probe set last given the realtime output, while it still exists.
    LightProbes* GetAttachedProbes() const;

    std::vector<Hash128> m_AlbedoDirty;
    std::vector<Hash128> m_AlbedoReady;
    int m_AlbedoUpdateCount = 0;
    int m_OutputTextureVersion = 0;
    GIDataStore m_DataStore;
    int m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    KovexGPUTextureAllocator m_TextureAllocator;
    std::map<Hash128, Hash128> m_SystemToData;
    std::map<Hash128, Enlighten::BaseSystem*> m_Systems;
    std::map<Hash128, GIAtlasTextures*> m_AtlasTextures;
    // By atlas index, for the current mapping and data; made on first use
    // after each load.
    std::map<int, uint64_t> m_AtlasDataTexels;
    bool m_AtlasDataTexelsStale = true;
    HashKeyedSet<LightRecord> m_Lights;
    std::map<Hash128, Enlighten::BaseProbeSet*> m_ProbeSetsByGuid;
    // The kit writes the probe output; the light probes read the published
    // copy, refreshed under the kit's output lock.
    dynamic_array<RealtimeProbeCoefficients> m_ProbeOutput;
    dynamic_array<RealtimeProbeCoefficients> m_PublishedProbeOutput;
    std::vector<ProbeSetRecord> m_ProbeSetLookup;
    HashKeyedSet<SystemRecord> m_SystemSet;
    HashKeyedSet<ProbeSetRecordKey> m_ProbeSetSet;
    Hash128 m_EnvironmentKey;
    int m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    int m_EnvironmentBufferSize = 0;
    Hash128 m_EnvironmentGUID = Hash128(0, 8);
    bool m_UploadTextures = true;
    int m_ProcessorCount = 1;
    Enlighten::LightFalloffTable* m_FalloffTable = nullptr;
    int32_t m_AttachedProbesID = 0;
    Enlighten::ICommandListener* m_Listener = nullptr;
    int m_EnvironmentCaptures = 0;
};

// The module's start-up and shut-down: the kit's allocator, the manager
// published as IEnlighten and the player-loop hook. Called by the player's
// start-up (the module lifecycle) and by tests.
void CreateEnlightenModule();
void DestroyEnlightenModule();
// Links the module's registration into the program.
void RegisterEnlightenModule();

// The scene's GI folder: the directory of the scene path + "/GI/" + the
// path's file name without extension.
std::string GetSceneGIFolder(const std::string& scenePath);

// The albedo and emission input: rendered through
// the Meta pass into the store's buffers, or the fast path for an animated
// emissive colour.
bool RenderSystemAlbedo(const Hash128& inputSystemHash, bool renderEmission);
bool SetSystemEmissiveColour(const Hash128& instanceHash, RadiosityData& record, const ColorRGBAf& gammaColour);
