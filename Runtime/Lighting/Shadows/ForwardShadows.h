#pragma once

#include "Runtime/Lighting/Shadows/ShadowMapCache.h"

// Hands the forward render loop its shadows: the main shadowed light's map
// (drawn once per camera and frame through the camera's cache) and its
// sampling in the base passes of the objects that receive it.
void InstallForwardShadows();

class Camera;
struct ActiveLight;
struct CullResults;
struct ShaderPassContext;
struct MinMaxAABB;

// What one list's receivers sample of a light: the map or its screen-space
// collection, and whether the list gives that texture back to the pool when
// it ends (a stereo camera's collection, drawn for one eye; the cache keeps
// the map for both).
struct ForwardShadowMap
{
    ShadowMapCacheEntry shadow;
    bool release = false;
};

// The light's shadow in this camera: the camera's cached entry, or a map
// drawn now for the receiver bounds and kept in the cache for the rest of
// the frame. False when the light casts nothing here.
bool FindOrRenderShadowMap(Camera& camera, const CullResults& results, const ActiveLight& light, MinMaxAABB receivers,
                           ShaderPassContext& context, ForwardShadowMap& out);
