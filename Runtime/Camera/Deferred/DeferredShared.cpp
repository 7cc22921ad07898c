/*
 * Resolves where a deferred path draws, caches the values set per object, and supplies the shadow
 * fade, the ambient colour and the receiver bounds. The two Update methods remember what the
 * device last got and flush the batcher before changing it, because draws already queued must go
 * out with the old values. Each state struct therefore describes one run of draws, and nothing
 * else may set the same vectors while it is in use. The bounds functions belong together: start
 * from the empty box, grow it by each receiver, and test it before using it.
 */
#include "Runtime/Camera/Deferred/DeferredShared.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// A lightmap counts as present only below this index, so 0xFFFE and 0xFFFF both mean none in the
// test below.
const uint16_t kNoBakedLightmapIndex = 0xFFFE;
}

void DeferredTargetSurfaces(const Camera& camera, RenderTexture* target, RenderSurfaceHandle& colour,
                            RenderSurfaceHandle& depth)
{
    GfxDevice& device = GetGfxDevice();
    if (target != nullptr)
    {
        colour = target->GetColorSurfaceHandle();
        depth = target->GetDepthSurfaceHandle();
    }
    else if (camera.GetTargetColorSurface(0).IsValid())
    {
        colour = camera.GetTargetColorSurface(0);
        depth = camera.GetTargetDepthSurface();
    }
    else
    {
        colour = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
    }
}

// When target is null the surfaces come from the camera or the back buffer, and the null still
// goes along in the texture array.
void DeferredBindTarget(const Camera& camera, RenderTexture* target, uint32_t flags)
{
    RenderSurfaceHandle colour, depth;
    DeferredTargetSurfaces(camera, target, colour, depth);
    RenderTexture* textures[1] = {target};
    RenderTexture::SetActiveSurfaces(1, &colour, depth, textures, 0, -1, flags);
}

void GrowDeferredBounds(MinMaxAABB& bounds, const AABB& box)
{
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    bounds.m_Min =
        Vector3f(std::min(bounds.m_Min.x, lo.x), std::min(bounds.m_Min.y, lo.y), std::min(bounds.m_Min.z, lo.z));
    bounds.m_Max =
        Vector3f(std::max(bounds.m_Max.x, hi.x), std::max(bounds.m_Max.y, hi.y), std::max(bounds.m_Max.z, hi.z));
}

// The comparison is strict, so a flat box or a single point (min equal to max) is not empty. One
// inverted axis is enough to make the whole box empty.
bool DeferredBoundsEmpty(const MinMaxAABB& bounds)
{
    return bounds.m_Min.x > bounds.m_Max.x || bounds.m_Min.y > bounds.m_Max.y || bounds.m_Min.z > bounds.m_Max.z;
}

Vector4f ComputeDeferredShadowFade(const Camera& camera)
{
    const float distance = camera.GetShadowDistance();
    // Centre and fadeEnd start as the camera position and the plain shadow distance, and the cull
    // sphere call may replace them. Its result picks the type in w: 1 for a sphere, 0 otherwise.
    Vector3f centre = camera.GetCameraToWorldMatrix().GetPosition();
    float fadeEnd = distance;
    const Vector3f forward = camera.GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0, 0, -1));
    const bool sphere =
        CalculateShadowCullSphere(CurrentShadowKeywordInputs().shadowProjection, camera.GetOrthographic(),
                                  camera.GetFov(), centre, forward, centre, fadeEnd);
    SetBuiltinVectorByName(GetGfxDevice(), "kovex_ShadowFadeCenterAndType",
                           Vector4f(centre.x, centre.y, centre.z, sphere ? 1.0f : 0.0f));
    return CalculateShadowFadeParams(camera.GetFar(), 1.0f, distance, fadeEnd);
}

void SetDeferredAmbient()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return;
    ColorRGBAf ambient = settings->GetAmbientSkyColorScaled();
    if (GetActiveColorSpace() == 1)
        ambient = ColorRGBAf(GammaToLinearSpace(ambient.r), GammaToLinearSpace(ambient.g),
                             GammaToLinearSpace(ambient.b), ambient.a);
    SetBuiltinVectorByName(GetGfxDevice(), "kovex_Ambient", Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
}

void DeferredSHState::Update(DrawBatcher& batcher, const SphericalHarmonicsL2& sh)
{
    float values[27];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            values[c * 9 + k] = sh.GetCoefficient(c, k);
    // The comparison is bytewise, so 0 and -0 count as a change, which costs no more than a flush.
    // The any flag makes the first call set the vectors even when all the values are zero.
    if (any && std::memcmp(values, applied, sizeof(values)) == 0)
        return;
    batcher.Flush();
    std::memcpy(applied, values, sizeof(values));
    any = true;
    Vector4f vectors[kSHPerObjectVectorCount];
    PackSHPerObjectVectors(values, vectors);
    for (int i = 0; i < kSHPerObjectVectorCount; ++i)
        SetPerObjectVector(batcher.GetDevice(), PerObjectVector(kPerObjectSHAr + i), vectors[i]);
}

void DeferredLightmapSTState::Update(DrawBatcher& batcher, const BaseRenderer& renderer, int32_t staticBatchKey)
{
    GfxDevice& device = batcher.GetDevice();
    // A statically batched object gets the identity even if it has a lightmap. Lightmapped objects
    // flush every time, without comparing. A run of other objects flushes once, and since reset
    // starts false, the first of them does set the identity.
    if (staticBatchKey == 0 && (renderer.GetLightmapIndex() < kNoBakedLightmapIndex ||
                                renderer.GetDynamicLightmapIndex() < kNoBakedLightmapIndex))
    {
        batcher.Flush();
        SetPerObjectVector(device, kPerObjectLightmapST, renderer.GetLightmapST());
        SetPerObjectVector(device, kPerObjectDynamicLightmapST, renderer.GetDynamicLightmapST());
        reset = false;
    }
    else if (!reset)
    {
        batcher.Flush();
        SetPerObjectVector(device, kPerObjectLightmapST, Vector4f(1, 1, 0, 0));
        SetPerObjectVector(device, kPerObjectDynamicLightmapST, Vector4f(1, 1, 0, 0));
        reset = true;
    }
}

MinMaxAABB EmptyDeferredBounds()
{
    // Inverted infinities let the first box replace them without a special case: growing by 2..5
    // on one axis gives min(inf, 2) = 2 and max(-inf, 5) = 5.
    const float inf = std::numeric_limits<float>::infinity();
    return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
}
