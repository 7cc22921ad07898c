/*
 * Keeps the list of reflection probes, the arrays of shader data built from it and the two queues
 * of waiting renders. Adding or removing a probe or changing the default reflection rebuilds the
 * arrays, and a probe's index is its place in the array of its own type. Update queues the probes
 * that refresh every frame, rebuilds the data, then runs all immediate requests and a single
 * time-sliced step. Renderers get their blend record from the arrays as the last rebuild or
 * finished render left them. The list and queues hold plain pointers, so a probe must be removed
 * before it is destroyed.
 */
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Without texture-side decode values: linear, scaled by the intensity.
Vector4f ProbeHDRDecode(float intensity)
{
    return Vector4f(intensity, 1.0f, 0.0f, 0.0f);
}
} // namespace

uint32_t ReflectionProbes::CurrentFrameCount()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? uint32_t(time->GetFrameCount()) : 0u;
}

ReflectionProbes& GetReflectionProbes()
{
    static ReflectionProbes manager;
    return manager;
}

ReflectionProbes::~ReflectionProbes()
{
    // The probe camera and realtime cubes are objects of the scene; they
    // are gone with it by the time a static manager is destroyed.
}

void ReflectionProbes::Cleanup()
{
    // RemoveProbe erases the probe from the list, which ends the loop. It also hands back pool
    // entries and destroys the probes' own textures, so the pool below is left with only the
    // textures it owns itself.
    while (!m_Probes.empty())
        RemoveProbe(*m_Probes.back());
    if (m_ProbeCamera != nullptr)
        DestroyGameObjectHierarchy(m_ProbeCamera->GetGameObject());
    // GetProbeCamera tests this pointer and makes a new camera after a cleanup.
    m_ProbeCamera = nullptr;
    for (ProbeRenderData* data : m_RenderDataPool)
    {
        for (RenderTexture* texture : {data->rendered, data->scratch})
            if (texture != nullptr)
                DestroyObjectImmediateChecked(texture, true);
        KOVEX_DELETE(data, MemLabel::Renderer);
    }
    m_RenderDataPool.clear();
    m_DefaultTextureID = 0;
    m_DefaultIntensity = 1.0f;
    RebuildProbeData();
}

void ReflectionProbes::SetDefaultReflection(int32_t textureID, float intensity)
{
    m_DefaultTextureID = textureID;
    m_DefaultIntensity = intensity;
    RebuildProbeData();
}

bool ReflectionProbes::IsListed(const ReflectionProbe& probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

// Adding a listed probe again does not duplicate it, but still rebuilds, so its changed fields
// take effect.
void ReflectionProbes::AddProbe(ReflectionProbe& probe)
{
    if (!IsListed(probe))
        m_Probes.push_back(&probe);
    RebuildProbeData();
}

void ReflectionProbes::RemoveProbe(ReflectionProbe& probe)
{
    auto listed = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    if (listed == m_Probes.end())
        return;
    m_Probes.erase(listed);
    // Requests point straight at the probe, which the caller may destroy after this call, so none
    // may stay behind in either queue.
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(),
                                     [&](const ProbeRenderRequest& r) { return r.probe == &probe; }),
                      m_Immediate.end());
    m_TimeSliced.erase(std::remove_if(m_TimeSliced.begin(), m_TimeSliced.end(),
                                      [&](const ProbeRenderRequest& r) { return r.probe == &probe; }),
                       m_TimeSliced.end());
    ReleaseRenderData(probe);
    if (probe.realtimeTexture != nullptr)
        DestroyObjectImmediateChecked(probe.realtimeTexture, true);
    probe.realtimeTexture = nullptr;
    probe.realtimeValid = probe.queued = probe.rendering = false;
    // FillProbeData ignores a negative index, so a removed probe can no longer write into a row
    // that now belongs to another.
    probe.index = -1;
    // Closes the gap in the numbering: of cubes 0, 1 and 2, removing the first leaves the others
    // as 0 and 1.
    RebuildProbeData();
}

int32_t ReflectionProbes::GetProbeTextureID(const ReflectionProbe& probe) const
{
    int32_t id = 0;
    switch (probe.mode)
    {
    case ReflectionProbe::kBaked:
        id = probe.bakedTextureID;
        break;
    case ReflectionProbe::kRealtime:
        // Until its first render finishes, a realtime probe has no valid texture and takes the
        // black fallback below.
        id = probe.realtimeTexture != nullptr && probe.realtimeValid ? probe.realtimeTexture->GetTextureID() : 0;
        break;
    case ReflectionProbe::kCustom:
        id = probe.customTextureID;
        break;
    default:
        ErrorString(FormatString("Unknown probe mode: %d", probe.mode));
        return 0;
    }
    if (id != 0)
        return id;
    // The fallback has to match the dimension the probe's type is sampled with: a cube for cube
    // probes, a flat texture for the others.
    return probe.type == ReflectionProbe::kCube ? GetBuiltinBlackCubeTextureID() : GetBuiltinBlackTextureID();
}

// Writes one probe's row in place, without touching the numbering, so FinishProbeRender can
// publish a new texture without a full rebuild. The row must already exist; an index outside the
// array is ignored.
void ReflectionProbes::FillProbeData(ReflectionProbe& probe)
{
    if (probe.index < 0)
        return;
    if (probe.type == ReflectionProbe::kCard && size_t(probe.index) < m_CardData.size())
    {
        const Vector3f forward = RotateVectorByQuat(probe.rotation, Vector3f(0, 0, 1));
        m_CardFrames[probe.index] = ReflectionProbeCardFrame{probe.position, forward};
        ReflectionProbeCardData& data = m_CardData[probe.index];
        // Dividing by the size makes an offset's dot product with the axis a fraction of the card:
        // at scale 4 the axis has length 0.25, and a point 4 units along it gives 1. The lower
        // limit prevents a division by zero.
        data.right = RotateVectorByQuat(probe.rotation, Vector3f(1, 0, 0)) / std::max(probe.scale.x, 0.01f);
        data.up = RotateVectorByQuat(probe.rotation, Vector3f(0, 1, 0)) / std::max(probe.scale.y, 0.01f);
        data.textureID = m_ProbeTexturesBlack ? int32_t(GetBuiltinBlackTextureID()) : GetProbeTextureID(probe);
        data.hdrDecode = ProbeHDRDecode(m_ProbeTexturesBlack ? 1.0f : probe.intensity);
        return;
    }
    if (probe.type != ReflectionProbe::kCube || size_t(probe.index) >= m_CubeData.size())
        return;
    // A negative size counts as its absolute value, so the extents never turn negative. The
    // default size of 10 gives extents of 5 around the position plus offset.
    const Vector3f size(std::fabs(probe.boxSize.x), std::fabs(probe.boxSize.y), std::fabs(probe.boxSize.z));
    m_CubeBounds[probe.index] = AABB(probe.position + probe.boxOffset, size * 0.5f);
    ReflectionProbeCubeData& data = m_CubeData[probe.index];
    data.textureID = m_ProbeTexturesBlack ? int32_t(GetBuiltinBlackCubeTextureID()) : GetProbeTextureID(probe);
    data.hdrDecode = ProbeHDRDecode(m_ProbeTexturesBlack ? 1.0f : probe.intensity);
    data.position = probe.position;
    data.boxProjection = probe.boxProjection ? 1.0f : 0.0f;
    data.importance = probe.importance;
}

void ReflectionProbes::RebuildProbeData()
{
    m_CubeBounds.clear();
    m_CubeData.clear();
    m_CardFrames.clear();
    m_CardData.clear();
    // The default record does not depend on the black state, so a single-bounce render still sees
    // the default reflection while the probes are black. Without a default texture the black cube
    // stands in.
    m_DefaultBlendData =
        MakeDefaultBlendData(m_DefaultTextureID != 0 ? m_DefaultTextureID : GetBuiltinBlackCubeTextureID(),
                             ProbeHDRDecode(m_DefaultIntensity));
    for (ReflectionProbe* probe : m_Probes)
    {
        if (probe->type == ReflectionProbe::kCube)
        {
            // Cubes and cards are counted separately: a list of cube, card, cube gets the indices
            // 0, 0 and 1. The empty rows are pushed first because FillProbeData writes only to
            // rows that exist. Bounds and data must grow together, as one index serves both.
            probe->index = int(m_CubeData.size());
            m_CubeBounds.push_back(AABB());
            m_CubeData.push_back(ReflectionProbeCubeData());
        }
        else if (probe->type == ReflectionProbe::kCard)
        {
            probe->index = int(m_CardData.size());
            m_CardFrames.push_back(ReflectionProbeCardFrame());
            m_CardData.push_back(ReflectionProbeCardData());
        }
        else
            probe->index = 0;
        // For a type that is neither cube nor card this does nothing, so the index 0 given above
        // is not used to write a row.
        FillProbeData(*probe);
    }
}

void ReflectionProbes::SetProbeTexturesBlack(bool black)
{
    // Kept as a state: a rebuild while the probe renders (the scene's
    // settings handing over the default reflection) stays black too.
    m_ProbeTexturesBlack = black;
    RebuildProbeData();
}

void ReflectionProbes::GetRendererBlendData(BaseRenderer& renderer, ReflectionProbeBlendData& out) const
{
    const int usage = renderer.GetReflectionProbeUsage();
    // Turning probes off for a renderer does not remove its reflection; it gets the default
    // record, as it does when there are no cube probes.
    if (usage == kReflectionProbesOff || m_CubeData.empty())
    {
        out = m_DefaultBlendData;
        return;
    }
    AABB box;
    renderer.GetWorldAABB(box);
    ComputeReflectionProbeBlendData(usage, box, -1, m_CubeBounds.data(), m_CubeData.data(), int(m_CubeData.size()),
                                    m_DefaultBlendData, out);
}

void ReflectionProbes::QueueImmediateRender(ReflectionProbe& probe)
{
    probe.rendering = true;
    // A single request renders every bounce, so one waiting entry per probe is enough, even after
    // a forced call.
    if (probe.mode == ReflectionProbe::kRealtime &&
        std::none_of(m_Immediate.begin(), m_Immediate.end(),
                     [&](const ProbeRenderRequest& r) { return r.probe == &probe; }))
        m_Immediate.push_back(ProbeRenderRequest{&probe, 63, ProbeRenderRequest::kAllAtOnce});
    probe.queued = true;
}

uint32_t ReflectionProbes::QueueProbeRender(ReflectionProbe& probe, int timeSlicing, RenderTexture* target, bool force)
{
    // The caller gets the frame in which the waiting render was queued, not the current one.
    if (probe.queued && !force)
        return probe.queuedFrame;
    if (!IsListed(probe))
        return probe.queuedFrame;
    probe.queued = false;
    ReleaseRenderData(probe);
    // Kept as an ID because the copy may happen many frames later, when the texture may be gone.
    probe.targetTextureID = target != nullptr ? target->GetInstanceID() : 0;
    if (timeSlicing == ReflectionProbe::kNoTimeSlicing)
        QueueImmediateRender(probe);
    else
    {
        // The masks run 1, 2, 4, 8, 16, 32 and together make 63, all six faces. With the two
        // filter steps that is 8 requests, against 3 when the faces are drawn at once.
        if (timeSlicing == ReflectionProbe::kIndividualFaces)
            for (int face = 0; face < 6; ++face)
                m_TimeSliced.push_back(ProbeRenderRequest{&probe, 1 << face, ProbeRenderRequest::kRenderFaces});
        else
            m_TimeSliced.push_back(ProbeRenderRequest{&probe, 63, ProbeRenderRequest::kRenderFaces});
        m_TimeSliced.push_back(ProbeRenderRequest{&probe, 63, ProbeRenderRequest::kConvolveFirst});
        m_TimeSliced.push_back(ProbeRenderRequest{&probe, 63, ProbeRenderRequest::kConvolveRest});
        probe.queued = true;
    }
    probe.queuedFrame = CurrentFrameCount();
    return probe.queuedFrame;
}

void ReflectionProbes::Update()
{
    // A probe still waiting is skipped inside QueueProbeRender, so a render spread over several
    // frames is not restarted on each of them.
    for (ReflectionProbe* probe : m_Probes)
        if (probe->mode == ReflectionProbe::kRealtime && probe->refreshMode == 1)
            QueueProbeRender(*probe, probe->timeSlicing, nullptr, false);
    // Picks up fields changed directly on the probes since the last frame, such as position or
    // intensity, before anything is rendered with them.
    RebuildProbeData();
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    // Requests stay in their queues while realtime probes are switched off and run once they are
    // allowed again.
    if (quality == nullptr || !quality->GetCurrent().realtimeReflectionProbes)
        return;
    // A render can queue nothing new, so the lists are taken as they are.
    dynamic_array<ProbeRenderRequest> immediate;
    immediate.swap(m_Immediate);
    for (const ProbeRenderRequest& request : immediate)
        ProcessRequest(request);
    if (!m_TimeSliced.empty())
    {
        // Copied before the pop, which destroys the element. Only one step runs per call for all
        // probes together, so two probes with 8 requests each need 16 updates.
        const ProbeRenderRequest request = m_TimeSliced.front();
        m_TimeSliced.pop_front();
        ProcessRequest(request);
    }
}
