#pragma once

// Hands the forward render loop its shadows: the main shadowed light's map
// (drawn once per camera and frame through the camera's cache) and its
// sampling in the base passes of the objects that receive it.
void InstallForwardShadows();

class Camera;
struct ActiveLight;
struct CullResults;
struct ShaderPassContext;
struct ShadowMapCacheEntry;
struct MinMaxAABB;

// The light's shadow in this camera: the camera's cached entry, or a map
// drawn now for the receiver bounds and kept in the cache for the rest of
// the frame. Null when the light casts nothing here.
const ShadowMapCacheEntry* FindOrRenderShadowMap(const Camera& camera, const CullResults& results,
                                                 const ActiveLight& light, MinMaxAABB receivers,
                                                 ShaderPassContext& context);
