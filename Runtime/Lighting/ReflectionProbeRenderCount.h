// How many reflection-probe renders are under way. The probes' library
// (above this one) counts its renders here, so that the sky drawn into a
// probe can leave out the sun's colour.
#pragma once

// Greater than 0 while the probe camera renders.
int ReflectionProbeRenderCount();

// Counts one probe render for its lifetime.
struct ReflectionProbeRenderScope
{
    ReflectionProbeRenderScope();
    ~ReflectionProbeRenderScope();
    ReflectionProbeRenderScope(const ReflectionProbeRenderScope&) = delete;
    ReflectionProbeRenderScope& operator=(const ReflectionProbeRenderScope&) = delete;
};
