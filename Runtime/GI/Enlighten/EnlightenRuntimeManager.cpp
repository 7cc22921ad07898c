/*
 * Runs realtime global illumination in the player: it loads baked system and probe data for a
 * scene, feeds them to the Enlighten update manager, and publishes the solver's output as atlas
 * textures and probe coefficients. LoadGIData is the entry for a scene change; it brings the
 * solver's systems and probe sets in line with the hashes the lightmap settings and light probes
 * ask for. Update then runs from the player loop and sends albedo, environment and light changes
 * as queued commands before copying results out. The solver works on its own threads, so data it
 * may still read is freed after FlushAndWait, and its output is read under the output mutex.
 * Systems are known by two hashes, radiosity hash for stored data and input hash for solver
 * objects, and m_SystemToData leads from the second to the first.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/GI/Enlighten/GIAtlasPlacement.h"
#include "Runtime/GI/Enlighten/GIDebugOverlay.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GI/Enlighten/GILightCommands.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Scene/GIInputHashes.h"
#include "Runtime/GI/Scene/GITextures.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "platform/system/SystemInfo.h"

namespace
{
// Both globals are set by CreateEnlightenModule and cleared by DestroyEnlightenModule. The
// manager's kit objects come from the allocator, so the allocator has to outlive the manager.
EnlightenRuntimeManager* g_Manager = nullptr;
Geo::AnsiAllocator* g_KitAllocator = nullptr;

void ReportError(const std::string& message)
{
    ReportDebugMessage(message.c_str(), 0, "", 0, kLogError, 0);
}

// Textures and other objects are held by instance ID rather than by pointer, because they can be
// destroyed elsewhere. ID 0 means none, and an object that is gone or of another type gives null,
// so callers test the result each time.
template <class T>
T* Resolve(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(FindLiveObject(instanceID)) : nullptr;
}

// Keeps a queue sorted and free of duplicates, which the binary search itself relies on. A system
// marked dirty three times in one frame is therefore rendered and issued once.
void InsertSorted(std::vector<Hash128>& queue, const Hash128& hash)
{
    auto at = std::lower_bound(queue.begin(), queue.end(), hash);
    if (at == queue.end() || *at != hash)
        queue.insert(at, hash);
}

const char* const kRGBMName = "Kovex GI SystemTex RGBM";
const char* const kDirectionalityName = "Kovex GI SystemTex Directionality";

// The hook is a plain function pointer, so it reaches the manager through the global. The null
// test covers a call made while no manager exists.
void FrameUpdateHook(int)
{
    if (g_Manager != nullptr)
        g_Manager->Update();
}

void ModuleCallbacks(ModuleLifecycleCallbacks& block)
{
    block.create.Register(&CreateEnlightenModule);
    block.setup.Register([] {});
    block.cleanup.Register(&DestroyEnlightenModule);
}
// The constructor of this static hands ModuleCallbacks to the module system during static
// initialisation, before any explicit call into this code.
ModuleRegistration s_EnlightenModuleRegistration(&ModuleCallbacks);
} // namespace

// ---- Module ----------------------------------------------------------------

void CreateEnlightenModule()
{
    if (g_Manager != nullptr)
        return;
    // The kit's allocator is installed before the manager is built, so that kit allocations made
    // by the manager, now or later, come from it.
    g_KitAllocator = KOVEX_NEW(Geo::AnsiAllocator, MemLabel::GI)();
    Geo::SetMemoryAllocator(g_KitAllocator);
    g_Manager = KOVEX_NEW_ALIGNED(EnlightenRuntimeManager, MemLabel::GI, 16)();
    SetIEnlighten(g_Manager);
    SetPlayerLoopHook(kGIUpdateHook, &FrameUpdateHook);
    GIDebugOverlay::Create();
}

// Undoes CreateEnlightenModule in reverse. The hook and the interface pointer go first so that
// nothing calls into a manager being destroyed, and the kit's allocator goes last because the
// manager's destructor still frees kit memory. A second call returns at once.
void DestroyEnlightenModule()
{
    if (g_Manager == nullptr)
        return;
    GIDebugOverlay::Destroy();
    SetPlayerLoopHook(kGIUpdateHook, nullptr);
    SetIEnlighten(nullptr);
    KOVEX_DELETE(g_Manager, MemLabel::GI);
    g_Manager = nullptr;
    Geo::SetMemoryAllocator(nullptr);
    KOVEX_DELETE(g_KitAllocator, MemLabel::GI);
    g_KitAllocator = nullptr;
}

// Touching the registration object gives callers a reference into this object file. Without one, a
// linker taking it from a static library may drop the file together with its static registration.
void RegisterEnlightenModule()
{
    (void)&s_EnlightenModuleRegistration;
}

EnlightenRuntimeManager* EnlightenRuntimeManager::Get()
{
    return g_Manager;
}

bool EnlightenRuntimeManager::Exists()
{
    return g_Manager != nullptr;
}

// Derives the data folder from a scene path: a "GI" folder beside the scene, then the scene's name
// without its extension. "Levels/Cave.scene" gives "Levels/GI/Cave", "/Cave.scene" gives
// "/GI/Cave", and "Cave.scene" with no folder gives "GI/Cave".
std::string GetSceneGIFolder(const std::string& scenePath)
{
    std::string path = scenePath;
    // Trailing slashes would leave an empty file name after the split. The size test keeps a lone
    // "/" as it is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? std::string() : (slash == 0 ? "/" : path.substr(0, slash));
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Just the last extension is cut: "Cave.v2.scene" becomes "Cave.v2". The search runs on the
    // file name alone, so a dot in a folder name does no harm.
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos)
        file = file.substr(0, dot);
    auto append = [](std::string& base, const std::string& part)
    {
        if (!base.empty() && base.back() != '/')
            base += '/';
        base += part;
    };
    append(directory, "GI");
    append(directory, file);
    return directory;
}

// ---- Construction ------------------------------------------------------------

EnlightenRuntimeManager::EnlightenRuntimeManager()
    : m_ProbeOutput(MemLabel::DynamicArray), m_PublishedProbeOutput(MemLabel::DynamicArray),
      m_ProcessorCount(systeminfo::GetProcessorCount())
{
    m_WorkerProperties = Enlighten::UpdateManagerWorkerProperties();
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The attached probes hold the address of m_PublishedProbeOutput, a member of this object, so
    // they have to let go of it before the manager disappears.
    if (LightProbes* attached = GetAttachedProbes())
        attached->SetRealtimeCoefficients(nullptr);
    m_AttachedProbesID = 0;
    // Needs a live update manager, since it queues removals there and waits for them. That is why
    // the manager is released afterwards.
    Clear();
    if (m_UpdateManager != nullptr)
        m_UpdateManager->Release();
    m_UpdateManager = nullptr;
    if (m_EnvironmentBuffer != nullptr)
        KOVEX_FREE(MemLabel::GI, m_EnvironmentBuffer);
    m_EnvironmentBuffer = nullptr;
    Geo::GeoDelete(m_FalloffTable, "LightFalloffTable");
    m_FalloffTable = nullptr;
}

void EnlightenRuntimeManager::SetCommandListener(Enlighten::ICommandListener* listener)
{
    // The listener is remembered even when no update manager exists, because CreateUpdateManager
    // passes it on to each manager it makes.
    m_Listener = listener;
    if (m_UpdateManager != nullptr)
        m_UpdateManager->SetCommandListener(listener);
}

LightProbes* EnlightenRuntimeManager::GetRealtimeLightProbes() const
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

LightProbes* EnlightenRuntimeManager::GetAttachedProbes() const
{
    // The asset may have been unloaded with its scene since.
    if (m_AttachedProbesID == 0)
        return nullptr;
    return dynamic_cast<LightProbes*>(InstanceIDToObject(m_AttachedProbesID));
}

// Empties the solver and the store but keeps the update manager itself. Syncing against an empty
// set turns whatever is present into a removal, and resetting the light set and the environment
// key makes a later Update send both again.
void EnlightenRuntimeManager::Clear()
{
    Hash128Set none;
    SynchroniseSystems(none, true);
    SynchroniseProbeSets(none, true);
    // Removals are queued commands. The solver has to finish them before the atlas records below
    // are released, since systems write straight into the pixel memory of those textures.
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->Update();
        m_UpdateManager->FlushAndWait();
    }
    m_AlbedoDirty.clear();
    m_AlbedoReady.clear();
    for (auto& entry : m_AtlasTextures)
        ReleaseAtlasRecord(entry.second, true);
    m_AtlasTextures.clear();
    m_Lights.Clear();
    m_EnvironmentKey = Hash128();
}

// ---- Scene loading -------------------------------------------------------------

void EnlightenRuntimeManager::LoadSceneGI(int sceneHandle)
{
    Scene* scene = GetRuntimeSceneManager().GetSceneByHandle(sceneHandle);
    if (scene == nullptr)
    {
        // A handle without a scene still goes through the full load, so data of the previous scene
        // that the current settings no longer ask for is dropped.
        LoadGIData("");
        return;
    }
    std::string path = scene->GetPath();
    // A scene with a build index takes its path from the build settings when they are loaded.
    // Otherwise the scene's own path stays in use.
    if (scene->GetBuildIndex() != -1)
        if (BuildSettings* build = GetBuildSettingsIfLoaded())
            path = build->GetLevelPathName(scene->GetBuildIndex());
    const std::string folder = GetSceneGIFolder(path);
    LoadGIData(folder.c_str());
}

void EnlightenRuntimeManager::LoadSystemData(const std::string& folder, Hash128Set& wanted)
{
    for (const HashRecord& record : wanted.Records())
    {
        // Data already in the store is kept, so scenes sharing a system do not read it from disk
        // again.
        if (m_DataStore.FindSystemData(record.key) != nullptr)
            continue;
        // The four results are stored before they are tested, so one failed part does not stop the
        // others from loading. The error is reported once per system, whichever part was missing.
        const bool iws = m_DataStore.LoadSystemInputWorkspace(folder, record.key);
        const bool vis = m_DataStore.LoadSystemVisibility(folder, record.key);
        const bool core = m_DataStore.LoadSystemCore(folder, record.key);
        const bool caw = m_DataStore.LoadSystemAlbedoWorkspace(folder, record.key);
        if (!iws || !vis || !core || !caw)
            ReportError(std::string("Failed loading system data for hash: 0x") + Hash128ToString(record.key).c_str());
    }
}

// A failed load is not reported here. SynchroniseProbeSets finds the data missing and reports it
// when it tries to add the set.
void EnlightenRuntimeManager::LoadProbeSetData(const std::string& folder, Hash128Set& wanted)
{
    for (const HashRecord& record : wanted.Records())
        if (m_DataStore.FindProbeSetData(record.key) == nullptr)
            m_DataStore.LoadProbeSet(folder, record.key);
}

// Switches to the data of another scene. The order matters: load new data, fix the probe array and
// the lookup, make sure an update manager exists, synchronise, and unload what is no longer
// wanted. New data is loaded before old data goes, so what both scenes share stays in memory. A
// null folder counts as an empty one.
void EnlightenRuntimeManager::LoadGIData(const char* dataFolder)
{
    const std::string folder = dataFolder != nullptr ? dataFolder : "";
    // The per-atlas texel sums depend on the mapping and on the loaded data, both of which may
    // change here. GetAtlasDataTexels rebuilds them on its next call.
    m_AtlasDataTexelsStale = true;
    LightProbes* probes = GetRealtimeLightProbes();
    LightmapSettings* settings = GetLightmapSettings();
    // Probes of the previous scene must stop reading the published array before it is resized for
    // the new one. When the same asset stays attached, it is given the array again further down.
    if (LightProbes* attached = GetAttachedProbes(); attached != nullptr && attached != probes)
        attached->SetRealtimeCoefficients(nullptr);
    m_AttachedProbesID = 0;

    Hash128Set wantedSystems, wantedProbeSets;
    if (settings != nullptr)
        for (const EnlightenSystemInformation& system : settings->GetEnlightenSceneMapping().m_Systems)
            wantedSystems.Insert({system.radiositySystemHash});
    if (probes != nullptr)
    {
        for (const ProbeSetRecord& set : probes->m_ProbeSets)
            wantedProbeSets.Insert({set.hash});
        probes->RebuildProbeSetIndex();
    }
    LoadSystemData(folder, wantedSystems);
    LoadProbeSetData(folder, wantedProbeSets);

    const int probeCount = probes != nullptr ? probes->GetProbeCount() : 0;
    // Probe sets write to fixed positions in the output array, so a different set list needs a
    // fresh array even when the probe count is the same.
    if (probeCount != int(m_ProbeOutput.size()) ||
        wantedProbeSets.GetContentHash() != m_DataStore.GetLoadedProbeSets().GetContentHash())
        ResizeProbeOutput(probeCount);

    // Has to be rebuilt before the probe sets are synchronised: AddProbeSet looks up each set's
    // first probe here by binary search, which needs the order by hash.
    m_ProbeSetLookup.clear();
    if (probes != nullptr)
    {
        m_ProbeSetLookup.assign(probes->m_ProbeSets.begin(), probes->m_ProbeSets.end());
        std::stable_sort(m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(),
                         [](const ProbeSetRecord& a, const ProbeSetRecord& b) { return a.hash < b.hash; });
    }

    // Without a manager AddSystem and AddProbeSet can only fail, so it is created before the
    // synchronisation below. The first load comes through here, as does any load after a failed
    // creation.
    if (m_UpdateManager == nullptr)
        CreateUpdateManager();

    // Drops systems and probe sets the new scene does not want and adds the missing ones. Only
    // afterwards is unwanted data unloaded, so the solver no longer holds it by then.
    SynchroniseSystems(wantedSystems, true);
    SynchroniseProbeSets(wantedProbeSets, true);
    m_DataStore.CommitLoaded();
    m_DataStore.UnloadSystemsNotIn(wantedSystems);
    m_DataStore.UnloadProbeSetsNotIn(wantedProbeSets);
    SynchroniseWithStore();

    if (probes != nullptr)
    {
        // The published copy is filled before the probes get its address, so they do not start
        // from values of an earlier scene. The instance ID is kept instead of a pointer because
        // the asset can be unloaded first.
        PublishProbeOutput();
        probes->SetRealtimeCoefficients(&m_PublishedProbeOutput);
        m_AttachedProbesID = probes->GetInstanceID();
    }
    if (settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps)
    {
        // The systems were just added without current surface colours, so their albedo is queued
        // again. The all-ones key makes the next UpdateEnvironment see a difference and send the
        // environment even if the scene's key has not changed.
        MarkAllAlbedoDirty();
        m_EnvironmentKey = Hash128(~0ull, ~0ull);
    }
    PublishAtlasTextures();
}

void EnlightenRuntimeManager::SynchroniseWithStore()
{
    // Aims the solver at whatever the store holds. After CreateUpdateManager has built a new
    // manager, this adds the systems and probe sets back without touching the disk.
    SynchroniseSystems(m_DataStore.GetLoadedSystems(), true);
    SynchroniseProbeSets(m_DataStore.GetLoadedProbeSets(), true);
}

// Makes the solver's systems match the wanted set: removals first, then additions. With removeData
// false the baked data stays in the store, which CreateUpdateManager needs in order to add the
// same systems again.
void EnlightenRuntimeManager::SynchroniseSystems(Hash128Set& wanted, bool removeData)
{
    std::vector<Hash128> toAdd;
    std::vector<SystemRecord> toRemove;
    if (m_SystemSet.Difference(wanted, toAdd, toRemove) == 0)
        return;
    // Each record carries both hashes: key is the radiosity hash used by m_SystemSet and the
    // store, inputSystemHash the one used by the solver, m_Systems and m_SystemToData. The maps
    // are cleared at once, although the solver carries out the removal later.
    for (const SystemRecord& record : toRemove)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->EnqueueRemoveSystem(ToGeoGuid(record.inputSystemHash), 0);
        m_SystemToData.erase(record.inputSystemHash);
        m_Systems.erase(record.inputSystemHash);
        m_SystemSet.Erase(record.key);
    }
    for (const Hash128& hash : toAdd)
        AddSystem(hash);
    if (m_UpdateManager != nullptr)
        m_UpdateManager->EnqueueSetUpdateCounters(-1);
    // Data is unloaded in a second pass, after the removals are queued. The worker may still be
    // reading it, so the queue has to drain before the memory goes.
    if (removeData)
        for (const SystemRecord& record : toRemove)
        {
            if (m_UpdateManager != nullptr)
                m_UpdateManager->FlushAndWait();
            m_DataStore.UnloadSystem(record.key);
        }
}

// Allocates a solver system from stored data, queues it and records it under both hashes. On
// failure nothing is recorded, so the hash stays out of m_SystemSet and a later synchronisation
// tries it again.
bool EnlightenRuntimeManager::AddSystem(const Hash128& radiosityHash)
{
    RadiosityData* data = m_DataStore.FindSystemData(radiosityHash);
    if (data == nullptr || data->radiosityCore == nullptr || m_UpdateManager == nullptr)
    {
        ReportError("Error adding system: Data not available.");
        return false;
    }
    // The solver identifies a system by the ID inside its core data, not by the radiosity hash its
    // data is stored under.
    const Hash128 inputHash = ToHash128(data->radiosityCore->systemId);
    Enlighten::BaseSystem* system =
        m_UpdateManager->AllocateSystem(data->radiosityCore, data->inputWorkspace, data->visibility, 1);
    if (system == nullptr)
    {
        ReportError("Error adding system: Failed to allocate system.");
        return false;
    }
    if (!m_UpdateManager->EnqueueAddSystem(system))
    {
        m_UpdateManager->EnqueueRemoveSystem(ToGeoGuid(inputHash), 0);
        ReportError("Error adding system: Failed to add system to manager.");
        return false;
    }
    // A new system does not know which environment lights it, so the manager's single environment
    // GUID is set on it. The command goes in after the add, because it addresses the system by its
    // GUID.
    m_UpdateManager->Enqueue(
        std::unique_ptr<Enlighten::Command>(new Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(
            ToGeoGuid(inputHash), &Enlighten::BaseSystem::SetEnvironmentId, ToGeoGuid(m_EnvironmentGUID))));
    m_SystemSet.Insert({radiosityHash, inputHash});
    m_Systems[inputHash] = system;
    m_SystemToData[inputHash] = radiosityHash;
    // A fresh system has no albedo yet; the next Update renders it and hands it to the solver.
    InsertSorted(m_AlbedoDirty, inputHash);
    return true;
}

// The counterpart of SynchroniseSystems for probe sets, with the same order of removal, addition
// and deferred unloading. A set that fails is skipped and the rest still go in.
void EnlightenRuntimeManager::SynchroniseProbeSets(Hash128Set& wanted, bool removeData)
{
    std::vector<Hash128> toAdd;
    std::vector<ProbeSetRecordKey> toRemove;
    if (m_ProbeSetSet.Difference(wanted, toAdd, toRemove) == 0)
        return;
    for (const ProbeSetRecordKey& record : toRemove)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->EnqueueRemoveProbeSet(ToGeoGuid(record.guid), 0);
        m_SystemToData.erase(record.guid);
        m_ProbeSetsByGuid.erase(record.guid);
        m_ProbeSetSet.Erase(record.key);
    }
    for (const Hash128& hash : toAdd)
    {
        ProbeSetData* data = m_DataStore.FindProbeSetData(hash);
        if (data == nullptr || data->core == nullptr)
        {
            ReportError("Error adding probe set: Data not available.");
            continue;
        }
        // The set is recorded only when the solver accepted it, so a failed one counts as missing
        // at the next synchronisation.
        if (AddProbeSet(hash, *data))
            m_ProbeSetSet.Insert({hash, ToHash128(data->core->probeSetId)});
    }
    if (m_UpdateManager != nullptr)
        m_UpdateManager->EnqueueSetUpdateCounters(-1);
    if (removeData)
        for (const ProbeSetRecordKey& record : toRemove)
        {
            if (m_UpdateManager != nullptr)
                m_UpdateManager->FlushAndWait();
            m_DataStore.UnloadProbeSet(record.key);
        }
}

bool EnlightenRuntimeManager::AddProbeSet(const Hash128& probeSetHash, ProbeSetData& data)
{
    auto found = std::lower_bound(m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(), probeSetHash,
                                  [](const ProbeSetRecord& r, const Hash128& k) { return r.hash < k; });
    // A set unknown to the current probes, or one without a first probe, has no place in the
    // output array and is refused without a message.
    if (found == m_ProbeSetLookup.end() || found->hash != probeSetHash || found->firstProbe < 0 ||
        m_UpdateManager == nullptr)
        return false;
    const int first = found->firstProbe;
    // The kit writes count records from the first one: they must lie inside
    // the current output.
    if (int64_t(first) + data.core->probeCount > int64_t(m_ProbeOutput.size()))
    {
        ReportError("Error adding probe set: Failed to allocate probe set.");
        return false;
    }
    // The solver writes its records directly into m_ProbeOutput, which requires
    // RealtimeProbeCoefficients and the kit's ProbeRecord to share one layout. The address stays
    // valid only until the array is resized, hence the removals in ResizeProbeOutput.
    auto* output = reinterpret_cast<Enlighten::ProbeRecord*>(m_ProbeOutput.data() + first);
    Enlighten::BaseProbeSet* probeSet = m_UpdateManager->AllocateProbeSet(
        data.core, 0, data.positions != nullptr ? data.positions->positions.data() : nullptr, 4, output);
    if (probeSet == nullptr)
    {
        ReportError("Error adding probe set: Failed to allocate probe set.");
        return false;
    }
    const Geo::GeoGuid guid = probeSet->GetId();
    if (!m_UpdateManager->EnqueueAddProbeSet(probeSet))
    {
        // A set the queue refused is still owned here and has to be destroyed by hand. The GUID
        // was read beforehand, while the set was certainly alive.
        m_UpdateManager->DestroyProbeSet(probeSet);
        ReportError("Error adding probe set: Failed to add probe set to manager.");
        return false;
    }
    m_UpdateManager->Enqueue(
        std::unique_ptr<Enlighten::Command>(new Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>(
            guid, &Enlighten::BaseProbeSet::SetEnvironmentId, ToGeoGuid(m_EnvironmentGUID))));
    m_ProbeSetsByGuid[ToHash128(guid)] = probeSet;
    m_SystemToData[ToHash128(guid)] = probeSetHash;
    return true;
}

// Replaces the probe arrays with zeroed ones of the new size. Both waits matter: the first
// finishes work already running, the second the removals queued in between, so that no thread
// writes into the old memory while it is being resized.
void EnlightenRuntimeManager::ResizeProbeOutput(int probeCount)
{
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushAndWait();
    // Probe sets still in the kit write through addresses in the old array:
    // they leave the kit here and are added again by the synchronisation.
    if (!m_ProbeSetSet.Empty())
    {
        // The baked probe data is kept, since the same sets may be wanted again at once.
        Hash128Set none;
        SynchroniseProbeSets(none, false);
        if (m_UpdateManager != nullptr)
            m_UpdateManager->FlushAndWait();
    }
    // The resize leaves new elements uninitialised, so both arrays are cleared by hand. Probes
    // then read black until the solver delivers its first result.
    m_ProbeOutput.resize_uninitialized(size_t(probeCount > 0 ? probeCount : 0));
    if (!m_ProbeOutput.empty())
        std::memset(m_ProbeOutput.data(), 0, m_ProbeOutput.size() * sizeof(RealtimeProbeCoefficients));
    m_PublishedProbeOutput.resize_uninitialized(m_ProbeOutput.size());
    if (!m_PublishedProbeOutput.empty())
        std::memset(m_PublishedProbeOutput.data(), 0,
                    m_PublishedProbeOutput.size() * sizeof(RealtimeProbeCoefficients));
}

// Copies the solver's probe output into the array the light probes read. The two are separate so
// that readers never see a probe half written by the worker; the lock is held just for the copy.
void EnlightenRuntimeManager::PublishProbeOutput()
{
    if (m_PublishedProbeOutput.size() != m_ProbeOutput.size())
        m_PublishedProbeOutput.resize_uninitialized(m_ProbeOutput.size());
    if (m_ProbeOutput.empty())
        return;
    if (m_UpdateManager != nullptr)
    {
        std::lock_guard<std::mutex> lock(m_UpdateManager->GetOutputMutex());
        std::memcpy(m_PublishedProbeOutput.data(), m_ProbeOutput.data(),
                    m_ProbeOutput.size() * sizeof(RealtimeProbeCoefficients));
    }
    else
        std::memcpy(m_PublishedProbeOutput.data(), m_ProbeOutput.data(),
                    m_ProbeOutput.size() * sizeof(RealtimeProbeCoefficients));
}

// ---- The update manager ----------------------------------------------------------

int EnlightenRuntimeManager::GetWorkerThreadCount(int processorCount)
{
    const LightmapSettings* settings = GetLightmapSettings();
    // Without settings a quarter of the processors is assumed.
    const int usage = settings != nullptr ? settings->GetRuntimeCPUUsage() : 25;
    float fraction = float(usage) / 100.0f;
    fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    // The product is cut down to a whole number and never falls below one thread. Eight processors
    // at 25 percent give 2 threads, while six give 1.5 and so 1.
    int count = int(float(processorCount) * fraction);
    count = count > processorCount ? processorCount : count;
    return count < 2 ? 1 : count;
}

// Builds the update manager anew, at first load or when the thread count changes. Systems and
// probe sets are taken out of the old manager, their data stays in the store, and
// SynchroniseWithStore adds them to the new one.
void EnlightenRuntimeManager::CreateUpdateManager()
{
    Hash128Set none;
    SynchroniseSystems(none, false);
    SynchroniseProbeSets(none, false);
    if (m_UpdateManager != nullptr)
    {
        // The old manager finishes its queue, removals included, before its worker stops. Released
        // earlier, it could still be using systems and textures.
        m_UpdateManager->FlushAndWait();
        m_UpdateManager->ShutdownWorker();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // The new manager knows no lights and no environment. Forgetting what was sent makes the next
    // Update send them again.
    m_Lights.Clear();
    m_EnvironmentKey = Hash128();
    // Remembered so that Update can tell when the settings ask for another count and rebuild the
    // manager.
    m_WorkerThreadCount = GetWorkerThreadCount(m_ProcessorCount);
    Enlighten::UpdateManagerProperties properties;
    properties.textureAllocator = &m_TextureAllocator;
    properties.threadGroup = HLRTThreadGroup::Create(m_WorkerThreadCount);
    m_UpdateManager = HLRTManager::Create(properties);
    // A manager that could not be created has not taken over the thread group, so it is released
    // here. Update then does nothing until a later LoadGIData tries again.
    if (m_UpdateManager == nullptr)
    {
        if (properties.threadGroup != nullptr)
            properties.threadGroup->Release();
        return;
    }
    m_UpdateManager->SetCommandListener(m_Listener);
    // Forced, because the values may equal the ones sent to the previous manager, and the new one
    // has not received them.
    UpdateWorkerProperties(true);
    SynchroniseWithStore();
}

void EnlightenRuntimeManager::UpdateWorkerProperties(bool force)
{
    float bounce = 1.0f, indirect = 1.0f, coherence = 1.0f;
    if (const LightmapSettings* settings = GetLightmapSettings())
    {
        const GISettings& gi = settings->GetGISettings();
        bounce = gi.m_BounceScale;
        indirect = gi.m_IndirectOutputScale;
        coherence = gi.m_TemporalCoherenceThreshold;
    }
    Enlighten::UpdateManagerWorkerProperties& p = m_WorkerProperties;
    // Compares with the last values so that an unchanged frame queues nothing. The epsilon is left
    // out of the test because it is a constant.
    if (!force && p.bounceScale == bounce && p.indirectOutputScale == indirect &&
        p.temporalCoherenceThreshold == coherence && p.queueDepth == 2)
        return;
    p.bounceScale = bounce;
    p.indirectOutputScale = indirect;
    p.temporalCoherenceThreshold = coherence;
    p.probeInterpolationEpsilon = 0.2f;
    p.queueDepth = 2;
    // The values are stored even without a manager; CreateUpdateManager sends them later through
    // its forced call.
    if (m_UpdateManager == nullptr)
        return;
    m_UpdateManager->EnqueueSetWorkerProperties(p);
    m_UpdateManager->EnqueueSetUpdateCounters(-1);
}

// One frame of work: gather changes, queue them, let the solver run, and copy out what it has
// finished. Missing settings count as enabled.
void EnlightenRuntimeManager::Update()
{
    const LightmapSettings* settings = GetLightmapSettings();
    const bool enabled = settings == nullptr || settings->GetGISettings().m_EnableRealtimeLightmaps;
    if (!enabled || m_UpdateManager == nullptr)
        return;
    if (GetWorkerThreadCount(m_ProcessorCount) != m_WorkerThreadCount)
        CreateUpdateManager();
    // Tested again because the rebuild above can fail. While the solver is busy the frame is
    // skipped, and dirty systems stay queued for a later one.
    if (m_UpdateManager == nullptr || m_UpdateManager->IsBusy())
        return;
    // Albedo is rendered first and issued a few lines down, so a system dirtied before this frame
    // reaches the solver in the same Update call.
    ProcessDirtyAlbedo();
    UpdateEnvironment();
    UpdateLights();
    UpdateWorkerProperties(false);
    IssueAlbedoUpdates();
    m_UpdateManager->Update();
    if (m_UploadTextures)
        UploadChangedTextures();
    PublishProbeOutput();
    ReleaseUnusedAtlasTextures();
}

// ---- Environment and lights --------------------------------------------------------

Hash128 EnlightenRuntimeManager::GetEnvironmentKey() const
{
    const LightmapSettings* settings = GetLightmapSettings();
    // The default key stands for no realtime environment; UpdateEnvironment then removes it from
    // the solver instead of capturing one.
    if (settings != nullptr && (!settings->GetGISettings().m_EnableRealtimeLightmaps ||
                                settings->GetGISettings().m_EnvironmentLightingMode != 0))
        return Hash128();
    return ComputeGIEnvironmentHash();
}

void EnlightenRuntimeManager::UpdateEnvironment()
{
    const Hash128 key = GetEnvironmentKey();
    // Capturing is costly, so it happens only when the hash of the environment's inputs changes.
    if (key == m_EnvironmentKey)
        return;
    const Geo::GeoGuid guid = ToGeoGuid(m_EnvironmentGUID);
    if (key.IsValid())
    {
        // A size in bytes, not in floats: a resolution of 8 needs 8 * 8 * 96 = 6144 bytes. The
        // buffer is reused until the resolution changes.
        const int needed = m_EnvironmentResolution * m_EnvironmentResolution * 96;
        if (m_EnvironmentBufferSize != needed)
        {
            if (m_EnvironmentBuffer != nullptr)
                KOVEX_FREE(MemLabel::GI, m_EnvironmentBuffer);
            m_EnvironmentBuffer = static_cast<float*>(KOVEX_MALLOC_ALIGNED(MemLabel::GI, size_t(needed), 16));
            // After a failed allocation the size is recorded as 0, so the next change of
            // environment tries to allocate again.
            m_EnvironmentBufferSize = m_EnvironmentBuffer != nullptr ? needed : 0;
        }
        ++m_EnvironmentCaptures;
        if (m_EnvironmentBuffer != nullptr && CaptureGIEnvironment(m_EnvironmentResolution, m_EnvironmentBuffer))
        {
            Enlighten::UpdateEnvironmentInfo info;
            info.id = guid;
            info.resolution = m_EnvironmentResolution;
            info.texels = m_EnvironmentBuffer;
            m_UpdateManager->EnqueueSetEnvironment(info);
        }
        else
            m_UpdateManager->EnqueueRemoveEnvironment(guid);
    }
    else
        m_UpdateManager->EnqueueRemoveEnvironment(guid);
    // Systems keep results computed under the old environment, so they are invalidated whether the
    // environment was replaced or removed.
    m_UpdateManager->EnqueueInvalidateAll();
    m_EnvironmentKey = key;
}

// Lights are identified by a hash of their contents. A light that changes therefore appears as one
// removal and one addition, and an unchanged light costs no command.
void EnlightenRuntimeManager::UpdateLights()
{
    dynamic_array<Light*> lights(MemLabel::TempAlloc);
    CollectGILights(lights, 4, false);
    HashKeyedSet<LightRecord> current;
    for (Light* light : lights)
        current.Insert({ComputeLightHash(*light), light->GetInstanceID()});
    std::vector<Hash128> toAdd;
    std::vector<LightRecord> toRemove;
    if (m_Lights.Difference(current, toAdd, toRemove) == 0)
        return;
    for (const LightRecord& record : toRemove)
    {
        m_UpdateManager->EnqueueRemoveLight(ToGeoGuid(record.key));
        m_Lights.Erase(record.key);
    }
    // The hash is recorded as sent before the light is looked up again by ID, because the object
    // must still be alive to be sent.
    for (const Hash128& hash : toAdd)
    {
        const LightRecord* record = current.Find(hash);
        if (record == nullptr)
            continue;
        m_Lights.Insert(*record);
        if (Light* light = FindLiveLight(record->instanceID))
            SendLightToGI(hash, *light, m_UpdateManager);
    }
}

namespace
{
// Inverse-square style falloff over x, the squared distance as a fraction of the squared range.
// Past 0.64, which is 80 percent of the range, a linear fade brings it to zero at the edge. For x
// = 0.81 the base is 1 / 21.25, about 0.047, and the fade 0.19 / 0.36 takes it to about 0.025.
float LightAttenuationOf(float x)
{
    if (x > 1.0f)
        return 0.0f;
    float value = 1.0f / (1.0f + 25.0f * x);
    if (x > 0.64f)
        value *= (1.0f - x) / (1.0f - 0.64f);
    return value;
}
} // namespace

const Enlighten::LightFalloffTable* EnlightenRuntimeManager::GetLightFalloffTable()
{
    // Built on first use and kept until the manager is destroyed. A failed allocation returns null
    // and is tried again at the next call.
    if (m_FalloffTable == nullptr)
    {
        static const float kDistances[16] = {1.0f,       1.0f,       0.6813852f, 0.5345225f, 0.4432026f, 0.3779645f,
                                             0.3273268f, 0.2857143f, 0.25f,      0.2182179f, 0.1889822f, 0.1611646f,
                                             0.1336306f, 0.1048285f, 0.0714286f, 0.0f};
        m_FalloffTable = Geo::GeoNew<Enlighten::LightFalloffTable>(__FILE__, "LightFalloffTable");
        if (m_FalloffTable == nullptr)
            return nullptr;
        m_FalloffTable->values[0] = m_FalloffTable->values[1] = 0.0f;
        // The table is indexed by step, while the falloff takes squared distance. Entry 8 stands
        // for distance 0.25, so x = 0.0625 and the value is 1 / 2.5625, about 0.39.
        for (int i = 2; i <= 14; ++i)
            m_FalloffTable->values[i] = LightAttenuationOf(kDistances[i] * kDistances[i]);
    }
    return m_FalloffTable;
}

// ---- Atlas textures ------------------------------------------------------------------

const EnlightenSystemInformation* EnlightenRuntimeManager::FindSystemInfo(const Hash128& inputSystemHash) const
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetEnlightenSceneMapping().FindSystemInformation(inputSystemHash) : nullptr;
}

int EnlightenRuntimeManager::GetSystemAtlasRowBytes(const Hash128& inputSystemHash) const
{
    const LightmapSettings* settings = GetLightmapSettings();
    const EnlightenSystemAtlasInformation* atlas =
        settings != nullptr ? settings->GetEnlightenSceneMapping().FindSystemAtlas(inputSystemHash) : nullptr;
    // Four bytes per texel in an RGBA32 atlas: a width of 512 gives rows of 2048 bytes. Without an
    // atlas the answer is 0.
    return atlas != nullptr ? atlas->atlasSize * 4 : 0;
}

// Sums the output texels of the loaded systems per atlas, as a bound on how large an atlas may
// plausibly be. Two systems of 64x32 and 32x32 in one atlas give 2048 + 1024 = 3072. The sums are
// cached until the next LoadGIData.
uint64_t EnlightenRuntimeManager::GetAtlasDataTexels(int atlasIndex)
{
    if (m_AtlasDataTexelsStale)
    {
        m_AtlasDataTexels.clear();
        if (const LightmapSettings* settings = GetLightmapSettings())
            for (const EnlightenSystemInformation& system : settings->GetEnlightenSceneMapping().m_Systems)
            {
                const RadiosityData* data = m_DataStore.FindSystemData(system.radiositySystemHash);
                if (data != nullptr && data->radiosityCore != nullptr)
                    m_AtlasDataTexels[system.atlasIndex] +=
                        uint64_t(data->radiosityCore->outputWidth) * uint64_t(data->radiosityCore->outputHeight);
            }
        m_AtlasDataTexelsStale = false;
    }
    const auto found = m_AtlasDataTexels.find(atlasIndex);
    return found != m_AtlasDataTexels.end() ? found->second : 0;
}

// Guards the sizes that come from loaded data: the output has to lie inside the atlas, and the
// atlas must not be far larger than its systems justify. The first failure is reported and the
// system gets no texture.
bool EnlightenRuntimeManager::CheckSystemPlacement(const Hash128& inputSystemHash,
                                                   const EnlightenSystemInformation& system,
                                                   const EnlightenSystemAtlasInformation& atlas, int width, int height)
{
    char message[256];
    const std::string name = Hash128ToString(inputSystemHash).c_str();
    if (!GISystemFitsInAtlas(atlas.atlasSize, system.atlasOffsetX, system.atlasOffsetY, width, height))
        std::snprintf(message, sizeof message,
                      "GI system %s does not fit in its atlas: output %dx%d at (%d, %d) in an atlas of %d.",
                      name.c_str(), width, height, system.atlasOffsetX, system.atlasOffsetY, atlas.atlasSize);
    else if (uint64_t(atlas.atlasSize) * uint64_t(atlas.atlasSize) >
             MaxGIAtlasTexels(GetAtlasDataTexels(system.atlasIndex)))
        std::snprintf(message, sizeof message,
                      "GI atlas of %d for system %s is larger than its systems' data can fill.", atlas.atlasSize,
                      name.c_str());
    else
        return true;
    ReportError(message);
    return false;
}

// Gives the solver the address where a system's output starts inside its shared atlas, creating
// the record and textures on demand. Systems with the same atlas hash share one record. A null
// return means no output can be written. Because the address points into texture memory, the use
// count has to keep the record alive while the system exists.
void* EnlightenRuntimeManager::CreateSystemTextures(const Hash128& inputSystemHash, GIAtlasTextures*& record,
                                                    int outputIndex, int outputWidth, int outputHeight)
{
    record = nullptr;
    // Output 1 goes to texture slot 1, any other output to slot 0. Slot 2 holds the directionality
    // copied below.
    const int k = outputIndex == 1 ? 1 : 0;
    const LightmapSettings* settings = GetLightmapSettings();
    const EnlightenSystemInformation* system = FindSystemInfo(inputSystemHash);
    // settings is not tested for null because FindSystemInfo finds no system without settings, and
    // this expression then does not touch it.
    const EnlightenSystemAtlasInformation* atlas =
        system != nullptr ? settings->GetEnlightenSceneMapping().GetSystemAtlas(system) : nullptr;
    if (system == nullptr || atlas == nullptr || atlas->atlasSize <= 0)
        return nullptr;
    // Checked before any texture is made: the kit writes the whole output
    // from the returned address.
    if (!CheckSystemPlacement(inputSystemHash, *system, *atlas, outputWidth, outputHeight))
        return nullptr;
    auto found = m_AtlasTextures.find(atlas->atlasHash);
    if (found != m_AtlasTextures.end())
    {
        record = found->second;
        // Counts another user of the shared record. ReleaseUnusedAtlasTextures leaves the record
        // alone until this count is back at zero.
        record->useCount.fetch_add(1);
    }
    else
    {
        record = KOVEX_NEW_ALIGNED(GIAtlasTextures, MemLabel::GI, 16)();
        m_AtlasTextures[atlas->atlasHash] = record;
    }
    const int size = atlas->atlasSize;
    // Also true when a texture of an existing record was destroyed elsewhere, in which case a new
    // one takes its slot.
    if (Resolve<Texture2D>(record->textures[k]) == nullptr)
    {
        Texture2D* texture = CreateGITexture2D(size, size, kTexFormatRGBA32, 2, kRGBMName);
        record->textures[k] = texture != nullptr ? texture->GetInstanceID() : 0;
        record->changed[k].store(true);
    }
    if (outputIndex == 1)
    {
        Texture2D* directionality = Resolve<Texture2D>(record->textures[2]);
        if (directionality == nullptr)
        {
            directionality = CreateGITexture2D(size, size, kTexFormatRGBA32, 0, kDirectionalityName);
            record->textures[2] = directionality != nullptr ? directionality->GetInstanceID() : 0;
        }
        const auto radiosity = m_SystemToData.find(inputSystemHash);
        // AddSystem fills m_SystemToData only after the system is allocated, so a system still
        // being set up is found through the mapping's radiosity hash instead.
        RadiosityData* data = m_DataStore.FindSystemData(
            radiosity != m_SystemToData.end() ? radiosity->second : system->radiositySystemHash);
        ImageRef image;
        // The directionality covers the system's output (the store checked
        // it) and so stays inside the system's rectangle.
        if (directionality != nullptr && data != nullptr && data->rgbxTexture != nullptr &&
            data->rgbxTexture->GetWidth() <= outputWidth && data->rgbxTexture->GetHeight() <= outputHeight &&
            directionality->GetWritableImageRef(image, 0, 0))
        {
            const Geo::GeoRGBXTexture& rgbx = *data->rgbxTexture;
            for (int y = 0; y < rgbx.GetHeight() && system->atlasOffsetY + y < image.GetHeight(); ++y)
            {
                // Clips the copy at the right edge of the atlas, as the loop condition does at the
                // bottom. Source rows are packed at four bytes a texel, but atlas rows go through
                // GetRowPtr and may be spaced differently.
                const int columns = std::min(rgbx.GetWidth(), image.GetWidth() - system->atlasOffsetX);
                if (columns > 0 && system->atlasOffsetX >= 0 && system->atlasOffsetY >= 0)
                    std::memcpy(image.GetRowPtr(system->atlasOffsetY + y) + system->atlasOffsetX * 4,
                                rgbx.GetTexels() + size_t(y) * size_t(rgbx.GetWidth()) * 4, size_t(columns) * 4);
            }
        }
        record->changed[2].store(true);
    }
    Texture2D* texture = Resolve<Texture2D>(record->textures[k]);
    if (texture == nullptr)
        return nullptr;
    // Has to come before the image is fetched, because the address returned below must belong to
    // the pixel data the texture goes on using.
    texture->UnshareTextureData();
    ImageRef image;
    if (!texture->GetWritableImageRef(image, 0, 0) || system->atlasOffsetX < 0 || system->atlasOffsetY < 0 ||
        system->atlasOffsetX >= size || system->atlasOffsetY >= size)
        return nullptr;
    // Rows are size * 4 bytes apart, matching GetSystemAtlasRowBytes. In an atlas of 256, a system
    // at (32, 64) starts at 64 * 1024 + 32 * 4 = 65664 bytes.
    return image.GetImageData() + size_t(system->atlasOffsetY) * size_t(size) * 4 + size_t(system->atlasOffsetX) * 4;
}

// Goes from radiosity hash to input hash, to the solver's system, to its atlas record. Index 0 or
// 1 is an output slot and 2 the directionality. The cast requires the systems the update manager
// allocates to be AtlasedSystem objects.
Texture2D* EnlightenRuntimeManager::GetAtlasTexture(const Hash128& radiositySystemHash, int index)
{
    const SystemRecord* record = m_SystemSet.Find(radiositySystemHash);
    if (record == nullptr || index < 0 || index > 2)
        return nullptr;
    auto system = m_Systems.find(record->inputSystemHash);
    if (system == m_Systems.end())
        return nullptr;
    const GIAtlasTextures* atlas = static_cast<AtlasedSystem*>(system->second)->GetAtlasTextures();
    return atlas != nullptr ? Resolve<Texture2D>(atlas->textures[index]) : nullptr;
}

void EnlightenRuntimeManager::UploadChangedTextures()
{
    // A first look without the lock, so that a frame with no new output does not hold up the
    // solver.
    bool anyChanged = false;
    for (auto& entry : m_AtlasTextures)
        for (auto& flag : entry.second->changed)
            anyChanged = anyChanged || flag.load();
    if (!anyChanged)
        return;
    // The solver writes the pixels on its thread: the upload reads them
    // under the kit's output lock.
    std::unique_lock<std::mutex> lock;
    if (m_UpdateManager != nullptr)
        lock = std::unique_lock<std::mutex>(m_UpdateManager->GetOutputMutex());
    bool uploaded = false;
    for (auto& entry : m_AtlasTextures)
        for (int i = 0; i < 3; ++i)
            if (entry.second->changed[i].exchange(false))
            {
                uploaded = true;
                if (Texture2D* texture = Resolve<Texture2D>(entry.second->textures[i]))
                    texture->Apply(false, false);
            }
    if (uploaded)
        ++m_OutputTextureVersion;
}

void EnlightenRuntimeManager::ReleaseAtlasRecord(GIAtlasTextures* record, bool atClear)
{
    if (atClear && record->useCount.load() > 0)
        ReportError("Attempting to release atlas texture that is in use. Cannot release texture.");
    else
        for (int32_t id : record->textures)
            if (Object* object = Resolve<Object>(id))
                UnloadAndDestroyObject(object);
    KOVEX_DELETE(record, MemLabel::GI);
}

void EnlightenRuntimeManager::ReleaseUnusedAtlasTextures()
{
    // Erasing returns the next entry, so the iterator moves on by hand only when the entry stays.
    // Both counters must be zero before a record goes.
    for (auto it = m_AtlasTextures.begin(); it != m_AtlasTextures.end();)
        if (it->second->useCount.load() == 0 && it->second->spareCount.load() == 0)
        {
            ReleaseAtlasRecord(it->second, false);
            it = m_AtlasTextures.erase(it);
        }
        else
            ++it;
}

// Tells the lightmap settings which textures to bind, three per atlas in the order of
// m_SystemAtlases. The atlas is reached through its first system, since textures are looked up by
// system.
void EnlightenRuntimeManager::PublishAtlasTextures()
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    std::vector<TextureID> ids;
    for (const EnlightenSystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        const EnlightenSystemInformation* system =
            atlas.firstSystemId >= 0 && size_t(atlas.firstSystemId) < mapping.m_Systems.size()
                ? &mapping.m_Systems[size_t(atlas.firstSystemId)]
                : nullptr;
        Texture2D* textures[3] = {};
        for (int i = 0; i < 3 && system != nullptr; ++i)
            textures[i] = GetAtlasTexture(system->radiositySystemHash, i);
        // Only the first slot counts as missing output; the other two may be absent without a
        // warning.
        if (textures[0] == nullptr && system != nullptr)
        {
            const std::string message = std::string("GI output for inputsystem: ") +
                                        Hash128ToString(system->inputSystemHash).c_str() + " (" +
                                        Hash128ToString(system->radiositySystemHash).c_str() + ") is missing.";
            ReportDebugMessage(message.c_str(), 0, "", 0, kLogWarning, 0);
        }
        // A missing texture is replaced by black, so the list always has three entries per atlas.
        // The pairing by index depends on that: four atlases give twelve IDs and a count of 4.
        for (Texture2D* texture : textures)
            ids.push_back(texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackTextureID());
    }
    settings->SetRealtimeLightmapTextureIDs(reinterpret_cast<const TextureID(*)[3]>(ids.data()), int(ids.size() / 3));
}

// Reads the light arriving at a system's input points, one colour per point. It waits for the
// solver, so it suits inspection rather than work done each frame.
bool EnlightenRuntimeManager::GetInputLightingSamples(const Hash128& inputSystemHash, std::vector<ColorRGBAf>& colours)
{
    colours.clear();
    RadiosityData* data = m_DataStore.FindSystemData(GetRadiosityHash(inputSystemHash));
    if (m_UpdateManager == nullptr || data == nullptr || data->inputWorkspace == nullptr)
        return false;
    float* copy = nullptr;
    int32_t count = 0;
    Enlighten::CopyInputLightingBufferInfo info;
    // The command receives the addresses of these two locals and the worker fills them in. The
    // function must not read them or return before FlushAndWait.
    info.destination = &copy;
    info.count = &count;
    m_UpdateManager->Enqueue(
        std::make_unique<Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>>(
            ToGeoGuid(inputSystemHash), info));
    m_UpdateManager->FlushAndWait();
    const int points = Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
    for (int i = 0; i < points; ++i)
    {
        float position[3], normal[3], colour[4] = {0, 0, 0, 0};
        Enlighten::GetInputWorkspaceDebugPoint(data->inputWorkspace, i, position, normal);
        Enlighten::GetInputWorkspaceLitDebugPoint(data->inputWorkspace, i, copy, count, colour);
        colours.push_back(ColorRGBAf(colour[0], colour[1], colour[2], colour[3]));
    }
    // The copy was allocated on the worker's side by the kit, and the caller of the command has to
    // free it with the kit's own function.
    Geo::GeoFree(copy, __FILE__, __LINE__, "InputLightingBuffer copy");
    return true;
}

bool EnlightenRuntimeManager::GetOutputTextureSize(const Hash128& inputSystemHash, int type, int& width, int& height)
{
    RadiosityData* data = m_DataStore.FindSystemData(GetRadiosityHash(inputSystemHash));
    if (data == nullptr)
        return false;
    if (type == kGITextureInputLighting)
    {
        const int points =
            data->inputWorkspace != nullptr ? Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace) : 0;
        if (points <= 0)
            return false;
        // Lays the points out in a roughly square image with room for all of them. Ten points give
        // width 3 and height int(3.33 + 1) = 4, twelve texels. Nine points also give 3x4, leaving
        // a spare row.
        width = std::max(1, int(std::sqrt(double(points))));
        height = int(double(points) / double(width) + 1.0);
        return true;
    }
    if (data->radiosityCore == nullptr)
        return false;
    if (type == kGITextureAlbedo || type == kGITextureEmissive)
    {
        // Albedo and emissive share one size, so the size alone does not show that the wanted one
        // exists; the source pointer is tested too.
        const uint8_t* source = type == kGITextureAlbedo ? data->albedoTextureData : data->emissiveTextureData;
        return source != nullptr && data->GetAlbedoTextureSize(width, height);
    }
    if (type == kGITextureIrradiance || type == kGITextureDirectionality)
    {
        width = data->radiosityCore->outputWidth;
        height = data->radiosityCore->outputHeight;
        return true;
    }
    return false;
}

// Writes the texels of one system at four bytes each. The caller must supply width * height * 4
// bytes. Irradiance and directionality are refused, because CreateOutputTextures reads those from
// the atlas.
bool EnlightenRuntimeManager::FillOutputTexturePixels(const Hash128& inputSystemHash, int type, int width, int height,
                                                      uint8_t* pixels)
{
    const size_t count = size_t(width) * size_t(height);
    if (type == kGITextureAlbedo || type == kGITextureEmissive)
    {
        RadiosityData* data = m_DataStore.FindSystemData(GetRadiosityHash(inputSystemHash));
        const uint8_t* source = data == nullptr            ? nullptr
                                : type == kGITextureAlbedo ? data->albedoTextureData
                                                           : data->emissiveTextureData;
        // A chunk of another size than the grid's first would be read past
        // its end.
        int sourceWidth = 0, sourceHeight = 0;
        if (source == nullptr || !data->GetAlbedoTextureSize(sourceWidth, sourceHeight) || sourceWidth != width ||
            sourceHeight != height)
            return false;
        std::memcpy(pixels, source, count * 4);
        return true;
    }
    if (type != kGITextureInputLighting)
        return false;
    std::vector<ColorRGBAf> colours;
    // The samples are fetched anew here, after the caller sized the buffer. More colours than
    // texels would run past its end, so that case fails.
    if (!GetInputLightingSamples(inputSystemHash, colours) || colours.empty() || colours.size() > count)
        return false;
    // The layout usually has a few more texels than points; the unused ones stay transparent
    // black.
    std::memset(pixels, 0, count * 4);
    for (size_t i = 0; i < colours.size(); ++i)
    {
        // Alpha is set to one so that sampled points are opaque.
        const ColorRGBA32 c = ColorRGBAf(colours[i].r, colours[i].g, colours[i].b, 1.0f).ToColorRGBA32();
        std::memcpy(pixels + i * 4, &c, 4);
    }
    return true;
}

namespace
{
// A chunk's column or row in its terrain from its offset and scale there,
// rounded toward minus infinity for the negative ones.
int TerrainChunkCell(float offset, float scale)
{
    // Adding a half before rounding down picks the nearest cell, so small errors in the offset do
    // not matter. Offset 0.5 at scale 0.25 gives 2.5 and so 2; offset -0.5 gives -1.5 and so -2,
    // which the caller rejects.
    float cell = offset / scale + 0.5f;
    if (cell < 0)
        cell += -0.99999994f;
    return int(cell);
}
} // namespace

// Assembles one image from the chunks of a terrain. On entry width and height are the size of one
// chunk, on success that of the whole image. Lightmap settings must exist, which
// CreateOutputTextures has established through FindSystemInfo.
bool EnlightenRuntimeManager::FillTerrainChunkPixels(int firstSystem, int chunksX, int chunksY, int type, int& width,
                                                     int& height, std::vector<uint8_t>& pixels)
{
    const EnlightenSceneMapping& mapping = GetLightmapSettings()->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* terrain = mapping.GetRendererOfSystem(firstSystem);
    // Every chunk is a system of the mapping, so the grid is no larger than
    // the mapping's data.
    if (terrain == nullptr || int64_t(firstSystem) + int64_t(chunksX) * chunksY > mapping.GetSystemCount())
        return false;
    const size_t rowBytes = size_t(chunksX) * size_t(width) * 4;
    pixels.assign(rowBytes * size_t(chunksY) * size_t(height), 0);
    std::vector<uint8_t> chunk(size_t(width) * size_t(height) * 4);
    for (int i = 0; i < chunksX * chunksY; ++i)
    {
        const Hash128& hash = mapping.m_Systems[size_t(firstSystem + i)].inputSystemHash;
        Vector4f st;
        // A zero scale is rejected before TerrainChunkCell divides by it. One chunk that cannot be
        // read, or has another size than the first, fails the whole image.
        if (!FillOutputTexturePixels(hash, type, width, height, chunk.data()) ||
            !mapping.GetTerrainChunkUVST(terrain->renderer.GetInstanceID(), hash, st) || st.x == 0 || st.y == 0)
            return false;
        // The place of a chunk comes from its UV offset and not from its index, so the order of
        // systems in the mapping does not matter. The range test below keeps the copy inside the
        // image.
        const int column = TerrainChunkCell(st.z, st.x), row = TerrainChunkCell(st.w, st.y);
        if (column < 0 || column >= chunksX || row < 0 || row >= chunksY)
            return false;
        // For a 2x2 grid of 32x32 chunks a row is 256 bytes, so the chunk at column 1, row 1
        // starts at 32 * 256 + 32 * 4 = 8320.
        for (int y = 0; y < height; ++y)
            std::memcpy(&pixels[(size_t(row) * size_t(height) + size_t(y)) * rowBytes + size_t(column) * width * 4],
                        &chunk[size_t(y) * size_t(width) * 4], size_t(width) * 4);
    }
    width *= chunksX;
    height *= chunksY;
    return true;
}

// Makes a standalone texture showing one kind of data for a system, for inspection. Irradiance and
// directionality are cut from the live atlas; the other types are built from stored data or from
// samples. The caller gets a new texture on each call, or null when there is nothing to show.
Texture2D* EnlightenRuntimeManager::CreateOutputTextures(const Hash128& inputSystemHash, int type)
{
    int w = 0, h = 0;
    const EnlightenSystemInformation* system = FindSystemInfo(inputSystemHash);
    if (type == kGITextureNone || !GetOutputTextureSize(inputSystemHash, type, w, h) || system == nullptr || w <= 0 ||
        h <= 0)
        return nullptr;
    // The first system of a terrain's chunk grid stands for the whole
    // terrain.
    const EnlightenSceneMapping& mapping = GetLightmapSettings()->GetEnlightenSceneMapping();
    int chunksX = 0, chunksY = 0;
    const bool terrain =
        mapping.GetTerrainChunksLayout(inputSystemHash, chunksX, chunksY) && chunksX > 0 && chunksY > 0;
    std::vector<uint8_t> pixels;
    if (type == kGITextureIrradiance || type == kGITextureDirectionality)
    {
        // Neighbouring chunks share their edge texels in the atlas.
        if (terrain)
        {
            // One shared texel is counted once per seam: four chunks of 33 texels span 4 * 32 + 1
            // = 129. The result is capped so that it fits an int, and the atlas test below rejects
            // sizes that are too large.
            w = int(std::min<int64_t>(int64_t(chunksX) * (w - 1) + 1, INT32_MAX));
            h = int(std::min<int64_t>(int64_t(chunksY) * (h - 1) + 1, INT32_MAX));
        }
        Texture2D* atlas = GetAtlasTexture(GetRadiosityHash(inputSystemHash), type == kGITextureIrradiance ? 0 : 1);
        ImageRef image;
        // The rectangle is tested in 64 bits, so an offset plus a capped width cannot overflow
        // before the comparison.
        if (atlas == nullptr || !atlas->GetWritableImageRef(image, 0, 0) ||
            int64_t(system->atlasOffsetX) + w > image.GetWidth() ||
            int64_t(system->atlasOffsetY) + h > image.GetHeight() || system->atlasOffsetX < 0 ||
            system->atlasOffsetY < 0)
            return nullptr;
        for (int y = 0; y < h; ++y)
        {
            const uint8_t* row = image.GetRowPtr(system->atlasOffsetY + y) + system->atlasOffsetX * 4;
            pixels.insert(pixels.end(), row, row + size_t(w) * 4);
        }
    }
    else if (terrain)
    {
        if (!FillTerrainChunkPixels(mapping.FindSystemIndex(inputSystemHash), chunksX, chunksY, type, w, h, pixels))
            return nullptr;
    }
    else
    {
        pixels.resize(size_t(w) * size_t(h) * 4);
        if (!FillOutputTexturePixels(inputSystemHash, type, w, h, pixels.data()))
            return nullptr;
    }
    char name[96];
    std::snprintf(name, sizeof(name), "Kovex GI textype:%d (%dx%d)", type, w, h);
    const int usage = type == kGITextureEmissive || type == kGITextureIrradiance ? 2 : 0;
    Texture2D* texture = CreateGITexture2D(w, h, kTexFormatRGBA32, usage, name);
    if (texture == nullptr)
        return nullptr;
    // Types holding data or plain colours get another colour space than the two light-carrying
    // ones. It is set before Apply so that the upload already uses it.
    if (type != kGITextureEmissive && type != kGITextureIrradiance)
        texture->SetColorSpaceNoApply(1);
    texture->SetPixels32(0, reinterpret_cast<const ColorRGBA32*>(pixels.data()), w * h);
    texture->Apply(false, false);
    // These types show separate samples, which blending between texels would blur into values that
    // do not exist in the data.
    if (type == kGITextureAlbedo || type == kGITextureEmissive || type == kGITextureInputLighting)
        texture->SetFilterMode(0);
    return texture;
}

// Builds a key that changes when the texture CreateOutputTextures would make may have changed, so
// callers can keep a copy until then. SpookyHash takes the two key halves as seeds and writes the
// result back to them, which chains the steps.
Hash128 EnlightenRuntimeManager::GetOutputTextureVersion(const Hash128& inputSystemHash, int type) const
{
    Hash128 key = inputSystemHash;
    const int32_t type32 = type;
    SpookyHash::Hash128(&type32, 4, &key.hashData.u64[0], &key.hashData.u64[1]);
    // Types 1 and 2 follow the albedo counter, and 3, 4 and 7 the output version. For other types
    // the key depends on system and type alone.
    if (type == 1 || type == 2)
        SpookyHash::Hash128(&m_AlbedoUpdateCount, 4, &key.hashData.u64[0], &key.hashData.u64[1]);
    else if (type == 3 || type == 4 || type == 7)
        SpookyHash::Hash128(&m_OutputTextureVersion, 4, &key.hashData.u64[0], &key.hashData.u64[1]);
    return key;
}

// ---- Albedo --------------------------------------------------------------------------

Hash128 EnlightenRuntimeManager::GetRadiosityHash(const Hash128& inputSystemHash) const
{
    // The map also holds probe set GUIDs, so it works for both kinds of ID. An unknown hash gives
    // the default hash, which callers pass on to a store lookup and then test for null.
    auto found = m_SystemToData.find(inputSystemHash);
    return found != m_SystemToData.end() ? found->second : Hash128();
}

// Only queues the renderer's system; the rendering happens in the next Update that is not skipped.
// False means the renderer takes no part in realtime GI.
bool EnlightenRuntimeManager::MarkRendererAlbedoDirty(int32_t rendererInstanceID)
{
    const LightmapSettings* settings = GetLightmapSettings();
    const EnlightenRendererInformation* entry =
        settings != nullptr ? settings->GetEnlightenSceneMapping().FindRendererInformation(rendererInstanceID)
                            : nullptr;
    if (entry == nullptr)
        return false;
    InsertSorted(m_AlbedoDirty, settings->GetEnlightenSceneMapping().GetInputSystemHashOfRenderer(rendererInstanceID));
    return true;
}

void EnlightenRuntimeManager::MarkAllAlbedoDirty()
{
    for (const auto& entry : m_Systems)
        InsertSorted(m_AlbedoDirty, entry.first);
}

// Writes the emissive colour straight into the system's data, with no render of its materials. The
// system therefore goes into the ready queue directly and the next Update issues it.
bool EnlightenRuntimeManager::SetRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& color)
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* entry = mapping.FindRendererInformation(renderer.GetInstanceID());
    if (entry == nullptr)
        return false;
    const Hash128 inputHash = mapping.GetInputSystemHashOfRenderer(renderer.GetInstanceID());
    RadiosityData* data = m_DataStore.FindSystemData(GetRadiosityHash(inputHash));
    if (data == nullptr || !SetSystemEmissiveColour(entry->instanceHash, *data, color))
        return false;
    InsertSorted(m_AlbedoReady, inputHash);
    return true;
}

// Moves systems from the dirty to the ready queue by rendering their albedo. Only successful
// renders go on to be issued.
void EnlightenRuntimeManager::ProcessDirtyAlbedo()
{
    for (const Hash128& hash : m_AlbedoDirty)
        if (RenderSystemAlbedo(hash, true))
            InsertSorted(m_AlbedoReady, hash);
    m_AlbedoDirty.clear();
}

void EnlightenRuntimeManager::IssueAlbedoUpdates()
{
    for (const Hash128& hash : m_AlbedoReady)
        if (!IssueAlbedoUpdate(hash))
            ReportError("Failed to issue albedo update.");
    // Counted once per batch, not per system. GetOutputTextureVersion mixes it in, so albedo and
    // emissive copies of any system count as changed after a batch.
    if (!m_AlbedoReady.empty())
        ++m_AlbedoUpdateCount;
    m_AlbedoReady.clear();
}

// Turns a system's rendered materials into the solver's albedo and emissive buffers and queues
// them. It fails when the data is not loaded or any of the buffers is missing.
bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Hash128& inputSystemHash)
{
    RadiosityData* data = m_DataStore.FindSystemData(GetRadiosityHash(inputSystemHash));
    if (data == nullptr || m_UpdateManager == nullptr)
        return false;
    Enlighten::AlbedoBuffer* albedo = data->GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* emissive = data->GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* workspace = data->GetDynamicMaterialWorkspace();
    if (albedo == nullptr || emissive == nullptr || workspace == nullptr || data->albedoMaterial == nullptr)
        return false;
    // Both buffers are filled before the command is queued, as the solver may read them as soon as
    // it runs the command.
    Enlighten::UpdateAlbedoBuffer(workspace, data->albedoMaterial, albedo);
    Enlighten::UpdateEmissiveBuffer(workspace, data->albedoMaterial, emissive);
    Enlighten::SystemAlbedoData value;
    value.albedo = albedo;
    value.emissive = emissive;
    // The command carries pointers into the stored data, not copies. The data has to stay loaded
    // until the solver is done, which SynchroniseSystems ensures by flushing before it unloads.
    m_UpdateManager->Enqueue(std::unique_ptr<Enlighten::Command>(
        new Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(
            ToGeoGuid(inputSystemHash), &Enlighten::BaseSystem::SetAlbedoData, value)));
    return true;
}
