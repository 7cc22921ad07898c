// The baked lightmap of the first level's floor, computed here rather than
// by an offline baker: for each texel of the floor's top face, the sun's
// light where the cube does not shadow it (a ray from the floor point
// toward the sun tested against the turned cube) plus a sky term darkened
// close to the cube's foot, super-sampled 4 x 4 so that the shadow's edge
// is smooth. Texel (0, 0) is the floor's (-x, -z) corner.
#pragma once

#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

struct FloorLightmapScene
{
    float floorSize = 6.0f; // edge of the square floor, centred on the origin
    float floorTop = 0.05f; // height of its top face
    Vector3f cubeCentre;    // the cube: centre, edge and turn about y
    float cubeSize = 1.0f;
    float cubeYawDegrees = 0.0f;
    Vector3f towardSun; // unit vector from the floor toward the sun
    ColorRGBAf sunColour = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf skyColour = ColorRGBAf(0.3f, 0.3f, 0.3f, 1);
};

// size x size texels, rows from -z to +z; each channel in 0..1, alpha 1.
std::vector<ColorRGBAf> ComputeFloorLightmap(int size, const FloorLightmapScene& scene);

// The light on one of the floor's upright sides (outward normal given): the
// sun by its angle to the side, and the half of the sky an upright face
// sees. Nothing shadows the sides.
ColorRGBAf ComputeFloorSideLight(const Vector3f& normal, const FloorLightmapScene& scene);
