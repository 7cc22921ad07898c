// The store of a scene's loaded realtime-GI data: per system (by radiosity
// system hash) its input workspace, visibility, radiosity core with its RGBX
// texture and value map, albedo material data and the albedo working
// buffers; per probe set its core and positions. Files are read on demand
// through one reader per kind ("hh/HASH.kind[.neo]" under the data folder)
// over KovexGeoStream, the engine's stream for the kit.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GI/Enlighten/HashKeyedSet.h"
#include "platform/gi/GIKit.h"

class FileAccessor;
struct GIImage;

class KovexGeoStream final : public Geo::IGeoStream
{
public:
    static constexpr size_t kWindowSize = 4096;
    explicit KovexGeoStream(FileAccessor& accessor) : m_Accessor(accessor) {}
    size_t Write(const void* data, size_t elementSize, size_t count) override;
    size_t Read(void* data, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsAtEnd() const override { return m_End; }
    bool IsOk() const override { return m_Ok; }

    // For checks: the file offset and length of the bytes in the window.
    uint64_t GetWindowStart() const { return m_WindowStart; }
    uint64_t GetWindowLength() const { return m_WindowLength; }

private:
    FileAccessor& m_Accessor;
    bool m_Ok = true;
    bool m_End = false;
    uint64_t m_Position = 0;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowLength = 0;
    uint8_t m_Window[kWindowSize];
};

struct ProbeSetPositions
{
    dynamic_array<Vector4f> positions;
    ProbeSetPositions() : positions(MemLabel::DynamicArray) {}
};

struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    Enlighten::PrecomputedVisibilityData* visibility = nullptr;
    Enlighten::RadSystemCore* radiosityCore = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* albedoMaterial = nullptr;
    Geo::GeoRGBXTexture* rgbxTexture = nullptr;
    GIImage* valueMap = nullptr;
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    Enlighten::DynamicMaterialWorkspace* dynamicMaterialWorkspace = nullptr;
    Enlighten::AlbedoBuffer* albedoBuffer = nullptr;
    Enlighten::EmissiveBuffer* emissiveBuffer = nullptr;

    // Each allocates all five working buffers first when the asked one is
    // absent; null when that fails.
    uint8_t* GetAlbedoTextureData();
    uint8_t* GetEmissiveTextureData();
    Enlighten::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace();
    Enlighten::AlbedoBuffer* GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* GetEmissiveBuffer();
    bool GetAlbedoTextureSize(int& width, int& height) const;
    void ReleaseContents();

private:
    bool AllocateWorkingBuffers();
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* core = nullptr;
    ProbeSetPositions* positions = nullptr;
    void ReleaseContents();
};

// "iws", "rsc" and "rpc" carry the platform name; every caller passes -1.
std::string MakeGIKindFileName(const Hash128& hash, const char* kind, int platformIndex);

class GIDataStore
{
public:
    GIDataStore() = default;
    ~GIDataStore();
    GIDataStore(const GIDataStore&) = delete;
    GIDataStore& operator=(const GIDataStore&) = delete;

    bool LoadSystemInputWorkspace(const std::string& folder, const Hash128& hash);
    bool LoadSystemVisibility(const std::string& folder, const Hash128& hash);
    bool LoadSystemAlbedoWorkspace(const std::string& folder, const Hash128& hash);
    bool LoadSystemCore(const std::string& folder, const Hash128& hash);
    bool LoadProbeSet(const std::string& folder, const Hash128& hash);
    void CommitLoaded();
    void UnloadSystem(const Hash128& hash);
    void UnloadProbeSet(const Hash128& hash);
    void UnloadSystemsNotIn(Hash128Set& wanted);
    void UnloadProbeSetsNotIn(Hash128Set& wanted);
    RadiosityData* FindSystemData(const Hash128& hash);
    ProbeSetData* FindProbeSetData(const Hash128& hash);

    Hash128Set& GetLoadedSystems() { return m_LoadedSystems; }
    Hash128Set& GetLoadedProbeSets() { return m_LoadedProbeSets; }
    Hash128Set& GetNewlyLoadedSystems() { return m_NewSystems; }
    size_t GetSystemRecordCount() const { return m_Systems.size(); }
    size_t GetProbeSetRecordCount() const { return m_ProbeSets.size(); }

private:
    Hash128Set m_LoadedSystems;
    Hash128Set m_NewSystems;
    std::map<Hash128, RadiosityData> m_Systems;
    Hash128Set m_LoadedProbeSets;
    Hash128Set m_NewProbeSets;
    std::map<Hash128, ProbeSetData> m_ProbeSets;
};
