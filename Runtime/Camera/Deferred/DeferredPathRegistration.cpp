/*
 * Adapts the two deferred paths to the render loop's hook table. Each wrapper fetches the active
 * lights from the loop's cull results, runs its path and copies the depth outputs into the loop's
 * own result type. The fog hooks work as a pair: the value SuspendFog answers has to be passed to
 * RestoreFog.
 */
#include "Runtime/Camera/Deferred/DeferredPathRegistration.h"

#include "Runtime/Camera/Deferred/DeferredShading.h"
#include "Runtime/Camera/Deferred/LightPrePass.h"
#include "Runtime/Camera/RenderLoops/DeferredPathHooks.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Lighting/CullLights.h"
#include "Runtime/Lighting/RenderSettings.h"

namespace
{
bool RunDeferredShading(RenderLoop& loop, dynamic_array<RenderObject>& opaque, dynamic_array<RenderObject>& leftover,
                        DeferredPathResult& out)
{
    // The lights come from the cull results, so without them the path reports that it did not run
    // and leaves the result untouched.
    if (loop.cullResults == nullptr)
        return false;
    DeferredPathOutputs outputs;
    const bool ran = RenderDeferredShading(loop, opaque, leftover, GetActiveLights(*loop.cullResults), outputs);
    // Copied whether or not the path ran, so the caller should go by the returned flag.
    out.depthTexture = outputs.depthTexture;
    out.depthNormalsTexture = outputs.depthNormalsTexture;
    out.depthHasOwnBuffer = outputs.depthHasOwnBuffer;
    return ran;
}

bool RunLightPrePass(RenderLoop& loop, dynamic_array<RenderObject>& opaque, dynamic_array<RenderObject>& leftover,
                     DeferredPathResult& out)
{
    if (loop.cullResults == nullptr)
        return false;
    DeferredPathOutputs outputs;
    const bool ran = RenderLightPrePass(loop, opaque, leftover, GetActiveLights(*loop.cullResults), outputs);
    out.depthTexture = outputs.depthTexture;
    out.depthNormalsTexture = outputs.depthNormalsTexture;
    out.depthHasOwnBuffer = outputs.depthHasOwnBuffer;
    return ran;
}

bool SuspendFog()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return false;
    const bool fog = settings->GetFog();
    if (fog)
        settings->SetFogEnabled(false);
    // Answers whether fog was on before, not whether it is on now.
    return fog;
}

void RestoreFog(bool enabled)
{
    RenderSettings* settings = GetRenderSettingsPtr();
    // Fog that was already off stays off, since only a true value switches it back on.
    if (settings != nullptr && enabled)
        settings->SetFogEnabled(true);
}
} // namespace

void RegisterDeferredPaths()
{
    DeferredPathHooks hooks;
    hooks.renderDeferredShading = &RunDeferredShading;
    hooks.renderLightPrePass = &RunLightPrePass;
    hooks.suspendFog = &SuspendFog;
    hooks.restoreFog = &RestoreFog;
    SetDeferredPathHooks(hooks);
}
