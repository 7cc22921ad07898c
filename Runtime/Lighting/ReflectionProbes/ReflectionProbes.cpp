#include "Runtime/Lighting/ReflectionProbes/ReflectionProbes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/Blit.h"
#include "Runtime/Camera/Effects/CameraStandaloneRenders.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Core/Math/QuaternionConversions.h"
#include "Runtime/Lighting/ReflectionProbes/CubeBlend.h"
#include "Runtime/Lighting/ReflectionProbes/CubeFaceDrawing.h"
#include "Runtime/Lighting/ReflectionProbes/CubemapConvolution.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
int g_ProbeRenderCount = 0;
constexpr uint32_t kProbeHideFlags = 61;

// Without texture-side decode values: linear, scaled by the intensity.
Vector4f ProbeHDRDecode(float intensity)
{
    return Vector4f(intensity, 1.0f, 0.0f, 0.0f);
}

uint32_t CurrentFrameCount()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? uint32_t(time->GetFrameCount()) : 0u;
}

// Mip levels for the filtered chain: on OpenGL ES 2.0 only with shader
// texture LOD, elsewhere above shader level 20.
bool ProbeTexturesUseMipMaps()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20)
        return caps.gles.hasShaderTextureLod;
    return caps.shaderCaps > 20;
}

// Without the hidden shaders the chain's levels would stay empty, so such a
// cube gets no levels to sample.
bool ProbeCubeFiltering()
{
    return ProbeTexturesUseMipMaps() && GetCubeMaterial(CubeShader::kBlur) != nullptr &&
           GetCubeMaterial(CubeShader::kCopy) != nullptr;
}

RenderTexture* CreateProbeTexture(int size, bool hdr, bool mips, const char* name, int dimension)
{
    RenderTexture* texture = dynamic_cast<RenderTexture*>(
        Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    texture->SetHideFlags(kProbeHideFlags);
    texture->SetName(name);
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetColorFormat(hdr ? GetGfxDevice().GetDefaultHDRRTFormat() : GetGfxDevice().GetDefaultRTFormat());
    texture->SetDepthFormat(0);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(GetActiveColorSpace() == 1 && !hdr);
    texture->SetMipMap(mips);
    texture->SetAutoGenerateMips(false);
    texture->SetFilterMode(1);
    if (!texture->Create())
    {
        DestroyObjectImmediateChecked(texture, true);
        return nullptr;
    }
    return texture;
}

// Cube probes render into cubes, card probes into flat textures.
int ProbeDimension(const ReflectionProbe& probe)
{
    return probe.type == ReflectionProbe::kCube ? kTexDimCube : kTexDim2D;
}

int ReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? std::clamp(settings->m_ReflectionBounces, 1, 5) : 1;
}

struct ProbeRenderCountScope
{
    ProbeRenderCountScope() { ++g_ProbeRenderCount; }
    ~ProbeRenderCountScope() { --g_ProbeRenderCount; }
};
} // namespace

ReflectionProbes& GetReflectionProbes()
{
    static ReflectionProbes manager;
    return manager;
}

int ReflectionProbeRenderCount()
{
    return g_ProbeRenderCount;
}

ReflectionProbes::~ReflectionProbes()
{
    // The probe camera and realtime cubes are objects of the scene; they
    // are gone with it by the time a static manager is destroyed.
}

void ReflectionProbes::Cleanup()
{
    while (!m_Probes.empty())
        RemoveProbe(*m_Probes.back());
    if (m_ProbeCamera != nullptr)
        DestroyGameObjectHierarchy(m_ProbeCamera->GetGameObject());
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
    probe.index = -1;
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
    return probe.type == ReflectionProbe::kCube ? GetBuiltinBlackCubeTextureID() : GetBuiltinBlackTextureID();
}

void ReflectionProbes::FillProbeData(ReflectionProbe& probe)
{
    if (probe.index < 0)
        return;
    if (probe.type == ReflectionProbe::kCard && size_t(probe.index) < m_CardData.size())
    {
        const Vector3f forward = RotateVectorByQuat(probe.rotation, Vector3f(0, 0, 1));
        m_CardFrames[probe.index] = ReflectionProbeCardFrame{probe.position, forward};
        ReflectionProbeCardData& data = m_CardData[probe.index];
        data.right = RotateVectorByQuat(probe.rotation, Vector3f(1, 0, 0)) / std::max(probe.scale.x, 0.01f);
        data.up = RotateVectorByQuat(probe.rotation, Vector3f(0, 1, 0)) / std::max(probe.scale.y, 0.01f);
        data.textureID = m_ProbeTexturesBlack ? int32_t(GetBuiltinBlackTextureID()) : GetProbeTextureID(probe);
        data.hdrDecode = ProbeHDRDecode(m_ProbeTexturesBlack ? 1.0f : probe.intensity);
        return;
    }
    if (probe.type != ReflectionProbe::kCube || size_t(probe.index) >= m_CubeData.size())
        return;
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
    m_DefaultBlendData =
        MakeDefaultBlendData(m_DefaultTextureID != 0 ? m_DefaultTextureID : GetBuiltinBlackCubeTextureID(),
                             ProbeHDRDecode(m_DefaultIntensity));
    for (ReflectionProbe* probe : m_Probes)
    {
        if (probe->type == ReflectionProbe::kCube)
        {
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
    if (probe.mode == ReflectionProbe::kRealtime &&
        std::none_of(m_Immediate.begin(), m_Immediate.end(),
                     [&](const ProbeRenderRequest& r) { return r.probe == &probe; }))
        m_Immediate.push_back(ProbeRenderRequest{&probe, 63, ProbeRenderRequest::kAllAtOnce});
    probe.queued = true;
}

uint32_t ReflectionProbes::QueueProbeRender(ReflectionProbe& probe, int timeSlicing, RenderTexture* target, bool force)
{
    if (probe.queued && !force)
        return probe.queuedFrame;
    if (!IsListed(probe))
        return probe.queuedFrame;
    probe.queued = false;
    ReleaseRenderData(probe);
    probe.targetTextureID = target != nullptr ? target->GetInstanceID() : 0;
    if (timeSlicing == ReflectionProbe::kNoTimeSlicing)
        QueueImmediateRender(probe);
    else
    {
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
    for (ReflectionProbe* probe : m_Probes)
        if (probe->mode == ReflectionProbe::kRealtime && probe->refreshMode == 1)
            QueueProbeRender(*probe, probe->timeSlicing, nullptr, false);
    RebuildProbeData();
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    if (quality == nullptr || !quality->GetCurrent().realtimeReflectionProbes)
        return;
    // A render can queue nothing new, so the lists are taken as they are.
    dynamic_array<ProbeRenderRequest> immediate;
    immediate.swap(m_Immediate);
    for (const ProbeRenderRequest& request : immediate)
        ProcessRequest(request);
    if (!m_TimeSliced.empty())
    {
        const ProbeRenderRequest request = m_TimeSliced.front();
        m_TimeSliced.pop_front();
        ProcessRequest(request);
    }
}

void ReflectionProbes::ProcessRequest(const ProbeRenderRequest& request)
{
    ReflectionProbe& probe = *request.probe;
    switch (request.step)
    {
    case ProbeRenderRequest::kRenderFaces:
        RenderProbeFaces(probe, request.faceMask);
        break;
    case ProbeRenderRequest::kConvolveFirst:
        ConvolveProbe(probe, 1, 1, false);
        break;
    case ProbeRenderRequest::kConvolveRest:
        ConvolveProbe(probe, 2, -1, true);
        FinishProbeRender(probe);
        break;
    case ProbeRenderRequest::kAllAtOnce:
        RenderAllAtOnce(probe);
        break;
    default:
        break;
    }
}

void ReflectionProbes::RenderAllAtOnce(ReflectionProbe& probe)
{
    // Each bounce sees the probes as the bounce before left them.
    const int bounces = ReflectionBounces();
    for (int bounce = 0; bounce < bounces; ++bounce)
    {
        probe.rendering = true;
        if (!RenderProbeFaces(probe, 63))
        {
            ReleaseRenderData(probe);
            probe.rendering = probe.queued = false;
            return;
        }
        ConvolveProbe(probe, 1, 1, false);
        ConvolveProbe(probe, 2, -1, true);
        FinishProbeRender(probe);
    }
}

bool ReflectionProbes::RenderProbeFaces(ReflectionProbe& probe, int faceMask)
{
    const bool oneBounce = ReflectionBounces() == 1;
    if (oneBounce)
        SetProbeTexturesBlack(true);
    if (probe.renderData == nullptr)
        probe.renderData = AcquireRenderData(probe);
    RenderTexture* target = probe.renderData != nullptr ? probe.renderData->rendered : nullptr;
    bool rendered = false;
    if (target != nullptr && probe.type == ReflectionProbe::kCube)
        rendered = RenderCubeProbe(probe, *target, faceMask);
    else if (target != nullptr && probe.type == ReflectionProbe::kCard)
        rendered = RenderCardProbe(probe, *target);
    if (oneBounce)
        SetProbeTexturesBlack(false);
    return rendered;
}

Camera& ReflectionProbes::GetProbeCamera()
{
    if (m_ProbeCamera == nullptr)
    {
        Kovex::GameObject* object =
            CreateGameObjectWithHideFlags("Reflection Probes Camera", true, kProbeHideFlags, {"Camera"});
        m_ProbeCamera = dynamic_cast<Camera*>(object->QueryComponentDerivedFrom(Camera::kClassID));
        m_ProbeCamera->SetEnabled(false);
    }
    return *m_ProbeCamera;
}

namespace
{
// The probe camera's settings that come from the probe; the quality
// level's shadow distance is the probe's for the span of the render.
class ProbeCameraSetup
{
public:
    ProbeCameraSetup(Camera& camera, const ReflectionProbe& probe) : m_Quality(GetQualitySettingsIfLoaded())
    {
        m_SavedShadowDistance = m_Quality != nullptr ? m_Quality->GetShadowDistance() : 0.0f;
        if (m_Quality != nullptr)
            m_Quality->SetShadowDistance(probe.shadowDistance);
        camera.SetNear(probe.nearClip);
        camera.SetFar(probe.farClip);
        camera.SetClearFlags(uint32_t(probe.clearFlags));
        ColorRGBAf background = probe.backgroundColor;
        background.a = 1.0f;
        camera.SetBackgroundColor(background);
        camera.SetCullingMask(probe.cullingMask);
    }
    ~ProbeCameraSetup()
    {
        if (m_Quality != nullptr)
            m_Quality->SetShadowDistance(m_SavedShadowDistance);
    }

private:
    QualitySettings* m_Quality;
    float m_SavedShadowDistance;
};
} // namespace

bool ReflectionProbes::RenderCubeProbe(ReflectionProbe& probe, RenderTexture& target, int faceMask)
{
    Camera& camera = GetProbeCamera();
    ProbeRenderCountScope counting;
    Transform* transform = dynamic_cast<Transform*>(camera.GetGameObject().GetTransform());
    transform->SetPositionAndRotation(probe.position, Quaternionf(0, 0, 0, 1));
    camera.SetOrthographic(false);
    ProbeCameraSetup setup(camera, probe);
    camera.SetAspect(1.0f);
    return CameraRenderToCubemap(camera, &target, faceMask);
}

bool ReflectionProbes::RenderCardProbe(ReflectionProbe& probe, RenderTexture& target)
{
    Camera& camera = GetProbeCamera();
    ProbeRenderCountScope counting;
    const Vector3f forward = RotateVectorByQuat(probe.rotation, Vector3f(0, 0, 1));
    const Vector3f up = RotateVectorByQuat(probe.rotation, Vector3f(0, 1, 0));
    Quaternionf look(0, 0, 0, 1);
    LookRotationToQuaternion(-forward, -up, &look);
    Transform* transform = dynamic_cast<Transform*>(camera.GetGameObject().GetTransform());
    transform->SetPositionAndRotation(probe.position + forward * probe.nearClip, look);
    ProbeCameraSetup setup(camera, probe);
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera.SetOrthographic(true);
    const float width = std::max(probe.scale.x, 0.01f), height = std::max(probe.scale.y, 0.01f);
    camera.SetOrthographicSize(height);
    camera.SetAspect(width / height);
    camera.SetTargetTexture(&target);
    CameraStandaloneRender(camera, kRenderFlagDefault, nullptr, nullptr);
    camera.SetTargetTexture(nullptr);
    return true;
}

ProbeRenderData* ReflectionProbes::AcquireRenderData(const ReflectionProbe& probe)
{
    const int32_t colorSpace = GetActiveColorSpace();
    const bool sRGB = colorSpace == 1 && !probe.hdr;
    const int size = std::max(probe.resolution, 1);
    const bool cube = probe.type == ReflectionProbe::kCube;
    ProbeRenderData* data = nullptr;
    for (ProbeRenderData* entry : m_RenderDataPool)
        if (entry->free && entry->type == probe.type && entry->resolution == size && entry->hdr == probe.hdr &&
            entry->colorSpace == colorSpace && entry->sRGB == sRGB)
        {
            data = entry;
            break;
        }
    if (data == nullptr)
    {
        data = KOVEX_NEW(ProbeRenderData, MemLabel::Renderer)();
        data->type = probe.type;
        data->resolution = size;
        data->colorSpace = colorSpace;
        data->hdr = probe.hdr;
        data->sRGB = sRGB;
        m_RenderDataPool.push_back(data);
    }
    // A finished render hands its rendered texture to the probe: the next
    // user of the entry makes a new one.
    if (data->rendered == nullptr)
        data->rendered = CreateProbeTexture(size, probe.hdr, cube && ProbeCubeFiltering(), "Reflection Probe",
                                            ProbeDimension(probe));
    if (data->scratch == nullptr && cube)
        data->scratch = CreateProbeTexture(size, probe.hdr, true, "Reflection Probe Scratch", kTexDimCube);
    if (data->rendered == nullptr)
        return nullptr;
    data->free = false;
    return data;
}

void ReflectionProbes::ReleaseRenderData(ReflectionProbe& probe)
{
    if (probe.renderData != nullptr)
        probe.renderData->free = true;
    probe.renderData = nullptr;
}

void ReflectionProbes::ConvolveProbe(ReflectionProbe& probe, int startLevel, int endLevel, bool finish)
{
    ProbeRenderData* data = probe.renderData;
    RenderTexture* cube = data != nullptr ? data->rendered : nullptr;
    if (probe.type != ReflectionProbe::kCube || cube == nullptr || data->scratch == nullptr || !cube->HasMipMap())
        return;
    ConvolveCubemap(cube, data->scratch, true, 63, startLevel, endLevel, finish);
}

void ReflectionProbes::CopyRenderedProbe(ReflectionProbe& probe)
{
    ProbeRenderData* data = probe.renderData;
    RenderTexture* rendered = data != nullptr ? data->rendered : nullptr;
    if (rendered == nullptr)
        return;
    RenderTexture* target =
        probe.targetTextureID != 0 ? dynamic_cast<RenderTexture*>(PPtrToObject(probe.targetTextureID)) : nullptr;
    if (target != nullptr)
    {
        if (probe.type == ReflectionProbe::kCube)
            CubeBlend(rendered, rendered, target, 1.0f);
        else
            BlitCopy(rendered, target);
        if (probe.realtimeTexture != nullptr)
            DestroyObjectImmediateChecked(probe.realtimeTexture, true);
        probe.realtimeTexture = nullptr;
        probe.realtimeValid = false;
        return;
    }
    // The rendered texture becomes the probe's own: a weight-1 blend into
    // it would draw the same texels again. The probe's previous texture
    // goes to the pool entry when it still fits it.
    RenderTexture* previous = probe.realtimeTexture;
    probe.realtimeTexture = rendered;
    const bool fits = previous != nullptr && previous->GetDataWidth() == rendered->GetDataWidth() &&
                      previous->GetDimension() == rendered->GetDimension() &&
                      previous->HasMipMap() == rendered->HasMipMap() &&
                      previous->GetColorFormat() == rendered->GetColorFormat();
    if (previous != nullptr && !fits)
        DestroyObjectImmediateChecked(previous, true);
    data->rendered = fits ? previous : nullptr;
    probe.realtimeValid = true;
    probe.lastRenderedFrame = CurrentFrameCount();
}

void ReflectionProbes::FinishProbeRender(ReflectionProbe& probe)
{
    CopyRenderedProbe(probe);
    ReleaseRenderData(probe);
    probe.queued = false;
    probe.rendering = false;
    FillProbeData(probe);
}
