// Debug views of the realtime GI: a GI texture drawn in the corner of the
// screen with, for a mesh renderer, its lightmap UV layout drawn over it,
// and world-space boxes drawn as lines. Each uses a hidden debug material
// made once from its shader; without the shader nothing is drawn.
#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"

class BaseRenderer;
struct ChannelAssigns;
class Texture;
struct AABB;

// Kinds of GI debug texture: how the texture's values are decoded.
enum : int
{
    kGIDebugAlbedo = 0,
    kGIDebugEmission = 1,
    kGIDebugIrradiance = 2,
    kGIDebugDirectionality = 3,
    kGIDebugCharting = 4,
    kGIDebugBakedLightmap = 5,
};

// The values set for a debug texture kind.
struct GIDebugTextureValues
{
    Vector4f decodeHDR;
    float staticUV1 = 0.0f;
    float convertToLinearSpace = 0.0f;
};
GIDebugTextureValues GetGIDebugTextureValues(int kind, bool linearColorSpace);

// The frame around a texture drawn at a positive scale, the frame when the
// scale is 0 or less, and the UV layout lines and bounds boxes.
extern const ColorRGBAf kGIDebugFrameColor;
extern const ColorRGBAf kGIDebugUnscaledFrameColor;
extern const ColorRGBAf kGIDebugLayoutColor;

// Set up the debug material's first pass; null when its shader is missing.
const ChannelAssigns* RenderGIDebugTextureUV(Texture* texture, int kind, const Vector4f& scaleOffset);
const ChannelAssigns* RenderGIDebugUV1sAsPositions(const ColorRGBAf& color, const Vector4f& scaleOffset, int uvSet);
const ChannelAssigns* RenderGIDebugColor(const ColorRGBAf& color);

// The texture's size on screen: fitted into the screen less 10 texels and
// scaled by scale keeping its aspect, or its own size for a scale of 0 or
// less.
void GetGIDebugTextureSize(int textureWidth, int textureHeight, int screenWidth, int screenHeight, float scale,
                           int& width, int& height);

// Draws the texture in the corner of the screen; for a mesh renderer (and a
// positive scale) its UV layout of the set (0 baked, 1 realtime; -1 none)
// over it.
void DrawGIDebugTexture(Texture* texture, int uvSet, BaseRenderer* renderer, int kind, float scale);
// The 12 edges of the box, enlarged by 1 % of each half size.
void DrawGIDebugBounds(const AABB& bounds);
