// A light's settings and what is derived from them, shared by reference
// with culling jobs, shadow jobs and the render thread. The owning Light
// copies the object before a change while anyone else holds it, so a frame
// being culled or drawn keeps the snapshot it started with.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Objects/PPtr.h"

class Texture;
class Transform;

// The lens-flare asset a light names; no flare class is registered here, so
// the reference only keeps its stored form.
struct FlareReference
{
    static const char* GetClassStringStatic() { return "Flare"; }
};

enum LightType : int
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightRenderMode : int
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

// Lightmapping modes: 1 keeps a baked light active at run time; 2 and 4 make it baked only.
enum LightmappingMode : int
{
    kLightmappingRealtimeAndBaked = 1,
    kLightmappingBakedOnly = 2,
    kLightmappingRealtimeOnly = 4,
};

struct ShadowSettings
{
    int m_Type;
    int m_Resolution;
    float m_Strength;
    float m_Bias;
    float m_NormalBias;
    float m_NearPlane;

    ShadowSettings() { Reset(); }
    void Reset();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "ShadowSettings"; }
};

// What shaders read of a light.
struct LightShaderData
{
    Vector4f positionOrDirection = Vector4f(0, 0, 0, 1);
    Vector4f spotDirection = Vector4f(1, 0, 0, 0);
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float range = 10.0f;
    float rangeFactor = 0.25f;
    float spotAngle = -1.0f;
    int type = kLightPoint;
};

class SharedLightData : public ThreadSharedObject
{
public:
    SharedLightData();
    // Every field; the owner's instance ID included, and a copy of every
    // command buffer of the light events.
    SharedLightData(const SharedLightData& other);
    SharedLightData& operator=(const SharedLightData&) = delete;
    ~SharedLightData() override;

    // The light events' command buffers (kLightEventCount lists), owned
    // here; the shadow code runs them at its light events.
    CommandBufferList* GetCommandBuffers() const { return m_EventCommandBuffers; }
    void ExecuteCommandBuffers(int lightEvent, ShaderPassContext& context) const;
    // Releases every buffer and empties the lists.
    void ClearCommandBuffers();

    void Reset();
    // Clamps and cookie checks; see the light's consistency rules.
    void CheckConsistency();
    void Precalc();
    void UpdateTransform(const Transform& transform);

    Vector3f GetWorldPosition() const { return m_LocalToWorld.GetPosition(); }
    Vector3f GetForward() const { return m_LocalToWorld.GetAxisZ(); }
    bool HasShadows() const { return m_Shadows.m_Type != 0; }
    // luminance of the entered colour times the intensity.
    float GetLuminance() const { return m_Intensity * (0.3f * m_Color.r + 0.59f * m_Color.g + 0.11f * m_Color.b); }

    int m_InstanceID = 0;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float m_SpotCotangent = 3.7320507f;
    float m_SpotSecant = 1.0352762f;
    int m_RenderMode = kLightRenderModeAuto;
    int m_Lightmapping = kLightmappingRealtimeOnly;
    bool m_HasCookie = false;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    PPtr<FlareReference> m_Flare;
    PPtr<Texture> m_Cookie;
    ShadowSettings m_Shadows;
    LightShaderData m_ShaderData;
    ColorRGBAf m_LinearColor = ColorRGBAf(1, 1, 1, 1);
    Matrix4x4f m_LocalToWorld;
    Matrix4x4f m_WorldToLocal;

private:
    CommandBufferList* m_EventCommandBuffers;
};

// The light's own resolution, or the current quality level's when -1.
int GetLightShadowResolution(const SharedLightData& light);
