// What light culling needs of the shadows: the sphere a camera's shadows
// are cut by when its shadow projection fits one, so that a light whose
// reach misses it casts no visible shadow. The shadow library sits above
// lighting and installs this; with none installed no camera has a sphere.
#pragma once

#include "Runtime/Camera/Culling/CullingGeometry.h"

class Camera;

struct ShadowRangeHooks
{
    // False when the camera's shadows are cut by the shadow distance only.
    bool (*shadowCullSphere)(const Camera& camera, Sphere& out) = nullptr;
};

// The installed hooks; the shadow library assigns them at start-up.
ShadowRangeHooks& InstalledShadowRangeHooks();
