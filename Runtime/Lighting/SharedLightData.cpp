/*
 * Keeps a light's entered settings valid and derives the values that rendering reads.
 * CheckConsistency brings the settings into range, and Precalc computes the linear colour, spot
 * factors and shader data from them, so it belongs after the check and after a change to its
 * inputs. UpdateTransform refreshes the two matrices separately. Each object owns its command
 * buffer lists, which the copy constructor duplicates and the destructor frees.
 */
#include "Runtime/Lighting/SharedLightData.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Lighting/LightShaderSetup.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Textures/Texture.h"

void ShadowSettings::Reset()
{
    m_Type = 0;
    // -1 defers to the quality level, see GetLightShadowResolution.
    m_Resolution = -1;
    m_Strength = 1.0f;
    m_Bias = 0.05f;
    m_NormalBias = 0.4f;
    m_NearPlane = 0.2f;
}

// The base is built fresh, so the copy does not take over the source's sharing state. Fields are
// listed by hand: a new one must be added here or copies lose its value.
SharedLightData::SharedLightData(const SharedLightData& other)
    : ThreadSharedObject(), m_InstanceID(other.m_InstanceID), m_Color(other.m_Color),
      m_CullingMask(other.m_CullingMask), m_Type(other.m_Type), m_Intensity(other.m_Intensity), m_Range(other.m_Range),
      m_SpotAngle(other.m_SpotAngle), m_CookieSize(other.m_CookieSize), m_SpotCotangent(other.m_SpotCotangent),
      m_SpotSecant(other.m_SpotSecant), m_RenderMode(other.m_RenderMode), m_Lightmapping(other.m_Lightmapping),
      m_HasCookie(other.m_HasCookie), m_DrawHalo(other.m_DrawHalo), m_ActuallyLightmapped(other.m_ActuallyLightmapped),
      m_Flare(other.m_Flare), m_Cookie(other.m_Cookie), m_Shadows(other.m_Shadows), m_ShaderData(other.m_ShaderData),
      m_LinearColor(other.m_LinearColor), m_LocalToWorld(other.m_LocalToWorld), m_WorldToLocal(other.m_WorldToLocal),
      m_EventCommandBuffers(CopyCommandBufferLists(other.m_EventCommandBuffers, kLightEventCount))
{
}

SharedLightData::SharedLightData() : m_EventCommandBuffers(CreateCommandBufferLists(kLightEventCount)) {}

SharedLightData::~SharedLightData()
{
    // The buffers belong to this copy of the data: the light's earlier
    // copies release theirs when their last holder lets go.
    ClearCommandBuffers();
    DestroyCommandBufferLists(m_EventCommandBuffers);
}

void SharedLightData::ExecuteCommandBuffers(int lightEvent, ShaderPassContext& context) const
{
    ::ExecuteCommandBuffers(m_EventCommandBuffers, lightEvent, context);
}

void SharedLightData::ClearCommandBuffers()
{
    RemoveAllCommandBuffers(m_EventCommandBuffers, kLightEventCount);
}

// Leaves the instance ID, flare, cookie, matrices and command buffers alone.
void SharedLightData::Reset()
{
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_CullingMask = 0xFFFFFFFFu;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    // Cotangent and secant of 15 degrees, half the default spot angle, so they match it before
    // Precalc runs. Change all three together.
    m_SpotCotangent = 3.7320507f;
    m_SpotSecant = 1.0352762f;
    m_RenderMode = kLightRenderModeAuto;
    m_Lightmapping = kLightmappingRealtimeOnly;
    m_HasCookie = false;
    m_DrawHalo = false;
    m_Shadows.Reset();
    m_LinearColor = ColorRGBAf(1, 1, 1, 1);
}

void SharedLightData::CheckConsistency()
{
    if (Texture* cookie = m_Cookie)
    {
        const bool isCube = cookie->GetClassID() == kClassCubemap;
        // Point lights take only cubemaps and the other types take none, so a mismatch either way
        // drops the cookie.
        if ((m_Type == kLightPoint) != isCube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", m_InstanceID);
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Type = std::clamp(m_Type, 0, 3);
    // Exactly one of the three modes.
    const int mode = m_Lightmapping;
    // mode & (mode - 1) is nonzero when more than one bit is set: 6 & 5 = 4 is rejected. 0 and 8
    // already fail the first test.
    if ((mode & 7) == 0 || (mode & (mode - 1)) != 0)
        m_Lightmapping = kLightmappingRealtimeOnly;
    m_Range = std::max(m_Range, 0.0f);
    // Keeps the half angle between 0.5 and 89.5 degrees, so Precalc divides by neither a zero sine
    // nor a zero cosine.
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = std::clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    m_Shadows.m_NearPlane = std::clamp(m_Shadows.m_NearPlane, 0.1f, 10.0f);
}

void SharedLightData::Precalc()
{
    m_HasCookie = static_cast<Texture*>(m_Cookie) != nullptr;
    // Intensity is multiplied in before the conversion to linear, which is not the same as scaling
    // afterwards. Alpha is scaled but not converted.
    m_LinearColor = ColorRGBAf(GammaToLinearSpace(m_Intensity * m_Color.r), GammaToLinearSpace(m_Intensity * m_Color.g),
                               GammaToLinearSpace(m_Intensity * m_Color.b), m_Intensity * m_Color.a);
    // Half the angle in radians: 30 degrees gives 0.2618.
    const float halfAngle = (m_SpotAngle * 0.5f / 360.0f) * 2.0f * 3.1415927f;
    m_SpotCotangent = std::cos(halfAngle) / std::sin(halfAngle);
    m_SpotSecant = 1.0f / std::cos(halfAngle);
    // Comes last because it receives the whole object, which by now holds the new colour and spot
    // factors.
    ComputeLightShaderData(*this, m_ShaderData);
}

void SharedLightData::UpdateTransform(const Transform& transform)
{
    m_LocalToWorld = transform.GetLocalToWorldMatrixNoScale();
    m_WorldToLocal = transform.GetWorldToLocalMatrixNoScale();
}

int GetLightShadowResolution(const SharedLightData& light)
{
    if (light.m_Shadows.m_Resolution != -1)
        return light.m_Shadows.m_Resolution;
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    // Without quality settings this is 0, the coarsest step in CalculateShadowMapSize.
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}
