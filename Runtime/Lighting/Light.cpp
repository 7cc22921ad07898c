/*
 * Implements the light component, whose settings live in a reference-counted SharedLightData that
 * others may hold at the same time. Setters therefore call UnshareLightData before they write, and
 * most then run Precalc to refresh derived values, halo and flare. World placement is pulled from
 * the transform on load, on joining the manager and on transform messages. Halo and flare exist
 * only as handles obtained through LightEffectHooks, created on first need and given back on
 * removal or destruction.
 */
#include "Runtime/Lighting/Light.h"

#include "Runtime/Lighting/LightEffectHooks.h"
#include "Runtime/Lighting/RenderSettings.h"

#include <algorithm>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// The meta flag the stored layout gives the fields an inspector shows first.
const int kLightFieldMetaFlag = 0x800;

// The copy made in UnshareLightData uses the same 16-byte alignment, and each Release must be
// given the label the data was allocated with.
SharedLightData* NewSharedLightData(MemLabel label)
{
    return KOVEX_NEW_ALIGNED(SharedLightData, label, 16)();
}

void OnLightTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Light*>(receiver)->OnTransformChanged();
}
}

// Reading and writing share these calls, so their order and names define the stored layout for
// both.
template <class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", kLightFieldMetaFlag);
    TRANSFER(m_Resolution);
    TRANSFER(m_Strength);
    TRANSFER(m_Bias);
    TRANSFER(m_NormalBias);
    TRANSFER(m_NearPlane);
}

// The data is allocated at once and stays non-null until CleanupBeforeDestroy, so the methods in
// between use it unchecked.
Light::Light(MemLabel label) : Behaviour(label), m_LightData(NewSharedLightData(label)) {}

Light::~Light()
{
    // Null when CleanupBeforeDestroy has already given up the reference; the check prevents a
    // second release.
    if (m_LightData != nullptr)
        m_LightData->Release(GetMemoryLabel());
}

void Light::RegisterMessages()
{
    GetMessageHandler().RegisterMessageCallback(kClassID, kOnTransformChanged, &OnLightTransformChanged,
                                                kMessageDataInt);
    // Lets data saved under the first name load into the second, the one Transfer uses.
    RegisterAllowNameConversion("Light", "m_IndirectIntensity", "m_BounceIntensity");
}

// Copy on write: a sole owner edits in place, otherwise the light moves to its own copy and the
// other holders keep the values they had. The copy is made before the old reference is dropped. A
// pointer or reference to the data taken before this call may still mean the old object, so fetch
// it again afterwards.
void Light::UnshareLightData()
{
    if (m_LightData->GetRefCount() == 1)
        return;
    SharedLightData* copy = KOVEX_NEW_ALIGNED(SharedLightData, GetMemoryLabel(), 16)(*m_LightData);
    m_LightData->Release(GetMemoryLabel());
    m_LightData = copy;
}

void Light::Precalc()
{
    UnshareLightData();
    m_LightData->Precalc();
    SetupHalo();
    SetupFlare();
}

// Tests the pointer first, so a light without a game object counts as inactive. SetupHalo and
// SetupFlare rely on this when they read the layer.
bool Light::IsEnabledAndActive() const
{
    return GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
}

// Can be run after any change: it creates, updates or removes the halo to match the current state.
// The handle 0 means none.
void Light::SetupHalo()
{
    const LightEffectHooks& hooks = GetLightEffectHooks();
    if (!m_LightData->m_DrawHalo || !IsEnabledAndActive() || hooks.addHalo == nullptr)
    {
        RemoveHalo();
        return;
    }
    if (m_HaloHandle == 0)
        m_HaloHandle = hooks.addHalo();
    // The hook may return no handle; the next call then tries again.
    if (m_HaloHandle == 0)
        return;
    const RenderSettings* settings = GetRenderSettingsPtr();
    // Without render settings the strength is 0.5, so a light of range 10 passes a halo size of 5.
    const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
    const ColorRGBAf color = m_LightData->m_Color * m_LightData->m_Intensity * LinearToGammaSpace(strength);
    if (hooks.updateHalo != nullptr)
        hooks.updateHalo(m_HaloHandle, m_LightData->m_LocalToWorld.GetPosition(), color.ToColorRGBA32(),
                         1u << GetGameObject().GetLayer(), strength * m_LightData->m_Range);
}

// Works like SetupHalo, but here -1 means none, so 0 is a usable handle. The flare asset must also
// resolve, or an existing flare is removed.
void Light::SetupFlare()
{
    const LightEffectHooks& hooks = GetLightEffectHooks();
    const int flare = m_LightData->m_Flare.GetInstanceID();
    const bool resolves = flare != 0 && hooks.flareResolves != nullptr && hooks.flareResolves(flare);
    if (!resolves || !IsEnabledAndActive() || hooks.addFlare == nullptr)
    {
        RemoveFlare();
        return;
    }
    if (m_FlareHandle == -1)
        m_FlareHandle = hooks.addFlare();
    if (m_FlareHandle == -1)
        return;
    const bool directional = m_LightData->m_Type == kLightDirectional;
    // A directional light passes its Z axis in place of a position; the flag handed over beside it
    // says which one it is.
    const Vector3f position =
        directional ? m_LightData->m_LocalToWorld.GetAxisZ() : m_LightData->m_LocalToWorld.GetPosition();
    const RenderSettings* settings = GetRenderSettingsPtr();
    // Layers 1 and 2 never block a flare's view of its light.
    const uint32_t kFlareIgnoredLayers = 6;
    if (hooks.updateFlare != nullptr)
        hooks.updateFlare(m_FlareHandle, flare, position, directional, m_LightData->m_Color * m_LightData->m_Intensity,
                          1u << GetGameObject().GetLayer(), kFlareIgnoredLayers,
                          settings != nullptr ? settings->GetFlareStrength() : 1.0f,
                          settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f);
}

void Light::RemoveHalo()
{
    if (m_HaloHandle == 0)
        return;
    if (GetLightEffectHooks().removeHalo != nullptr)
        GetLightEffectHooks().removeHalo(m_HaloHandle);
    // Cleared even when no hook is set, so a later SetupHalo asks for a new handle. A second call
    // returns early, which lets RemoveFromManager and CleanupBeforeDestroy both run.
    m_HaloHandle = 0;
}

void Light::RemoveFlare()
{
    if (m_FlareHandle == -1)
        return;
    if (GetLightEffectHooks().removeFlare != nullptr)
        GetLightEffectHooks().removeFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::SetFlareInstanceID(int instanceID)
{
    UnshareLightData();
    m_LightData->m_Flare.SetInstanceID(instanceID);
    // Runs SetupFlare through Precalc, so an id that doesn't resolve takes the current flare away.
    Precalc();
}

void Light::Reset()
{
    Behaviour::Reset();
    UnshareLightData();
    m_LightData->Reset();
    // Held by the component and not by the shared data, so the data's own Reset can't cover it.
    m_BounceIntensity = 1.0f;
}

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    UnshareLightData();
    m_LightData->CheckConsistency();
}

// Null without a game object or when its transform isn't a Transform; callers skip the placement
// update in that case.
const Transform* Light::GetActiveTransform() const
{
    if (GetGameObjectPtr() == nullptr)
        return nullptr;
    return dynamic_cast<const Transform*>(GetGameObject().GetTransform());
}

void Light::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    UnshareLightData();
    m_LightData->m_InstanceID = GetInstanceID();
    // The transform is read only when the low bit of mode is clear and the light is active;
    // Precalc runs either way.
    if ((mode & 1) == 0 && GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        if (const Transform* transform = GetActiveTransform())
            m_LightData->UpdateTransform(*transform);
    Precalc();
}

void Light::AddToManager()
{
    UnshareLightData();
    // Transform messages are ignored while the light is outside the manager, so the placement may
    // be stale and is read again here, before the halo and flare use it.
    if (const Transform* transform = GetActiveTransform())
        m_LightData->UpdateTransform(*transform);
    if (LightManager* manager = GetLightManagerPtr())
        manager->AddLight(*this);
    SetupHalo();
    SetupFlare();
}

// The light data is kept, so the light can be added again later.
void Light::RemoveFromManager()
{
    m_ListNode.Unlink();
    RemoveHalo();
    RemoveFlare();
}

void Light::OnTransformChanged()
{
    // Moves made while unregistered are caught up in AddToManager.
    if (!IsInLightManager())
        return;
    UnshareLightData();
    if (const Transform* transform = GetActiveTransform())
        m_LightData->UpdateTransform(*transform);
    Precalc();
}

void Light::CleanupBeforeDestroy()
{
    m_ListNode.Unlink();
    // A light destroyed while still registered leaves no entry pointing at it.
    RemoveHalo();
    RemoveFlare();
    if (m_LightData != nullptr)
    {
        // The light's buffers go with it, even while a frame still holds
        // its data.
        m_LightData->ClearCommandBuffers();
        m_LightData->Release(GetMemoryLabel());
    }
    // Tells the destructor that the reference is gone. No method that reads the light data may run
    // after this.
    m_LightData = nullptr;
    Behaviour::CleanupBeforeDestroy();
}

void Light::SetType(int type)
{
    UnshareLightData();
    m_LightData->m_Type = type;
    // Order matters: the raw value is stored, CheckConsistency may correct it, and Precalc then
    // derives from the corrected one. The spot angle, cookie size and cookie setters do the same.
    CheckConsistency();
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_LightData->m_Color = color;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    // Keeps the stored value within 0 to 8: 12 becomes 8 and -1 becomes 0.
    m_LightData->m_Intensity = std::clamp(intensity, 0.0f, 8.0f);
    Precalc();
}

void Light::SetRange(float range)
{
    UnshareLightData();
    // Not above 0 (NaN included) stores 0.
    m_LightData->m_Range = range > 0.0f ? range : 0.0f;
    Precalc();
}

void Light::SetSpotAngle(float degrees)
{
    UnshareLightData();
    m_LightData->m_SpotAngle = degrees;
    CheckConsistency();
    Precalc();
}

void Light::SetCookieSize(float size)
{
    UnshareLightData();
    m_LightData->m_CookieSize = size;
    CheckConsistency();
    Precalc();
}

void Light::SetCullingMask(uint32_t mask)
{
    UnshareLightData();
    // Stored without a Precalc, as are the render mode and the baked flag. Holders of the earlier
    // data keep the old mask.
    m_LightData->m_CullingMask = mask;
}

void Light::SetRenderMode(int mode)
{
    UnshareLightData();
    m_LightData->m_RenderMode = mode;
}

void Light::SetLightmapping(int mode)
{
    UnshareLightData();
    m_LightData->m_Lightmapping = mode;
    CheckConsistency();
}

void Light::SetActuallyLightmapped(bool baked)
{
    UnshareLightData();
    m_LightData->m_ActuallyLightmapped = baked;
}

void Light::SetDrawHalo(bool draw)
{
    UnshareLightData();
    m_LightData->m_DrawHalo = draw;
    // Only the halo depends on this flag here, so the full Precalc isn't needed.
    SetupHalo();
}

void Light::SetShadows(const ShadowSettings& shadows)
{
    UnshareLightData();
    m_LightData->m_Shadows = shadows;
}

Texture* Light::GetCookie() const
{
    return m_LightData->m_Cookie;
}

void Light::SetCookie(Texture* cookie)
{
    UnshareLightData();
    m_LightData->m_Cookie = PPtr<Texture>(cookie);
    CheckConsistency();
    Precalc();
}

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    // Has to come before the data reference below is bound, or loaded values would go into data
    // that others share. Writing leaves the sharing as it is.
    if constexpr (TransferFunction::kIsReading)
        UnshareLightData();
    Behaviour::Transfer(transfer);
    transfer.SetVersion(6);
    SharedLightData& data = *m_LightData;
    transfer.Transfer(data.m_Type, "m_Type", kLightFieldMetaFlag);
    transfer.Transfer(data.m_Color, "m_Color", kLightFieldMetaFlag);
    transfer.Transfer(data.m_Intensity, "m_Intensity");
    transfer.Transfer(data.m_Range, "m_Range", kLightFieldMetaFlag);
    transfer.Transfer(data.m_SpotAngle, "m_SpotAngle", kLightFieldMetaFlag);
    // Data up to version 2 has no cookie size, so it is derived from the spot angle read just
    // above: 30 degrees gives 60.
    if (transfer.IsVersionSmallerOrEqual(2))
        data.m_CookieSize = 2.0f * data.m_SpotAngle;
    else
        transfer.Transfer(data.m_CookieSize, "m_CookieSize");
    transfer.Transfer(data.m_Shadows, "m_Shadows");
    transfer.Transfer(data.m_Cookie, "m_Cookie");
    transfer.Transfer(data.m_DrawHalo, "m_DrawHalo", kLightFieldMetaFlag);
    transfer.Transfer(data.m_ActuallyLightmapped, "m_ActuallyLightmapped", 0x800001);
    // Pads the stream after the two flags so that the next field starts aligned.
    transfer.Align();
    transfer.Transfer(data.m_Flare, "m_Flare");
    transfer.Transfer(data.m_RenderMode, "m_RenderMode");
    // Goes through a BitField so the mask is stored as that type; the assignment after the
    // transfer brings a loaded value back.
    BitField mask(data.m_CullingMask);
    transfer.Transfer(mask, "m_CullingMask");
    data.m_CullingMask = mask.m_Bits;
    transfer.Transfer(data.m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
    // Intensities were halved once; linear projects stored them in linear space.
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        // Doubled first and converted second, since the gamma curve isn't linear and the other
        // order would give a different result. A stored 0.25 becomes 0.5, and active colour space
        // 1 then converts that 0.5.
        data.m_Intensity *= 2.0f;
        if (GetActiveColorSpace() == 1)
            data.m_Intensity = LinearToGammaSpace(data.m_Intensity);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Light)
