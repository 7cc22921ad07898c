/*
 * Holds the steps the deferred paths share around their own passes. BeginDeferredPath fills the
 * frame with the target, the layer map and empty receiver bounds; the marking pass grows those
 * bounds, PrepareDeferredPathShadows uses them, and EndDeferredPath releases the shadows, so the
 * order matters.
 */
#include "Runtime/Camera/Deferred/DeferredPathSteps.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Deferred/DeferredShared.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
const int kClearFlagsNothing = 4;
}

void BeginDeferredPath(RenderLoop& loop, DeferredPathFrame& frame)
{
    Camera& camera = *loop.camera;
    frame.fade = ComputeDeferredShadowFade(camera);
    SetDeferredAmbient();
    frame.cameraTarget = GetCameraRenderState(camera).currentTarget;
    if (frame.cameraTarget != nullptr && !frame.cameraTarget->IsCreated())
        frame.cameraTarget->Create();
    BuildLayerStencilMap(frame.layers);
    GetDefaultPassContext().applyStencil = 0;
    // The box must start empty, because the marking pass only ever grows it.
    frame.receiverBounds = EmptyDeferredBounds();
}

void PrepareDeferredPathShadows(RenderLoop& loop, const ActiveLights& lights, DeferredPathFrame& frame)
{
    MinMaxAABB& bounds = frame.receiverBounds;
    // Padding gives a flat receiver some thickness: a floor at y = 0 becomes -0.01 to 0.01. An
    // empty box is left alone so that it still reads as empty.
    if (!DeferredBoundsEmpty(bounds))
    {
        bounds.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
        bounds.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    }
    Camera& camera = *loop.camera;
    PrepareDeferredShadows(frame.shadows, lights, *loop.cullResults, camera, &GetShadowMapCache(camera), bounds);
}

bool DeferredWantsForwardDepth(const Camera& camera, const ActiveLights& lights)
{
    const bool mainDirectionalShadows =
        lights.hasMainLight && !lights.lights.empty() && lights.lights[0].light != nullptr &&
        lights.lights[0].light->m_Type == kLightDirectional && lights.lights[0].light->m_Shadows.m_Type != 0;
    // Only the lowest bit of the mode counts as a request: 1 and 3 ask for depth, 2 alone does
    // not.
    const bool depthRequested = (camera.GetDepthTextureMode() & 1) != 0;
    return GetGraphicsCaps().hasDepthTextures && (depthRequested || mainDirectionalShadows);
}

void EndDeferredPath(RenderLoop& loop, DeferredPathFrame& frame)
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(loop.worldToCamera);
    device.SetNegativeScaleFaceFlip(false);
    // Has to follow the last light drawn with these shadows.
    ReleaseDeferredShadows(frame.shadows);
}

void DeferredBufferSize(const RenderLoop& loop, const RenderTexture* cameraTarget, int& width, int& height)
{
    width = cameraTarget != nullptr ? cameraTarget->GetDataWidth() : loop.renderRect[2];
    height = cameraTarget != nullptr ? cameraTarget->GetDataHeight() : loop.renderRect[3];
}

uint32_t DeferredObjectTargetFlags(const Camera& camera)
{
    // Colour is never loaded, since ClearDeferredObjectTargets always follows with a clear. Depth
    // is loaded only for a camera that clears nothing, whose earlier depth must survive.
    return camera.GetClearFlags() == kClearFlagsNothing ? uint32_t(kRTActivateDontLoadColor)
                                                        : uint32_t(kRTActivateDontLoadColor | kRTActivateDontLoadDepth);
}

void ClearDeferredObjectTargets(const Camera& camera, ShaderPassContext& context)
{
    const float black[4] = {0, 0, 0, 0};
    // Uses the same test as DeferredObjectTargetFlags; the two must agree, or depth that was not
    // loaded would be left uncleared.
    GraphicsHelper::Clear(camera.GetClearFlags() == kClearFlagsNothing ? 1u : 7u, black, 1.0f, 0, &context.properties);
}
