#include "Runtime/Lighting/ReflectionProbes/ReflectionProbes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/CameraStandaloneRenders.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ReflectionProbes/CubeFaceDrawing.h"
#include "Runtime/Lighting/ReflectionProbes/CubemapConvolution.h"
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

RenderTexture* CreateProbeCube(int size, bool hdr, bool mips, const char* name)
{
    RenderTexture* texture = dynamic_cast<RenderTexture*>(
        Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    texture->SetHideFlags(kProbeHideFlags);
    texture->SetName(name);
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetColorFormat(hdr ? GetGfxDevice().GetDefaultHDRRTFormat() : GetGfxDevice().GetDefaultRTFormat());
    texture->SetDepthFormat(0);
    texture->SetDimension(kTexDimCube);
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
        if (data->scratch != nullptr)
            DestroyObjectImmediateChecked(data->scratch, true);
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
    return id != 0 ? id : GetBuiltinBlackCubeTextureID();
}

void ReflectionProbes::FillProbeData(ReflectionProbe& probe)
{
    if (probe.type != ReflectionProbe::kCube || probe.index < 0 || size_t(probe.index) >= m_CubeData.size())
        return;
    const Vector3f size(std::fabs(probe.boxSize.x), std::fabs(probe.boxSize.y), std::fabs(probe.boxSize.z));
    m_CubeBounds[probe.index] = AABB(probe.position + probe.boxOffset, size * 0.5f);
    ReflectionProbeCubeData& data = m_CubeData[probe.index];
    data.textureID = GetProbeTextureID(probe);
    data.hdrDecode = ProbeHDRDecode(probe.intensity);
    data.position = probe.position;
    data.boxProjection = probe.boxProjection ? 1.0f : 0.0f;
    data.importance = probe.importance;
}

void ReflectionProbes::RebuildProbeData()
{
    m_CubeBounds.clear();
    m_CubeData.clear();
    m_DefaultBlendData =
        MakeDefaultBlendData(m_DefaultTextureID != 0 ? m_DefaultTextureID : GetBuiltinBlackCubeTextureID(),
                             ProbeHDRDecode(m_DefaultIntensity));
    for (ReflectionProbe* probe : m_Probes)
    {
        // Card probes are kept in the list but no render path samples them.
        if (probe->type == ReflectionProbe::kCube)
        {
            probe->index = int(m_CubeData.size());
            m_CubeBounds.push_back(AABB());
            m_CubeData.push_back(ReflectionProbeCubeData());
            FillProbeData(*probe);
        }
        else
            probe->index = 0;
    }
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

uint32_t ReflectionProbes::QueueProbeRender(ReflectionProbe& probe, int timeSlicing, bool force)
{
    if (probe.queued && !force)
        return probe.queuedFrame;
    if (!IsListed(probe))
        return probe.queuedFrame;
    probe.queued = false;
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
            QueueProbeRender(*probe, probe->timeSlicing, false);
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
        RenderCubeProbe(probe, request.faceMask);
        break;
    case ProbeRenderRequest::kConvolveFirst:
        ConvolveProbe(probe, 1, 1, false);
        break;
    case ProbeRenderRequest::kConvolveRest:
        ConvolveProbe(probe, 2, -1, true);
        FinishProbeRender(probe);
        break;
    case ProbeRenderRequest::kAllAtOnce:
        if (RenderCubeProbe(probe, 63))
        {
            ConvolveProbe(probe, 1, 1, false);
            ConvolveProbe(probe, 2, -1, true);
            FinishProbeRender(probe);
        }
        else
        {
            ReleaseRenderData(probe);
            probe.rendering = probe.queued = false;
        }
        break;
    default:
        break;
    }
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

bool ReflectionProbes::RenderCubeProbe(ReflectionProbe& probe, int faceMask)
{
    if (probe.type != ReflectionProbe::kCube)
        return false;
    const int size = std::max(probe.resolution, 1);
    // The probe renders straight into its own cube; it is sampled only once
    // valid, so a half-rendered cube is never seen.
    if (probe.realtimeTexture != nullptr && probe.realtimeTexture->GetDataWidth() != size)
    {
        DestroyObjectImmediateChecked(probe.realtimeTexture, true);
        probe.realtimeTexture = nullptr;
        probe.realtimeValid = false;
    }
    if (probe.realtimeTexture == nullptr)
    {
        probe.realtimeTexture = CreateProbeCube(size, probe.hdr, ProbeCubeFiltering(), "Reflection Probe");
        if (probe.realtimeTexture == nullptr)
            return false;
    }

    Camera& camera = GetProbeCamera();
    ProbeRenderCountScope counting;
    Transform* transform = dynamic_cast<Transform*>(camera.GetGameObject().GetTransform());
    transform->SetPositionAndRotation(probe.position, Quaternionf(0, 0, 0, 1));
    camera.SetOrthographic(false);
    QualitySettings* quality = GetQualitySettingsIfLoaded();
    const float savedShadowDistance = quality != nullptr ? quality->GetShadowDistance() : 0.0f;
    if (quality != nullptr)
        quality->SetShadowDistance(probe.shadowDistance);
    camera.SetNear(probe.nearClip);
    camera.SetFar(probe.farClip);
    camera.SetClearFlags(uint32_t(probe.clearFlags));
    ColorRGBAf background = probe.backgroundColor;
    background.a = 1.0f;
    camera.SetBackgroundColor(background);
    camera.SetCullingMask(probe.cullingMask);
    camera.SetAspect(1.0f);
    const bool rendered = CameraRenderToCubemap(camera, probe.realtimeTexture, faceMask);
    if (quality != nullptr)
        quality->SetShadowDistance(savedShadowDistance);
    return rendered;
}

ProbeRenderData* ReflectionProbes::AcquireRenderData(const ReflectionProbe& probe)
{
    const int32_t colorSpace = GetActiveColorSpace();
    const bool sRGB = colorSpace == 1 && !probe.hdr;
    const int size = std::max(probe.resolution, 1);
    for (ProbeRenderData* data : m_RenderDataPool)
        if (data->free && data->type == probe.type && data->resolution == size && data->hdr == probe.hdr &&
            data->colorSpace == colorSpace && data->sRGB == sRGB)
        {
            data->free = false;
            return data;
        }
    RenderTexture* scratch = CreateProbeCube(size, probe.hdr, true, "Reflection Probe Scratch");
    if (scratch == nullptr)
        return nullptr;
    ProbeRenderData* data = KOVEX_NEW(ProbeRenderData, MemLabel::Renderer)();
    data->type = probe.type;
    data->resolution = size;
    data->colorSpace = colorSpace;
    data->hdr = probe.hdr;
    data->sRGB = sRGB;
    data->free = false;
    data->scratch = scratch;
    m_RenderDataPool.push_back(data);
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
    RenderTexture* cube = probe.realtimeTexture;
    if (cube == nullptr || !cube->HasMipMap())
        return;
    if (probe.renderData == nullptr)
        probe.renderData = AcquireRenderData(probe);
    if (probe.renderData == nullptr)
        return;
    ConvolveCubemap(cube, probe.renderData->scratch, true, 63, startLevel, endLevel, finish);
}

void ReflectionProbes::FinishProbeRender(ReflectionProbe& probe)
{
    ReleaseRenderData(probe);
    if (probe.realtimeTexture != nullptr)
    {
        probe.realtimeValid = true;
        probe.lastRenderedFrame = CurrentFrameCount();
    }
    probe.queued = false;
    probe.rendering = false;
    FillProbeData(probe);
}
