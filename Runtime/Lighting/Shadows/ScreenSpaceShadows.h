// Collects a directional light's cascaded shadow once per pixel into a
// camera-sized texture, so receivers read one value by screen position
// instead of picking and sampling a cascade each.
#pragma once

class Camera;
class RenderTexture;
class SharedLightData;
struct ShaderPassContext;

inline constexpr const char* kCollectShadowsShaderName = "Hidden/Internal-PrePassCollectShadows";

// Draws the collection into a new temporary texture named "Screenspace
// ShadowMap" (owned by the caller) and gives the shadow map back to the pool,
// unless the camera renders in stereo: then the map stays for the other eye.
// Null, with the map untouched, when the collection shader or the pool is
// missing.
RenderTexture* RenderScreenSpaceShadows(const Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                        int shadowType, ShaderPassContext& context);
