// The reflections of the deferred shading path: the sky's reflection over
// the whole view, then every reflection probe as its box in the order of
// its importance, into a reflections buffer that is then brought onto the
// lighting buffer.
#pragma once

#include "Runtime/Camera/Deferred/DeferredCommon.h"

class RenderTexture;
struct ReflectionProbe;
namespace Kovex
{
class Material;
}

// The deferred reflections material of the graphics settings (at least one
// pass), made on first use and retargeted when the settings name another
// shader; null without a usable shader. Reflections are in use when this
// is not null and the settings' mode is not 0.
Kovex::Material* GetDeferredReflectionsMaterial();
bool DeferredReflectionsInUse();
// Forgets the material (engine clean-up and tests).
void CleanupDeferredReflectionsMaterial();

// True when a is drawn before b: lower importance first; of equal
// importance the larger box first, so the smaller one lands on top.
bool CompareReflectionProbesForDeferred(const ReflectionProbe* a, const ReflectionProbe* b);

// Draws the sky and the probes into "Deferred Reflections" (stored in
// built-in slot 14 and returned); leaves the buffer null when the pool
// cannot make it. The apply-pass-stencil switch must be off.
void RenderDeferredReflections(DeferredPassContext& context, RenderTexture* cameraTarget,
                               RenderTexture*& reflectionsBuffer);

// Adds (high dynamic range) or multiplies the reflections onto the lighting
// buffer; nothing without the buffer or a composite pass.
void ApplyDeferredReflections(DeferredPassContext& context, RenderTexture* reflectionsBuffer,
                              RenderTexture* lightingBuffer);
