/*
 * Turns light settings into what shaders read: keywords, builtin vectors and matrices, the light
 * texture and the scissor rectangle. ComputeLightShaderData derives a compact record from the
 * settings. The colour and vertex light setup read such a record from the light's m_ShaderData, so
 * it has to be up to date before they run. The builtin slots are shared, so what one light writes
 * stays there until a later call replaces it.
 */
#include "Runtime/Lighting/LightShaderSetup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightingBuiltins.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Interned before start-up; the registry fills in the static in place.
struct InternedLightName : FastPropertyName
{
    explicit InternedLightName(const char* text) { Init(text); }
};
const InternedLightName kLightTexture0("_LightTexture0");

Vector3f RotateByView(const Matrix4x4f& view, const Vector3f& v)
{
    return view.MultiplyVector3(v);
}
}

void ClearLightKeywords(ShaderPassContext& context)
{
    // Relies on the light keywords being numbered without gaps from spot to point cookie.
    for (int k = kLightKeywordSpot; k <= kLightKeywordPointCookie; ++k)
        context.keywords.Disable(k);
}

void SetLightKeywords(const SharedLightData& light, ShaderPassContext& context)
{
    // At most one light keyword may be on, so the previous light's goes first; an area light ends
    // with none.
    ClearLightKeywords(context);
    switch (light.m_Type)
    {
    case kLightSpot:
        // A spot light has the same keyword with or without a cookie, as SetupLightColorAndTexture
        // turns to a default cookie when it has none.
        context.keywords.Enable(kLightKeywordSpot);
        break;
    case kLightDirectional:
        context.keywords.Enable(light.m_HasCookie ? kLightKeywordDirectionalCookie : kLightKeywordDirectional);
        break;
    case kLightPoint:
        context.keywords.Enable(light.m_HasCookie ? kLightKeywordPointCookie : kLightKeywordPoint);
        break;
    default:
        break;
    }
}

void ComputeLightShaderData(const SharedLightData& light, LightShaderData& out)
{
    const Vector3f position = light.GetWorldPosition();
    const Vector3f forward = light.GetForward();
    switch (light.m_Type)
    {
    case kLightSpot:
        // The last component tells the two meanings apart: 1 for a position, 0 for a direction.
        out.positionOrDirection = Vector4f(position.x, position.y, position.z, 1.0f);
        out.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        // Squared distance times this factor is the 25 x of the falloff. With range 10 the factor
        // is 0.25, and at distance 10 the light is down to 1 / 26.
        out.rangeFactor = 25.0f / (light.m_Range * light.m_Range);
        out.spotAngle = light.m_SpotAngle;
        break;
    case kLightDirectional:
        out.positionOrDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        out.spotDirection = Vector4f(1, 0, 0, 0);
        out.rangeFactor = 0.0f;
        // A negative angle marks a light without a cone; SetupVertexLitLights tests for an angle
        // above 0.
        out.spotAngle = -1.0f;
        break;
    case kLightPoint:
        out.positionOrDirection = Vector4f(position.x, position.y, position.z, 1.0f);
        out.spotDirection = Vector4f(1, 0, 0, 0);
        out.rangeFactor = 25.0f / (light.m_Range * light.m_Range);
        out.spotAngle = -1.0f;
        break;
    // An area light leaves position, direction, range factor and angle in the output as they were;
    // type, range and colour are still set below.
    case kLightArea:
        break;
    default:
        ErrorStringObject("Unsupported light type", light.m_InstanceID);
        break;
    }
    if (light.m_Type >= 0 && light.m_Type <= kLightArea)
        out.type = light.m_Type;
    out.range = light.m_Range;
    // Intensity is applied before the conversion, so it goes through the gamma curve with the
    // colour. Alpha is scaled but not converted.
    ColorRGBAf color(light.m_Intensity * light.m_Color.r, light.m_Intensity * light.m_Color.g,
                     light.m_Intensity * light.m_Color.b, light.m_Intensity * light.m_Color.a);
    if (GetActiveColorSpace() == 1)
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    out.color = color;
}

void SetupLightColorAndTexture(const SharedLightData& light, ShaderPassContext& context, float fade)
{
    const ColorRGBAf& c = light.m_ShaderData.color;
    BuiltinVector(GetLightingBuiltins().lightColor0) = Vector4f(c.r * fade, c.g * fade, c.b * fade, c.a * fade);
    const Texture* texture = nullptr;
    // The light's own cookie comes first. A directional light without one finds no texture, and
    // the property then keeps its earlier value.
    if (light.m_HasCookie)
        texture = light.m_Cookie;
    else if (light.m_Type == kLightSpot)
    {
        if (RenderSettings* settings = GetRenderSettingsPtr())
            texture = settings->GetDefaultSpotCookie();
    }
    else if (light.m_Type == kLightPoint)
        texture = GetBuiltinAttenuationTexture();
    if (light.m_Type != kLightArea && texture != nullptr)
        context.properties.SetTexture(kLightTexture0, texture);
}

// Builds the transform from world space to the light's texture space. False leaves the output
// untouched and means that the light has no such matrix.
bool ComputeLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    const float invRange = 1.0f / light.m_Range;
    Matrix4x4f scale;
    switch (light.m_Type)
    {
    case kLightPoint:
        // Dividing by the range puts the edge of the light at length 1, so the squared length of
        // the result is the x that LightAttenuation takes.
        scale.SetScale(Vector3f(invRange, invRange, invRange));
        out = scale;
        out *= light.m_WorldToLocal;
        return true;
    case kLightDirectional:
    {
        if (!light.m_HasCookie)
            return false;
        const float invSize = 1.0f / light.m_CookieSize;
        // The product applies from right to left: into light space, scaled by the cookie size,
        // then moved by half so the light's axis meets the middle of the cookie. With size 10, a
        // light-space x of -5 gives 0 and 5 gives 1. Depth is flattened to 0.
        out.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        scale.SetScale(Vector3f(invSize, invSize, 0.0f));
        out *= scale;
        out *= light.m_WorldToLocal;
        return true;
    }
    case kLightSpot:
    {
        // Row 3 = (0, 0, 2 / cot, 0): w is 2 tan(half angle) x depth.
        out.SetIdentity();
        out.Get(3, 0) = 0.0f;
        out.Get(3, 1) = 0.0f;
        out.Get(3, 2) = 2.0f / light.m_SpotCotangent;
        out.Get(3, 3) = 0.0f;
        scale.SetScale(Vector3f(invRange, invRange, invRange));
        // At the cone's edge x is tan(half angle) times depth, so x / w is 0.5 there. The range
        // scale cancels in that division, but xyz itself still has length 1 at full range.
        out *= scale;
        out *= light.m_WorldToLocal;
        return true;
    }
    default:
        return false;
    }
}

// A light without a matrix leaves the one set before in the slot.
void SetLightMatrix(const SharedLightData& light)
{
    Matrix4x4f matrix;
    if (ComputeLightMatrix(light, matrix))
        BuiltinMatrix(GetLightingBuiltins().lightMatrix0) = matrix;
}

// Loads at most eight lights in view space; those after the eighth are dropped.
void SetupVertexLitLights(int count, const ActiveLight* const* lights, ShaderPassContext& context)
{
    const LightingBuiltins& b = GetLightingBuiltins();
    const int n = std::clamp(count, 0, 8);
    // The conditional yields a temporary, and binding it to the reference keeps it alive to the
    // end of the function.
    const Matrix4x4f& view = IsGfxDevice() ? GetGfxDevice().GetViewMatrix() : Matrix4x4f();
    bool anySpot = false, anyPoint = false;
    for (int i = 0; i < n; ++i)
    {
        const ActiveLight& active = *lights[i];
        const LightShaderData& data = active.light->m_ShaderData;
        const Vector4f color(data.color.r * active.fade, data.color.g * active.fade, data.color.b * active.fade, 1.0f);
        BuiltinVector(b.lightColor[i]) = color;
        const Vector3f p(data.positionOrDirection.x, data.positionOrDirection.y, data.positionOrDirection.z);
        if (data.type == kLightDirectional)
        {
            const Vector3f d = RotateByView(view, p);
            // The record holds the way the light shines, while this slot takes the direction
            // towards the light, hence the signs.
            BuiltinVector(b.lightPosition[i]) = Vector4f(-d.x, -d.y, -d.z, 0.0f);
        }
        else
        {
            const Vector3f v = view.MultiplyPoint3(p);
            BuiltinVector(b.lightPosition[i]) = Vector4f(v.x, v.y, v.z, 1.0f);
        }
        float u = -1.0f, w = 1.0f;
        const float t = data.spotAngle;
        if (t > 0.0f)
        {
            const Vector3f s =
                RotateByView(view, Vector3f(data.spotDirection.x, data.spotDirection.y, data.spotDirection.z));
            BuiltinVector(b.spotDirection[i]) = Vector4f(-s.x, -s.y, -s.z, 0.0f);
            // With u and w, (cosine - u) * w rises from 0 at the cone's edge to 1 at half that
            // angle from the axis. For 60 degrees u is cos 30 = 0.866, and w is 1 / (0.966 -
            // 0.866), about 10.
            const float radians = t / 360.0f * 2.0f * 3.1415927f;
            u = std::cos(radians * 0.5f);
            const float difference = std::cos(radians * 0.25f) - u;
            // For a very narrow cone both cosines can round to the same value, which would divide
            // by zero.
            w = difference == 0.0f ? 1.0f : 1.0f / difference;
        }
        else
            BuiltinVector(b.spotDirection[i]) = Vector4f(0, 0, 1, 0);
        BuiltinVector(b.lightAtten[i]) = Vector4f(u, w, data.rangeFactor, data.range * data.range);
        anySpot = anySpot || data.type == kLightSpot;
        anyPoint = anyPoint || data.type == kLightPoint;
    }
    // Unused slots are blackened, or lights from an earlier call would still shine: with three
    // lights, slots 3 to 7 are cleared.
    for (int i = n; i < 8; ++i)
    {
        BuiltinVector(b.lightColor[i]) = Vector4f(0, 0, 0, 0);
        BuiltinVector(b.lightPosition[i]) = Vector4f(0, 0, 1, 0);
    }
    BuiltinVector(b.vertexLightParams) = Vector4f(static_cast<float>(n), 0, 1, 0);
    ClearLightKeywords(context);
    // One keyword serves the whole set: a single spot light outranks any number of point lights,
    // and directional lights alone enable none.
    if (anySpot)
        context.keywords.Enable(kLightKeywordSpot);
    else if (anyPoint)
        context.keywords.Enable(kLightKeywordPoint);
}

void SetLightScissorRect(const Rectf& rect, const Rectf& cameraRect, uint32_t flags, GfxDevice& device)
{
    Rectf pixels(rect.x * cameraRect.width, rect.y * cameraRect.height, rect.width * cameraRect.width,
                 rect.height * cameraRect.height);
    // Bit 0 of the flags keeps the rectangle relative to the camera's corner. Without it, x = 0.5
    // in a camera 800 wide that starts at 100 becomes 400 + 100 = 500.
    if ((flags & 1) == 0)
    {
        pixels.x += cameraRect.x;
        pixels.y += cameraRect.y;
    }
    RectInt scissor = RectfToRectInt(pixels);
    FlipScreenRectForDevice(scissor);
    device.SetScissorRect(scissor);
}

void ApplyLightScissor(bool enable, const RectInt& rect, GfxDevice& device)
{
    // Unlike SetLightScissorRect, this passes the rectangle on without flipping it, so it has to
    // be in the device's orientation already.
    if (enable)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
