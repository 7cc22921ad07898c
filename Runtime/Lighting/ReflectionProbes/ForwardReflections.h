// The forward loop's reflection values: each base-pass renderer's blend
// record from the probe manager, set as the "kovex_SpecCube" values.
#pragma once

struct ReflectionProbeBlendData;
struct ShaderPassContext;

// The values are the device's built-in parameters; the context is kept for
// the callers' symmetry with the other per-object values.
void SetReflectionProbeShaderValues(const ReflectionProbeBlendData& data, ShaderPassContext& context);
// Installs the forward loop's hooks and the per-frame probe update.
void RegisterReflectionProbes();
