/*
 * Draws reflection probes into pooled textures, filters the cube ones and hands the result to the
 * probe or to a render texture named by the caller. ProcessRequest runs either one step of a
 * render or all of it, while probe.renderData carries the pool entry from step to step. The steps
 * of a probe must therefore run in order: faces, first filter level, remaining levels, and then
 * FinishProbeRender, which gives the entry back. One hidden camera, made on first use, serves cube
 * and card probes alike. The pool entry and the probe exchange textures at the finish, so each
 * texture has a single owner.
 */
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/Blit.h"
#include "Runtime/Camera/Effects/CameraStandaloneRenders.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Core/Math/QuaternionConversions.h"
#include "Runtime/Lighting/ReflectionProbes/CubeBlend.h"
#include "Runtime/Lighting/ReflectionProbes/CubeFaceDrawing.h"
#include "Runtime/Lighting/ReflectionProbes/CubemapConvolution.h"
#include "Runtime/Lighting/ReflectionProbeRenderCount.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr uint32_t kProbeHideFlags = 61;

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

// The caller owns the returned texture. Its description is complete before Create runs, and when
// Create fails the object is destroyed here and null comes back, so callers test only for null.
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
    // This is the same condition AcquireRenderData computes as the sRGB part of its pool key; the
    // two must agree, or an entry would describe textures it does not hold.
    texture->SetSRGBReadWrite(GetActiveColorSpace() == 1 && !hdr);
    texture->SetMipMap(mips);
    // The levels below the first are written by the filter steps in ConvolveProbe, not by the
    // texture itself.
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

// The result is 1 to 5: a setting of 0 gives 1, a setting of 9 gives 5, and missing render
// settings give 1. RenderAllAtOnce thus draws at least once.
int ReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? std::clamp(settings->m_ReflectionBounces, 1, 5) : 1;
}

} // namespace

void ReflectionProbes::ProcessRequest(const ProbeRenderRequest& request)
{
    ReflectionProbe& probe = *request.probe;
    switch (request.step)
    {
    case ProbeRenderRequest::kRenderFaces:
        RenderProbeFaces(probe, request.faceMask);
        break;
    // Level 1 is filtered as a step of its own and the next step starts at level 2, which spreads
    // the filtering of a time-sliced probe over two updates.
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
        // Set again for each bounce, because FinishProbeRender clears it at the end of the one
        // before.
        probe.rendering = true;
        if (!RenderProbeFaces(probe, 63))
        {
            // Nothing has been copied for this bounce, so the probe keeps the realtime texture it
            // had, including one from an earlier bounce. Clearing queued lets the probe be queued
            // again.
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
    // Read once, so that the black state switched on before the render is also switched off after
    // it, even if the setting changes in between.
    const bool oneBounce = ReflectionBounces() == 1;
    if (oneBounce)
        SetProbeTexturesBlack(true);
    // Only the first request of a render takes an entry. Later face requests find it here, so
    // faces drawn one at a time gather in the same cube.
    if (probe.renderData == nullptr)
        probe.renderData = AcquireRenderData(probe);
    RenderTexture* target = probe.renderData != nullptr ? probe.renderData->rendered : nullptr;
    bool rendered = false;
    if (target != nullptr && probe.type == ReflectionProbe::kCube)
        rendered = RenderCubeProbe(probe, *target, faceMask);
    else if (target != nullptr && probe.type == ReflectionProbe::kCard)
        rendered = RenderCardProbe(probe, *target);
    // A failed render reaches this too. If the state stayed on, every later rebuild would keep
    // giving the probes black textures.
    if (oneBounce)
        SetProbeTexturesBlack(false);
    return rendered;
}

// The camera is kept between renders and shared by both probe types, so whatever one render sets
// on it is still there in the next. Cleanup destroys it and clears the pointer, after which the
// next call makes a new one.
Camera& ReflectionProbes::GetProbeCamera()
{
    if (m_ProbeCamera == nullptr)
    {
        Kovex::GameObject* object =
            CreateGameObjectWithHideFlags("Reflection Probes Camera", true, kProbeHideFlags, {"Camera"});
        m_ProbeCamera = dynamic_cast<Camera*>(object->QueryComponentDerivedFrom(Camera::kClassID));
        // The camera draws only when the render functions here ask it to.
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
        // The quality settings are shared by the whole program, so this value must not outlive the
        // probe's render; the destructor puts the old one back on every way out.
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
    ReflectionProbeRenderScope counting;
    Transform* transform = dynamic_cast<Transform*>(camera.GetGameObject().GetTransform());
    // The probe's rotation is left out: cube faces line up with the world axes however the probe
    // is turned.
    transform->SetPositionAndRotation(probe.position, Quaternionf(0, 0, 0, 1));
    // A card probe rendered earlier leaves the shared camera orthographic.
    camera.SetOrthographic(false);
    // Must stay alive until the render below returns, since its destructor restores the shadow
    // distance.
    ProbeCameraSetup setup(camera, probe);
    camera.SetAspect(1.0f);
    return CameraRenderToCubemap(camera, &target, faceMask);
}

bool ReflectionProbes::RenderCardProbe(ReflectionProbe& probe, RenderTexture& target)
{
    Camera& camera = GetProbeCamera();
    ReflectionProbeRenderScope counting;
    const Vector3f forward = RotateVectorByQuat(probe.rotation, Vector3f(0, 0, 1));
    const Vector3f up = RotateVectorByQuat(probe.rotation, Vector3f(0, 1, 0));
    Quaternionf look(0, 0, 0, 1);
    LookRotationToQuaternion(-forward, -up, &look);
    Transform* transform = dynamic_cast<Transform*>(camera.GetGameObject().GetTransform());
    // The camera stands nearClip in front of the card and looks back along the forward axis, which
    // puts its near plane exactly on the probe's position. With nearClip 0.3 it stands 0.3 ahead,
    // and its near plane lies 0.3 back from there.
    transform->SetPositionAndRotation(probe.position + forward * probe.nearClip, look);
    ProbeCameraSetup setup(camera, probe);
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera.SetOrthographic(true);
    // The lower limit keeps the aspect division away from zero. A scale of 2 by 1 gives an
    // orthographic size of 1 and an aspect of 2.
    const float width = std::max(probe.scale.x, 0.01f), height = std::max(probe.scale.y, 0.01f);
    camera.SetOrthographicSize(height);
    camera.SetAspect(width / height);
    camera.SetTargetTexture(&target);
    CameraStandaloneRender(camera, kRenderFlagDefault, nullptr, nullptr);
    // The shared camera must not keep pointing at this texture, which CopyRenderedProbe may hand
    // to the probe, where it can later be destroyed.
    camera.SetTargetTexture(nullptr);
    return true;
}

// Looks for a free entry of exactly this description and adds one to the pool when there is none,
// so probes whose renders overlap across frames work on separate textures. Colour space is part of
// the match, so textures made under another colour space are not picked up. Returns null when the
// rendered texture cannot be made.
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
    // The entry stays in the pool marked free, so a later request can try again. A missing scratch
    // is no failure: the faces are still drawn and ConvolveProbe does nothing.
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
    // Card probes and cubes made without mip levels pass through unfiltered; the finish that
    // follows works the same for them.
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
    // The target is looked up only now, by ID, because frames may have passed since the request.
    // If the lookup gives no render texture, the cast yields null and the result goes to the
    // probe's own texture.
    RenderTexture* target =
        probe.targetTextureID != 0 ? dynamic_cast<RenderTexture*>(PPtrToObject(probe.targetTextureID)) : nullptr;
    if (target != nullptr)
    {
        // Both sources are the same cube, so the blend mixes nothing and acts as a copy into the
        // target.
        if (probe.type == ReflectionProbe::kCube)
            CubeBlend(rendered, rendered, target, 1.0f);
        else
            BlitCopy(rendered, target);
        if (probe.realtimeTexture != nullptr)
            DestroyObjectImmediateChecked(probe.realtimeTexture, true);
        // With its own texture gone, a realtime probe is sampled black by GetProbeTextureID until
        // a render without a target finishes.
        probe.realtimeTexture = nullptr;
        probe.realtimeValid = false;
        return;
    }
    // The rendered texture becomes the probe's own: a weight-1 blend into
    // it would draw the same texels again. The probe's previous texture
    // goes to the pool entry when it still fits it.
    RenderTexture* previous = probe.realtimeTexture;
    probe.realtimeTexture = rendered;
    // If the resolution went from 128 to 256, the old texture differs in width: it is destroyed
    // and the entry is left empty. If all four properties match, the two textures simply swap
    // places on each render, and nothing new is created.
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

// The order matters: the copy needs the pool entry that the release gives up, and the shader data
// is filled last because it reads the texture and valid flag the copy has just set. The next
// bounce, or the next renderer, then samples the new result.
void ReflectionProbes::FinishProbeRender(ReflectionProbe& probe)
{
    CopyRenderedProbe(probe);
    ReleaseRenderData(probe);
    probe.queued = false;
    probe.rendering = false;
    FillProbeData(probe);
}
