/*
 * Builds the local wind pool and the manager at start-up and hooks them into the player loop,
 * which hands the current time to UpdateAllWind. There each flagged wind gets a target made from
 * SumSourceWind, is advanced by TargetWind and has its flag cleared. The globals below are the
 * shared state: a null manager means not started. Start-up also measures two shader sheets once,
 * so later readers get a stored size.
 */
#include "Runtime/Renderers/SpeedTreeWindManager.h"

#include <algorithm>
#include <new>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/PoolAllocator.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Geometry/AABBUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Strengths at or below this count as calm, which also keeps TargetWind from dividing by a length
// near zero.
constexpr float kNoWind = 0.000001f;
// Sixteen trees a chunk.
constexpr uint32_t kLocalWindChunkSize = kSpeedTreeLocalWindBlockSize * 16;

// Doubles as the started flag that StartSpeedTreeWind and StopSpeedTreeWind test.
SpeedTreeWindManager* g_WindManager = nullptr;
PoolAllocator* g_LocalWindPool = nullptr;
// Both sizes are written by MeasureWindSheets and keep their values after shutdown.
size_t g_FullWindSheetSize = 0;
size_t g_ReducedWindSheetSize = 0;

const InitCleanupRegistration s_SpeedTreeWindLifetime(&StartSpeedTreeWind, &StopSpeedTreeWind, 1);

// The argument is ignored. Without a manager or a time manager the frame's update is skipped.
void WindUpdateHook(int)
{
    TimeManager* time = GetTimeManager();
    if (g_WindManager != nullptr && time != nullptr)
        g_WindManager->UpdateAllWind(time->GetCurTime());
}

// Null when the source has no GameObject or its transform is not a Transform; SumSourceWind then
// passes over the source.
Transform* SourceTransform(const WindSource& source)
{
    return source.gameObject != nullptr ? dynamic_cast<Transform*>(source.gameObject->GetTransform()) : nullptr;
}

// Target direction and strength from a summed wind.
void TargetWind(SpeedTreeWind& wind, const Vector3f& sum, double time)
{
    const float strength = Magnitude(sum);
    // A sum of (3, 0, 4) gives strength 5 and direction (0.6, 0, 0.8). A calm sum has no usable
    // direction, so the last one is kept and only the strength drops to zero.
    if (strength <= kNoWind)
        SetWindTarget(wind, wind.targetDirection, 0.0f);
    else
        SetWindTarget(wind, sum / strength, strength);
    AdvanceWind(wind, true, time);
}

// Fills a scratch sheet with zeros under the property names and reads its size; the full size must
// be read before the sheet is cleared for the reduced set.
void MeasureWindSheets()
{
    ShaderPropertySheet sheet(MemLabel::Terrain);
    const FastPropertyName enabled(FastPropertyName::GetID("_WindEnabled"));
    FastPropertyName outputs[kWindOutputCount];
    for (int i = 0; i < kWindOutputCount; ++i)
        outputs[i] = FastPropertyName(FastPropertyName::GetID(GetWindOutputName(i)));
    FastPropertyName::GetID("_ST_WindAnimation");

    sheet.SetFloat(enabled, 0.0f, false);
    for (const FastPropertyName& name : outputs)
        sheet.SetVector(name, Vector4f(0, 0, 0, 0), false);
    g_FullWindSheetSize = sheet.GetSerializedSize();

    sheet.Clear(false);
    sheet.SetFloat(enabled, 0.0f, false);
    for (int output : {int(kWindOutVector), int(kWindOutGlobal), int(kWindOutBranchAdherences)})
        sheet.SetVector(outputs[output], Vector4f(0, 0, 0, 0), false);
    g_ReducedWindSheetSize = sheet.GetSerializedSize();
}
} // namespace

dynamic_array<WindSource*>& GetWindSources()
{
    // Never deleted, so owners can still take their sources off the list during static
    // destruction.
    static dynamic_array<WindSource*>* s_Sources = new dynamic_array<WindSource*>(MemLabel::Physics);
    return *s_Sources;
}

Vector3f SumSourceWind(const AABB& bounds, int32_t mode)
{
    Vector3f sum(0, 0, 0);
    for (const WindSource* source : GetWindSources())
    {
        // Null entries and sources of the other mode are skipped before their transform is looked
        // up.
        Transform* transform = source != nullptr && source->mode == mode ? SourceTransform(*source) : nullptr;
        if (transform == nullptr)
            continue;
        Vector3f direction;
        if (mode == kWindSourceDirectional)
        {
            // The wind blows along the transform's local z axis. A zero length stays a zero vector
            // instead of being divided.
            direction = transform->TransformDirection(Vector3f(0, 0, 1));
            const float length = Magnitude(direction);
            direction = length > 0.0f ? direction / length : Vector3f(0, 0, 0);
        }
        else
        {
            const Vector3f position = transform->GetPosition();
            const float radiusSquared = source->radius * source->radius;
            // A source of no radius reaches nothing.
            if (!(radiusSquared > 0.0f) || !(1.0f - CalculateSqrDistance(position, bounds) / radiusSquared > 0.0f))
                continue;
            // Aims halfway between the box's centre and its top: centre y 5 and extent 5 give 7.5.
            const Vector3f toward =
                Vector3f(bounds.m_Center.x, bounds.m_Center.y + bounds.m_Extent.y * 0.5f, bounds.m_Center.z) - position;
            const float length = Magnitude(toward);
            direction = length > 0.0f ? toward / length : Vector3f(0, 0, 0);
        }
        sum = sum + direction * source->strength;
    }
    return sum;
}

SpeedTreeWindManager::SpeedTreeWindManager() : m_SharedWinds(MemLabel::Terrain), m_LocalWinds(MemLabel::Terrain) {}

SpeedTreeLocalWind* SpeedTreeWindManager::CreateLocalWind()
{
    void* block = g_LocalWindPool != nullptr ? g_LocalWindPool->Allocate() : nullptr;
    if (block == nullptr)
        return nullptr;
    SpeedTreeLocalWind* wind = new (block) SpeedTreeLocalWind();
    m_LocalWinds.push_back(wind);
    return wind;
}

// A pointer that is not in the list, null included, is ignored. The wind was built by placement
// new, so its destructor is run by hand before the block returns to the pool.
void SpeedTreeWindManager::DestroyLocalWind(SpeedTreeLocalWind* wind)
{
    auto it = std::find(m_LocalWinds.begin(), m_LocalWinds.end(), wind);
    if (it == m_LocalWinds.end())
        return;
    m_LocalWinds.erase(it);
    wind->~SpeedTreeLocalWind();
    g_LocalWindPool->Deallocate(wind);
}

const Vector3f& SpeedTreeWindManager::DirectionalWind(double time)
{
    // The sum is reused while the time stays the same; the flag makes the first call compute it
    // even at time 0. The box passed is a dummy, since directional sources don't read it.
    if (!m_HasDirectionalSum || m_DirectionalSumTime != time)
    {
        m_DirectionalSum = SumSourceWind(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), kWindSourceDirectional);
        m_DirectionalSumTime = time;
        m_HasDirectionalSum = true;
    }
    return m_DirectionalSum;
}

// Clears each flag it acts on, so owners must flag a wind again for it to move in a later update.
void SpeedTreeWindManager::UpdateAllWind(double time)
{
    const Vector3f global = DirectionalWind(time);
    for (SharedWind& shared : m_SharedWinds)
    {
        if (shared.wind == nullptr)
            continue;
        if (!shared.dirty)
        {
            // Unflagged winds freeze and resume with a small step.
            shared.wind->lastUpdateTime = time;
            continue;
        }
        TargetWind(*shared.wind, global, time);
        shared.dirty = false;
    }
    for (SpeedTreeLocalWind* local : m_LocalWinds)
    {
        if (!local->dirty)
        {
            local->wind.lastUpdateTime = time;
            continue;
        }
        TargetWind(local->wind, global + SumSourceWind(local->bounds, kWindSourceSpherical), time);
        local->dirty = false;
    }
    m_LastUpdateTime = time;
}

SpeedTreeWindManager* GetSpeedTreeWindManager()
{
    return g_WindManager;
}

PoolAllocator* GetSpeedTreeLocalWindPool()
{
    return g_LocalWindPool;
}

size_t GetFullWindSheetSize()
{
    return g_FullWindSheetSize;
}
size_t GetReducedWindSheetSize()
{
    return g_ReducedWindSheetSize;
}

void StartSpeedTreeWind(void*)
{
    // A repeated start does nothing. The hook goes in only once the pool and manager exist.
    if (g_WindManager != nullptr)
        return;
    g_LocalWindPool = KOVEX_NEW(PoolAllocator, MemLabel::PoolAlloc)(kSpeedTreeLocalWindBlockSize, kLocalWindChunkSize,
                                                                    MemLabel::Terrain, 16, "SpeedTreeLocalWind");
    g_WindManager = KOVEX_NEW(SpeedTreeWindManager, MemLabel::Terrain)();
    SetPlayerLoopHook(kWindUpdateHook, &WindUpdateHook);
    MeasureWindSheets();
}

void StopSpeedTreeWind(void*)
{
    if (g_WindManager == nullptr)
        return;
    // The hook is removed first so that no update runs on a deleted manager, and the pool goes
    // last.
    SetPlayerLoopHook(kWindUpdateHook, nullptr);
    KOVEX_DELETE(g_WindManager, MemLabel::Terrain);
    g_WindManager = nullptr;
    KOVEX_DELETE(g_LocalWindPool, MemLabel::PoolAlloc);
    g_LocalWindPool = nullptr;
}
