/*
 * Keeps the lightmaps, light probes and realtime-GI mapping of all loaded scenes merged in one
 * current LightmapSettings instance. Scene callbacks drive it: loading appends a scene's data and
 * raises its renderers' indices, unloading cuts the data out and lowers the later indices, and a
 * change of active scene moves the merged state into the newly installed instance.
 * g_CurrentInstanceID remembers which instance holds that state, so each callback calls
 * SyncCurrentInstance before it touches anything. The render loops pull the result through
 * CurrentSceneLightmaps, which refills the binding table from the texture ID arrays.
 */
#include "Runtime/Lighting/LightmapSettings.h"

#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Persistent/LoadedObjectQueue.h"
#include "Runtime/Shaders/TextureHDRDecode.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
const int kAdditiveLoad = 1;
const int kAdditiveLoadAsync = 5;
// The values above this one, 0xFFFE and 0xFFFF, are markers and not positions in the lightmap
// array, so a shift must leave them alone.
const uint16_t kLastShiftedIndex = 0xFFFD;

// Substituting black keeps a slot for a missing texture, so the pairs in the ID table stay aligned
// with the lightmap indices.
TextureID GetTextureIDOrBlack(const Texture2D* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackTextureID();
}

// Moves an index by delta when it names a lightmap (markers stay), kept to
// 16 bits.
uint16_t Shifted(uint16_t index, int delta)
{
    return index <= kLastShiftedIndex ? static_cast<uint16_t>(index + delta) : index;
}

// Searches the buckets in order and stops at the first entry of the class. The result is null when
// there is no such entry or when its instance ID finds no object.
LightmapSettings* FindLoadedLightmapSettings(const LoadedObjectQueue& loaded)
{
    for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
        for (const LoadedObjectQueue::Entry& entry : loaded.GetBucket(bucket))
            if (IsDerivedFrom(entry.classID, kClassLightmapSettings))
                return dynamic_cast<LightmapSettings*>(FindInstanceIDInMap(entry.instanceID));
    return nullptr;
}

const SceneLightmaps* CurrentSceneLightmaps()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? &settings->GetSceneLightmaps() : nullptr;
}

// True only while all three scene callbacks are registered; it keeps a second set-up from
// registering them twice.
bool g_CallbacksRegistered = false;
// The instance holding the merged state of the loaded scenes.
int32_t g_CurrentInstanceID = 0;

// The source range must not lie inside the target, because reserve can move the target's storage
// and leave first and last dangling.
template <class T>
void AppendLightmapElements(dynamic_array<T>& to, const T* first, const T* last)
{
    to.reserve(to.size() + size_t(last - first));
    for (; first != last; ++first)
        to.push_back(*first);
}
} // namespace

template <class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Lightmap);
    TRANSFER(m_IndirectLightmap);
}

template <class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_BounceScale);
    TRANSFER(m_IndirectOutputScale);
    TRANSFER(m_AlbedoBoost);
    TRANSFER(m_TemporalCoherenceThreshold);
    TRANSFER(m_EnvironmentLightingMode);
    TRANSFER(m_EnableBakedLightmaps);
    TRANSFER(m_EnableRealtimeLightmaps);
    // Older data holds a bool in place of the mode. It is read after the current fields and
    // overwrites the mode: true becomes 0 and false becomes 1.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // An absent field keeps the value it had: absent counts as dynamic.
        bool dynamicEnvironment = true;
        transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        m_EnvironmentLightingMode = dynamicEnvironment ? 0 : 1;
    }
    transfer.Align();
}

LightmapSettings::LightmapSettings(MemLabel label)
    : LevelGameManager(label), m_Lightmaps(label), m_LightmapTextureIDs(label), m_RealtimeTextureIDs(label),
      m_SceneRanges(label)
{
}

LightmapSettings::~LightmapSettings() = default;

void LightmapSettings::Reset()
{
    LevelGameManager::Reset();
    m_LightmapsMode = 1;
    m_RuntimeCPUUsage = 25;
    m_GISettings = GISettings();
}

// The texture IDs are not serialized, so they have to be rebuilt from the lightmap references once
// those are loaded.
void LightmapSettings::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    RebuildLightmapTextureIDs();
}

template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(6);
    TRANSFER(m_EnlightenSceneMapping);
    TRANSFER(m_LightProbes);
    TRANSFER(m_Lightmaps);
    TRANSFER(m_LightmapsMode);
    transfer.Align();
    TRANSFER(m_GISettings);
    TRANSFER(m_RuntimeCPUUsage);
    // These overrides must follow the transfers above, or the values read would replace them.
    // Version 1 data passes both tests: it gets mode 1, baked lightmaps on and realtime lightmaps
    // off.
    if (transfer.IsVersionSmallerOrEqual(3))
        m_LightmapsMode = 1;
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        m_GISettings.m_EnableBakedLightmaps = true;
        m_GISettings.m_EnableRealtimeLightmaps = false;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes;
}

void LightmapSettings::SetLightProbes(LightProbes* probes)
{
    m_LightProbes = PPtr<LightProbes>(probes);
}

// Lookup by position needs the tetrahedra as well as the probes; a set with probes alone can still
// be read by index.
bool LightmapSettings::HasPositionLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCount() > 0 && !probes->m_Tetrahedra.empty();
}

bool LightmapSettings::HasIndexedLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCount() > 0;
}

bool LightmapSettings::InterpolateLightProbe(const Vector3f& position, int& tetrahedron,
                                             SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
        return false;
    // The weights and t are scratch output that is dropped here. The tetrahedron goes through by
    // reference, so the caller's variable is what the probe set works on.
    float weights[4];
    float t = 0.0f;
    probes->GetInterpolatedProbe(position, tetrahedron, weights, t, out, m_GISettings.m_IndirectOutputScale);
    return true;
}

bool LightmapSettings::GetIndexedLightProbe(int probe, SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCoefficients(probe, out, m_GISettings.m_IndirectOutputScale);
}

// One decode value serves all baked lightmaps, and it is taken from the first one's texture.
// Without a first texture, usage mode 0 is used. The texture's stored colour space counts only
// when the active colour space is 1.
Vector4f LightmapSettings::GetLightmapHDRDecodeValues() const
{
    const Texture2D* first = m_Lightmaps.empty() ? nullptr : static_cast<Texture2D*>(m_Lightmaps[0].m_Lightmap);
    if (first == nullptr)
        return GetTextureHDRDecodeValues(0, false);
    const bool linear = GetActiveColorSpace() == 1;
    return GetTextureHDRDecodeValues(first->GetUsageMode(), linear ? first->GetStoredColorSpace() != 0 : false);
}

// The second component is about 1/2.2 in colour space 0 and 1 in any other.
Vector4f LightmapSettings::GetDynamicLightmapHDRDecodeValues()
{
    return Vector4f(5.0f, GetActiveColorSpace() == 0 ? 0.45454547f : 1.0f, 0, 0);
}

// Lays the IDs out as pairs: lightmap i is at 2i and its indirect texture at 2i + 1, so three
// lightmaps give six entries. Code that changes m_Lightmaps must call this afterwards, since the
// render loops see only the IDs.
void LightmapSettings::RebuildLightmapTextureIDs()
{
    m_LightmapTextureIDs.clear();
    m_LightmapTextureIDs.reserve(m_Lightmaps.size() * 2);
    for (const LightmapData& data : m_Lightmaps)
    {
        m_LightmapTextureIDs.push_back(GetTextureIDOrBlack(data.m_Lightmap));
        m_LightmapTextureIDs.push_back(GetTextureIDOrBlack(data.m_IndirectLightmap));
    }
}

// Flattens the triples so that atlas i starts at 3i; two atlases give six entries.
// GetSceneLightmaps divides the size by three to get the count back.
void LightmapSettings::SetRealtimeLightmapTextureIDs(const TextureID (*triples)[3], int count)
{
    m_RealtimeTextureIDs.clear();
    for (int i = 0; i < count; ++i)
        AppendLightmapElements(m_RealtimeTextureIDs, triples[i], triples[i] + 3);
}

void LightmapSettings::SetLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildLightmapTextureIDs();
}

// Refills the bindings on every call, because they hold raw pointers into the ID arrays and a
// change to an array can move its storage. The pointers are good only until the next such change.
const SceneLightmaps& LightmapSettings::GetSceneLightmaps()
{
    m_Bindings.lightmapsMode = m_LightmapsMode;
    m_Bindings.bakedPairs = m_LightmapTextureIDs.data();
    m_Bindings.bakedCount = static_cast<int>(m_LightmapTextureIDs.size() / 2);
    m_Bindings.realtimeTriples = m_RealtimeTextureIDs.data();
    m_Bindings.realtimeCount = static_cast<int>(m_RealtimeTextureIDs.size() / 3);
    m_Bindings.missing = GetBuiltinBlackTextureID();
    m_Bindings.bakedDecode = GetLightmapHDRDecodeValues();
    m_Bindings.realtimeDecode = GetDynamicLightmapHDRDecodeValues();
    return m_Bindings;
}

bool LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    const int64_t n = static_cast<int64_t>(lightmaps.size());
    if (n <= 0)
        return true;
    // The sum is 64-bit, so it can't overflow. With 65530 lightmaps present, three more give 65533
    // and are accepted, while four more give 65534 and are refused. The test comes before any
    // change, so a refusal leaves the instance as it was.
    if (n + static_cast<int64_t>(m_Lightmaps.size()) >= 0xFFFE)
    {
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ", int(n),
                                 kMaxLightmaps));
        return false;
    }
    const int32_t first = static_cast<int32_t>(m_Lightmaps.size());
    AppendLightmapElements(m_Lightmaps, lightmaps.begin(), lightmaps.end());
    AppendLightmapSceneRange(m_SceneRanges, sceneHandle, first, static_cast<int32_t>(n));
    RebuildLightmapTextureIDs();
    return true;
}

// Cuts out one scene's lightmaps and tells the caller how to move the indices behind them. With
// ranges 0-2, 3-4 and 5-8, removing the middle one erases entries 3 and 4, moves the last range's
// start from 5 to 3 and returns (5, -2), so a renderer at index 6 belongs at 4.
std::pair<int, int> LightmapSettings::RemoveSceneLightmaps(int32_t sceneHandle)
{
    const int k = FindLightmapSceneRange(m_SceneRanges, sceneHandle);
    if (k < 0)
        return {-1, 0};
    // A copy, because the entry is erased below while its numbers are still needed.
    const LightmapSceneRange range = m_SceneRanges[k];
    const bool last = size_t(k) + 1 == m_SceneRanges.size();
    // Both ends are clamped to the array, so a range that reaches past the lightmaps present
    // erases only what is there.
    const size_t first = std::min<size_t>(std::max(range.firstIndex, 0), m_Lightmaps.size());
    const size_t end = std::min<size_t>(first + std::max(range.count, 0), m_Lightmaps.size());
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + end);
    m_SceneRanges.erase(m_SceneRanges.begin() + k);
    for (size_t i = size_t(k); i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].firstIndex -= range.count;
    RebuildLightmapTextureIDs();
    // Nothing lies behind the last range, so no renderer index has to move.
    if (last)
        return {-1, 0};
    return {range.firstIndex + range.count, -range.count};
}

void LightmapSettings::ResetSceneRanges(int sceneHandle)
{
    m_EnlightenSceneMapping.ResetSceneRanges(sceneHandle);
    ResetLightmapSceneRanges(m_SceneRanges, sceneHandle, static_cast<int32_t>(m_Lightmaps.size()));
}

// Copies the serialized state together with the derived ID arrays, so no rebuild is needed.
// m_Bindings is left out because its pointers would refer to the other instance's arrays;
// GetSceneLightmaps fills it anew.
void LightmapSettings::TakeOverCurrentState(const LightmapSettings& current)
{
    m_EnlightenSceneMapping = current.m_EnlightenSceneMapping;
    m_LightProbes = current.m_LightProbes;
    m_Lightmaps = current.m_Lightmaps;
    m_LightmapsMode = current.m_LightmapsMode;
    m_GISettings = current.m_GISettings;
    m_RuntimeCPUUsage = current.m_RuntimeCPUUsage;
    m_LightmapTextureIDs = current.m_LightmapTextureIDs;
    m_RealtimeTextureIDs = current.m_RealtimeTextureIDs;
    m_SceneRanges = current.m_SceneRanges;
}

// Compares the installed instance with the one recorded as holding the merged state. If both exist
// and differ, the installed one takes the state over; in either case it is then recorded as the
// holder. With no instance installed, the record becomes 0.
LightmapSettings* LightmapSettings::SyncCurrentInstance()
{
    LightmapSettings* installed = GetLightmapSettings();
    auto* holder =
        g_CurrentInstanceID != 0 ? dynamic_cast<LightmapSettings*>(InstanceIDToObject(g_CurrentInstanceID)) : nullptr;
    if (installed != nullptr && holder != nullptr && holder != installed)
        installed->TakeOverCurrentState(*holder);
    g_CurrentInstanceID = installed != nullptr ? installed->GetInstanceID() : 0;
    return installed;
}

void LightmapSettings::OnActiveSceneChanged(int, int)
{
    SyncCurrentInstance();
}

// Adds an additively loaded scene to this instance, whose own lightmaps mode wins. A loaded probe
// set replaces the current one instead of being merged, and does so even if the scene brings no
// lightmaps or systems.
void LightmapSettings::MergeLoadedScene(int sceneHandle, LightmapSettings& loaded, void* loadedObjects)
{
    const bool contributes = !loaded.m_Lightmaps.empty() || loaded.m_EnlightenSceneMapping.GetSystemCount() > 0;
    if (contributes)
    {
        if (loaded.m_LightmapsMode != m_LightmapsMode)
            WarningString(FormatString("The loaded level has a different lightmaps mode than the current one. "
                                       "Current: %d. Loaded: %d. Will use: %d.",
                                       m_LightmapsMode, loaded.m_LightmapsMode, m_LightmapsMode));
        // Both counts must be read before anything is appended, as they are the positions where
        // the new entries will start. With four lightmaps present, the loaded scene's index 1
        // becomes 5. Baked and realtime indices move by separate amounts.
        const int L = static_cast<int>(m_Lightmaps.size());
        const int A = m_EnlightenSceneMapping.GetSystemAtlasCount();
        // When both counts are zero the loaded indices are already right, so the walk over the
        // loaded objects is skipped.
        if ((L != 0 || A != 0) && loadedObjects != nullptr)
        {
            const LoadedObjectQueue& queue = *static_cast<const LoadedObjectQueue*>(loadedObjects);
            for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
                for (const LoadedObjectQueue::Entry& entry : queue.GetBucket(bucket))
                {
                    if (!IsDerivedFrom(entry.classID, kClassRenderer))
                        continue;
                    auto* renderer = dynamic_cast<Renderer*>(FindInstanceIDInMap(entry.instanceID));
                    if (renderer != nullptr)
                        renderer->SetLightmapIndices(Shifted(renderer->GetLightmapIndex(), L),
                                                     Shifted(renderer->GetDynamicLightmapIndex(), A));
                }
        }
        AppendLightmaps(sceneHandle, loaded.m_Lightmaps);
        if (loaded.m_EnlightenSceneMapping.GetSystemCount() > 0)
            m_EnlightenSceneMapping.AppendScene(sceneHandle, loaded.m_EnlightenSceneMapping);
    }
    if (LightProbes* probes = loaded.GetLightProbes())
        SetLightProbes(probes);
}

void LightmapSettings::OnSceneLoaded(int sceneHandle, void* loadedObjects, int loadMode)
{
    const bool additive = loadMode == kAdditiveLoad || loadMode == kAdditiveLoadAsync;
    // A scene loaded alone brings the instance that becomes current.
    if (!additive)
        g_CurrentInstanceID = 0;
    if (LightmapSettings* current = SyncCurrentInstance())
    {
        if (additive)
        {
            LightmapSettings* loaded = loadedObjects != nullptr
                                           ? FindLoadedLightmapSettings(*static_cast<LoadedObjectQueue*>(loadedObjects))
                                           : nullptr;
            // The loaded instance can be the installed one itself; merging it would append its
            // lightmaps to themselves.
            if (loaded != nullptr && loaded != current)
                current->MergeLoadedScene(sceneHandle, *loaded, loadedObjects);
        }
        else
            current->ResetSceneRanges(sceneHandle);
    }
    // Comes last, so the scene mapping is already merged or reset when the runtime loads the
    // scene's GI. It runs even when there is no current instance.
    if (IEnlighten* runtime = GetIEnlighten())
        runtime->LoadSceneGI(sceneHandle);
}

// Removes the scene from the mapping and from the lightmaps, then corrects the remaining indices
// in one pass over the renderers. Each removal gives its own first index and shift, and a shift of
// 0 means that kind of index stays put.
void LightmapSettings::OnSceneUnloading(int sceneHandle)
{
    LightmapSettings* current = SyncCurrentInstance();
    if (current == nullptr)
        return;
    EnlightenSceneMapping& mapping = current->m_EnlightenSceneMapping;
    // The starting value means no shift; it stands when the scene has no range in the mapping.
    LightmapIndexShift atlases(-1, 0);
    const int range = mapping.FindSceneRange(sceneHandle);
    if (range >= 0)
    {
        atlases = mapping.RemoveScene(range);
        if (IEnlighten* runtime = GetIEnlighten())
            runtime->LoadGIData("");
    }
    const std::pair<int, int> lightmaps = current->RemoveSceneLightmaps(sceneHandle);
    if (atlases.second == 0 && lightmaps.second == 0)
        return;
    const RendererScene& scene = GetRendererScene();
    for (size_t i = 0; i < scene.GetRendererCount(); ++i)
    {
        BaseRenderer* renderer = scene.GetNode(static_cast<SceneHandle>(i)).renderer;
        if (renderer == nullptr)
            continue;
        // Both indices are read first because SetLightmapIndices writes them as a pair, even if
        // just one moves.
        uint16_t baked = renderer->GetLightmapIndex(), realtime = renderer->GetDynamicLightmapIndex();
        // Only indices behind the removed block move. With (5, -2), index 5 becomes 3 and index 2
        // stays. Markers are large enough to pass this comparison, but Shifted returns them
        // unchanged.
        if (lightmaps.second != 0 && baked >= lightmaps.first)
            baked = Shifted(baked, lightmaps.second);
        if (atlases.second != 0 && realtime >= atlases.first)
            realtime = Shifted(realtime, atlases.second);
        renderer->SetLightmapIndices(baked, realtime);
    }
}

LightmapSettings* GetLightmapSettings()
{
    return dynamic_cast<LightmapSettings*>(GetGlobalManager(kLightmapSettings));
}

// Each registration is tried only if the one before it succeeded, and a failure undoes the earlier
// ones, so either all three callbacks are registered or none. The lightmap source is set in both
// cases. A call after success registers nothing again and returns true.
bool InitializeLightmapSettingsClass()
{
    SetSceneLightmapsSource(&CurrentSceneLightmaps);
    if (!g_CallbacksRegistered)
    {
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        const bool loaded = callbacks.afterSceneObjectsAwake.Register(&LightmapSettings::OnSceneLoaded);
        const bool unloading = loaded && callbacks.sceneUnloaded.Register(&LightmapSettings::OnSceneUnloading);
        const bool active = unloading && callbacks.activeSceneChanged.Register(&LightmapSettings::OnActiveSceneChanged);
        if (unloading && !active)
            callbacks.sceneUnloaded.Unregister(&LightmapSettings::OnSceneUnloading);
        if (loaded && !active)
            callbacks.afterSceneObjectsAwake.Unregister(&LightmapSettings::OnSceneLoaded);
        g_CallbacksRegistered = active;
    }
    return g_CallbacksRegistered;
}

// Unregisters the callbacks only if set-up got all three in. Clearing the flag lets a later set-up
// register them again, and clearing the ID keeps a stale holder from being looked up.
void CleanupLightmapSettingsClass()
{
    if (g_CallbacksRegistered)
    {
        GetGlobalCallbacks().afterSceneObjectsAwake.Unregister(&LightmapSettings::OnSceneLoaded);
        GetGlobalCallbacks().sceneUnloaded.Unregister(&LightmapSettings::OnSceneUnloading);
        GetGlobalCallbacks().activeSceneChanged.Unregister(&LightmapSettings::OnActiveSceneChanged);
    }
    g_CallbacksRegistered = false;
    g_CurrentInstanceID = 0;
    SetSceneLightmapsSource(nullptr);
}
