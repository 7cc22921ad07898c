// Whether a renderer is lit from light probes, and its probe lighting.
#pragma once

class BaseRenderer;
class LightProbes;
class SphericalHarmonicsL2;
struct Vector3f;
struct VisibleNode;

// Mode 1 with position probes, or mode 2 with indexed probes, and no lightmap.
bool RendererUsesLightProbes(const BaseRenderer& renderer, bool positionProbes, bool indexedProbes);
// False (output untouched) for renderers that use no probes or when no probe data is loaded.
bool GetRendererLightProbeSH(BaseRenderer& renderer, const Vector3f& position, SphericalHarmonicsL2& out);
// The renderer's probe lighting at its bounds centre, else the default.
void FillRendererLightProbeSH(const VisibleNode& node, const SphericalHarmonicsL2& defaultSH, bool use,
                              SphericalHarmonicsL2& out);

// The probe set the lookups read: the one the current lightmap settings
// name, null while there is none.
LightProbes* GetLightProbes();

// Which kinds of probe lookup the scene's probe set can serve: by position
// needs its tetrahedra, by index only its probes.
struct SceneLightProbeKinds
{
    bool position = false;
    bool indexed = false;
};
SceneLightProbeKinds GetSceneLightProbeKinds();
