// Handing lights to shaders: the light-type keywords, the per-light shader
// record, one light's colour, texture and matrix for a pass, the vertex-lit
// path's eight lights and a light's scissor rectangle.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class GfxDevice;
class SharedLightData;
struct ActiveLight;
struct LightShaderData;
struct ShaderPassContext;

// Keyword indices of the light types (the five low bits of the set) and of
// the forward base pass's vertex lights.
enum LightKeyword : int
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
    kLightKeywordVertexLightOn = 24,
};

void SetLightKeywords(const SharedLightData& light, ShaderPassContext& context);
void ClearLightKeywords(ShaderPassContext& context);
void ComputeLightShaderData(const SharedLightData& light, LightShaderData& out);
// "_LightColor0" = the shader colour x fade; "_LightTexture0" = the cookie,
// or the type's fallback.
void SetupLightColorAndTexture(const SharedLightData& light, ShaderPassContext& context, float fade);
// The world-to-light matrix for "_LightMatrix0"; false when the light
// leaves the matrix as it is (a directional light without cookie, an area light).
bool ComputeLightMatrix(const SharedLightData& light, Matrix4x4f& out);
// ComputeLightMatrix into the device's "_LightMatrix0" when it gives one.
void SetLightMatrix(const SharedLightData& light);
// The first eight lights of the list as the vertex-lit built-ins, with
// each record's fade; count 0 clears them.
void SetupVertexLitLights(int count, const ActiveLight* const* lights, ShaderPassContext& context);
// rect in viewport units (0..1); bit 0 of flags keeps the camera's origin out.
void SetLightScissorRect(const Rectf& rect, const Rectf& cameraRect, uint32_t flags, GfxDevice& device);
void ApplyLightScissor(bool enable, const RectInt& rect, GfxDevice& device);
