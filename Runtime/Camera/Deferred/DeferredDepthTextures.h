// The depth and depth-normals textures of the deferred paths, made from
// what those paths draw anyway: the camera target's depth buffer (with the
// leftover forward objects drawn into it first), copied into a readable
// texture where the renderer cannot sample it directly; a separate depth
// pass for the light pre-pass where depth cannot be read back at all; and
// the depth-normals texture combined from the path's buffers.
#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class GfxDevice;
class RenderTexture;
struct RenderLoop;
struct ShaderPassContext;

// Built-in slots of the textures made here.
enum DeferredDepthSlots : int
{
    kBuiltinSlotDepthNormals = 4,
    kBuiltinSlotDeferredDepth = 5,
    kBuiltinSlotBasePassDepth = 6,
};

// On the renderers whose depth buffer the shaders cannot sample (OpenGL ES 3
// and 17) copies the bound depth buffer into "Deferred Depth" and makes it
// the path's depth texture; elsewhere leaves the outputs as they are.
void ResolveDeferredDepth(GfxDevice& device, RenderLoop& builtinOwner, int depthFormat, RenderTexture*& depthTexture,
                          TextureID& depthTextureID, bool& ownBuffer);

// The light pre-pass depth on OpenGL ES 2: the "PREPASSBASE" passes of the
// objects (in the order of the sorted indices) into "Deferred BasePassDepth".
// Null when the pool cannot make it.
RenderTexture* RenderPrePassBaseDepth(RenderLoop& loop, const dynamic_array<RenderObject>& objects,
                                      const dynamic_array<int>& sortedIndices, ShaderPassContext& context);

// Draws the leftover opaque objects' shadow-caster passes into the camera
// target's depth buffer, so the depth texture holds them too. When only the
// main light's shadows need the depth, only shadow receivers with a forward
// sub-shader are drawn.
void RenderForwardObjectsDepth(RenderLoop& loop, RenderTexture* cameraTarget,
                               const dynamic_array<RenderObject>* leftovers, RenderSurfaceHandle colorSurface,
                               RenderSurfaceHandle depthSurface, int width, int height, bool depthTextureRequested);

// "Camera DepthNormals" from the path's buffers by the combine shader; null
// without the shader or a texture.
RenderTexture* RenderDepthNormalsCombine(RenderLoop& loop);

// Forgets the process-wide combine material (engine clean-up and tests).
void CleanupDepthNormalsCombineMaterial();
