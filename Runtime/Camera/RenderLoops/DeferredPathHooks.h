// What the render loop needs of the deferred paths: deferred shading and
// the light pre-pass each draw a camera's opaque list and hand back the
// objects they could not draw, which the loop then draws forward, with the
// depth textures they made. The deferred library sits above the shadows and
// probes and installs these; with none installed, every camera draws its
// opaque list forward.
#pragma once

#include "Runtime/Camera/RenderLoops/RenderObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"

class RenderTexture;
struct RenderLoop;

struct DeferredPathResult
{
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthHasOwnBuffer = false;
};

// Draws the opaque list and appends what is left for the forward loop;
// false when the path could not run (it then drew nothing and left nothing).
typedef bool (*DeferredPathFunction)(RenderLoop& loop, dynamic_array<RenderObject>& opaque,
                                     dynamic_array<RenderObject>& leftover, DeferredPathResult& out);

struct DeferredPathHooks
{
    DeferredPathFunction renderDeferredShading = nullptr;
    DeferredPathFunction renderLightPrePass = nullptr;
    // The scene's fog switch, turned off while the objects deferred shading
    // left are drawn forward; answers what it was.
    bool (*suspendFog)() = nullptr;
    void (*restoreFog)(bool enabled) = nullptr;
};

void SetDeferredPathHooks(const DeferredPathHooks& hooks);
const DeferredPathHooks& GetDeferredPathHooks();
