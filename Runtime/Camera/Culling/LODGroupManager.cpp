/*
 * Chooses which levels of each LOD group a camera shows and how far their transition has gone,
 * then turns that into a fade per renderer. CalculateLODDataArray finds or creates the camera's
 * state and, at most once a millisecond, runs the groups through SelectLOD. Masks and fades
 * persist between updates because an animated fade reads the previous mask to tell which
 * transition is running. CalculateLODFade later reads both.
 */
#include "Runtime/Camera/Culling/LODGroupManager.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Runtime/Core/Startup/RuntimeStatic.h"
#include "Runtime/Core/Threads/Ticks.h"
#include "platform/system/MonotonicClock.h"

namespace
{
RuntimeStatic<LODGroupManager> g_LODGroupManager(MemLabel::Renderer, "LODGroupManager", nullptr,
                                                 kRuntimeStaticCreateInInitPass);

double MonotonicSeconds()
{
    return static_cast<double>(TicksToNanoseconds(GetAbsoluteTimeTicks())) * 1e-9;
}
}

LODGroupManager* GetLODGroupManager()
{
    return g_LODGroupManager.GetIfCreated();
}

void CollectLODGroupManagers(int32_t, dynamic_array<LODGroupManager*>& managers, bool)
{
    // No culling extension adds managers of its own in this engine.
    managers.clear();
    managers.push_back(GetLODGroupManager());
}

bool CameraLODState::BeginUpdate(size_t groupCount, double now)
{
    if (masks.size() < groupCount)
    {
        masks.resize_initialized(groupCount, 0);
        fades.resize_initialized(groupCount, 0.0f);
    }
    // Repeated calls within a millisecond keep the earlier result, so that animated fades do not
    // advance twice. The initial time of -1e30 lets a new state's first call through.
    if (now - lastUpdateTime > 0.001)
    {
        lastUpdateTime = now;
        return true;
    }
    return false;
}

LODGroupManager::LODGroupManager()
    : m_Groups(MemLabel::Renderer), m_CameraStates(MemLabel::Renderer), m_Clock(&MonotonicSeconds)
{
    // Fills index 0, so that the first real group gets 1 and 0 can mean no group.
    m_Groups.push_back(LODGroupRecord());
}

LODGroupManager::~LODGroupManager()
{
    for (CameraLODState* state : m_CameraStates)
        KOVEX_DELETE(state, MemLabel::Renderer);
}

void LODGroupManager::SetClock(LODClock clock)
{
    m_Clock = clock != nullptr ? clock : &MonotonicSeconds;
}

int LODGroupManager::AddLODGroup(const LODGroupRecord& record)
{
    m_Groups.push_back(record);
    return static_cast<int>(m_Groups.size()) - 1;
}

LODDataArray LODGroupManager::CalculateLODDataArray(const LODParameters& parameters, int32_t cameraID, float deltaTime)
{
    CameraLODState* state = nullptr;
    for (CameraLODState* candidate : m_CameraStates)
        if (candidate->cameraID == cameraID)
            state = candidate;
    if (state == nullptr)
    {
        state = KOVEX_NEW(CameraLODState, MemLabel::Renderer)();
        state->cameraID = cameraID;
        m_CameraStates.push_back(state);
    }
    // The step is a share of the whole fade: 0.1 s at a fade time of 0.5 s gives 0.2.
    if (state->BeginUpdate(m_Groups.size(), m_Clock()))
        CalculateLODMasks(parameters, *state, deltaTime / m_FadeTime);
    LODDataArray data;
    // These point into the state's own arrays, so they go stale when those grow or the state is
    // freed.
    data.masks = state->masks.data();
    data.fades = state->fades.data();
    data.count = m_Groups.size();
    return data;
}

void LODGroupManager::GarbageCollectCameraLODData()
{
    const double now = m_Clock();
    for (size_t i = 0; i < m_CameraStates.size();)
    {
        if (!m_CameraStates[i]->IsExpired(m_FadeTime, now))
        {
            ++i;
            continue;
        }
        KOVEX_DELETE(m_CameraStates[i], MemLabel::Renderer);
        // The last state fills the gap, and i stays put so that the moved state is checked too.
        m_CameraStates[i] = m_CameraStates.back();
        m_CameraStates.pop_back();
    }
}

void LODGroupManager::RemoveCamera(int32_t cameraID)
{
    for (size_t i = 0; i < m_CameraStates.size(); ++i)
    {
        if (m_CameraStates[i]->cameraID != cameraID)
            continue;
        KOVEX_DELETE(m_CameraStates[i], MemLabel::Renderer);
        m_CameraStates[i] = m_CameraStates.back();
        m_CameraStates.pop_back();
        return;
    }
}

void LODGroupManager::CalculateLODMasks(const LODParameters& parameters, CameraLODState& state, float step) const
{
    // The factors reduce to the tangent of half the field of view: 60 degrees gives 0.577, a scale
    // of 1.155 at bias 1 and a metric of 11.55 at distance 10. A larger bias shrinks the metric
    // and keeps finer levels longer.
    const float size = parameters.isOrthographic
                           ? parameters.orthoSize
                           : std::tan(parameters.lodFieldOfView / 360.0f * 2.0f * 3.1415927f * 0.5f);
    const float scale = (size + size) / m_LODBias;
    const uint32_t startMask = m_MaximumLODLevel < 8 ? 1u << m_MaximumLODLevel : 128u;
    state.fades[0] = 0.0f;
    for (size_t g = 1; g < m_Groups.size(); ++g)
    {
        const LODGroupRecord& record = m_Groups[g];
        const Vector3f reference(record.referencePoint[0], record.referencePoint[1], record.referencePoint[2]);
        const float metric = parameters.isOrthographic
                                 ? scale
                                 : std::sqrt(scale * scale * SqrMagnitude(reference - parameters.lodPosition));
        SelectLOD(record, m_MaximumLODLevel, startMask, state.masks[g], state.fades[g], metric, step);
    }
}

void SelectLOD(const LODGroupRecord& record, int maxLevel, uint32_t mask, uint8_t& m, float& f, float metric,
               float step)
{
    if (record.forcedMask != 0)
    {
        m = static_cast<uint8_t>(record.forcedMask);
        f = 0.0f;
        return;
    }
    if (record.lodCount > maxLevel && metric <= record.cullDistance)
    {
        const int count = std::min<int>(record.lodCount, kMaximumLODLevels);
        int chosen = -1;
        for (int i = std::max(maxLevel, 0); i < count; ++i)
        {
            // With switch distances 10, 20 and 40, a metric of 15 passes level 0 and stops at
            // level 1, the mask having moved from 1 to 2. A metric equal to a switch distance
            // belongs to the next level.
            if (record.switchDistances[i] > metric)
            {
                chosen = i;
                break;
            }
            mask = (mask & 0xFF) << 1;
        }
        if (chosen < 0)
        {
            m = 0;
            f = 0.0f;
            return;
        }
        const uint32_t code = record.fadeCodes[chosen];
        const float width = std::bit_cast<float>(code);
        const float toSwitch = record.switchDistances[chosen] - metric;
        // The special codes have the sign bit set, so they cannot pass for a positive width. A
        // width of zero ends in the plain switch below.
        if ((code & 0x80000000u) == 0 && width > 0.0f)
        {
            if (toSwitch < width)
            {
                // Inside the band both levels show, and the fade is the finer one's share: switch
                // distance 20, metric 15 and width 8 give mask 2 | 4 = 6 and fade 5 / 8 = 0.625.
                m = static_cast<uint8_t>(mask | (mask << 1));
                f = toSwitch / width;
            }
            else
            {
                m = static_cast<uint8_t>(mask);
                f = 0.0f;
            }
        }
        else if (code == kLODFadePercentage)
        {
            const float start = chosen == 0 ? record.startDistance : record.switchDistances[chosen - 1];
            m = static_cast<uint8_t>(mask);
            f = (metric - start) / (record.switchDistances[chosen] - start);
        }
        else if ((code & ~2u) == kLODFadeAnimatedCrossFade)
        {
            // False means that no blend applies, as for a settled mask or a jump over a level, so
            // the level is set at once.
            if (!UpdateAnimatedCrossFade(code, mask, m, f, step))
            {
                m = static_cast<uint8_t>(mask);
                f = 0.0f;
            }
        }
        else
        {
            m = static_cast<uint8_t>(mask);
            f = 0.0f;
        }
        return;
    }
    // Out of range: an animated last level fades out through a bit no
    // renderer carries.
    const int count = std::min<int>(record.lodCount, kMaximumLODLevels);
    if (count <= 0 || (record.fadeCodes[count - 1] & ~2u) != kLODFadeAnimatedCrossFade)
    {
        m = 0;
        f = 0.0f;
        return;
    }
    // Ending on this extra bit instead of 0 lets the group fade back in: with three levels, last
    // is 4 and out is 8, and on return UpdateAnimatedCrossFade finds 8 just above mask 4 and
    // blends up from 0.
    const uint32_t out = 1u << count;
    const uint32_t last = out >> 1;
    if (step <= 0.0f)
    {
        m = static_cast<uint8_t>(out);
        f = 0.0f;
    }
    else if (m == static_cast<uint8_t>(last))
    {
        m = static_cast<uint8_t>(out | last);
        f = 1.0f;
    }
    else if (m == static_cast<uint8_t>(out | last))
    {
        f -= step;
        if (f <= 0.0f)
        {
            m = static_cast<uint8_t>(out);
            f = 0.0f;
        }
    }
    else
    {
        m = static_cast<uint8_t>(out);
        f = 0.0f;
    }
}

// Advances a timed blend by comparing the stored mask with the wanted one. The fade is the finer
// level's share, so it falls from 1 on the way to a coarser level and rises from 0 on the way to a
// finer one. On false, m and f are unchanged.
bool UpdateAnimatedCrossFade(uint32_t code, uint32_t mask, uint8_t& m, float& f, float step)
{
    if (step <= 0.0f)
        return false;
    // Without this bit, a change from the finer level is immediate and only a return from the
    // coarser one blends.
    if ((code & 2u) != 0)
    {
        const uint32_t previous = mask >> 1;
        if (m == static_cast<uint8_t>(previous))
        {
            m = static_cast<uint8_t>(mask | previous);
            f = 1.0f;
            return true;
        }
        if (m == static_cast<uint8_t>(mask | previous))
        {
            f -= step;
            if (f <= 0.0f)
            {
                m = static_cast<uint8_t>(mask);
                f = 0.0f;
            }
            return true;
        }
    }
    const uint32_t next = (mask << 1) & 0xFE;
    if (m == static_cast<uint8_t>(next))
    {
        m = static_cast<uint8_t>(mask | (mask << 1));
        f = 0.0f;
        return true;
    }
    if (m == static_cast<uint8_t>(mask | next))
    {
        f += step;
        if (f >= 1.0f)
        {
            m = static_cast<uint8_t>(mask);
            f = 0.0f;
        }
        return true;
    }
    return false;
}

float CalculateLODFade(int groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades)
{
    if (rendererMask == 0)
        return 0.0f;
    const uint32_t bits = masks[groupIndex];
    const int count = std::popcount(bits);
    if (count == 1)
    {
        const float v = fades[groupIndex];
        return v >= 0.0f ? -v : 0.0f;
    }
    if (count >= 3 || (bits & rendererMask) == bits)
        return 0.0f;
    // Picks the lower of two neighbouring bits, the finer level: for 6, bit_ceil(7) is 8, and 8 >>
    // 2 is 2.
    const uint32_t low = std::bit_ceil(bits + 1) >> 2;
    float v = fades[groupIndex];
    if ((rendererMask & low) == 0)
        v = 1.0f - v;
    // A stored fade of 0.625 gives the finer level 0.625 and the coarser 0.375. The clamps keep a
    // running blend off 0, which would read as no fade, and off 0.5 and 1.
    return v <= 0.5f ? std::clamp(v, 0.0001f, 0.4999f) : std::clamp(v, 0.5001f, 0.9999f);
}
