// The first level's light probes, computed here rather than by an offline
// baker: probes on a regular grid, each box of the grid cut into six
// tetrahedra along its main diagonal (so neighbouring boxes share their
// faces' cuts), every probe lit by the sky (its radiance projected onto the
// harmonics) and by the baked point lights (as the forward path folds a
// light into harmonics). The scene's ambient probe is the sky's share alone.
#pragma once

#include <functional>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Lighting/LightProbeData.h"

struct BakedPointLight
{
    Vector3f position;
    ColorRGBAf colour; // times the intensity
    float range = 1.0f;
};

// The harmonics of a sky of the given radiance (by unit direction), so that
// a uniform sky of radiance c gives the constant c.
SphericalHarmonicsL2 ProjectSky(const std::function<ColorRGBAf(const Vector3f&)>& radiance);

// Probes at every (x, y, z) of the three ascending coordinate lists (at least
// two each), with the cells, their neighbours and weight matrices.
void MakeProbeGrid(const std::vector<float>& xs, const std::vector<float>& ys, const std::vector<float>& zs,
                   LightProbeData& out);

// Every probe of the data takes the sky's harmonics plus the lights'.
void BakeProbes(const SphericalHarmonicsL2& sky, const std::vector<BakedPointLight>& lights, LightProbeData& probes);
