// The component that lights a scene. Its settings live in a SharedLightData
// that culling, shadows and the render thread read by reference; every
// writer here copies that object first while others hold it. The light is
// in the light manager's list exactly while enabled on an active GameObject.
#pragma once

#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Objects/Behaviour.h"

class Light final : public Behaviour
{
public:
    static constexpr int kClassID = kClassLight;
    explicit Light(MemLabel label);
    ~Light() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Light"; }
    static const char* GetTypeString() { return "Light"; }

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void RegisterMessages();
    void OnTransformChanged();

    // The snapshot the light holds now; callers that keep it take a reference.
    const SharedLightData& GetSharedLightData() const { return *m_LightData; }
    // The copy-on-write step: afterwards only this light holds its data.
    void UnshareLightData();
    // Derived data again, after a change; brings the halo and flare along.
    void Precalc();
    // Keep the halo and flare entries in step with the light: present while
    // it draws one and is enabled on an active GameObject, gone otherwise.
    void SetupHalo();
    void SetupFlare();
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    int GetFlareInstanceID() const { return m_LightData->m_Flare.GetInstanceID(); }
    void SetFlareInstanceID(int instanceID);

    int GetType() const { return m_LightData->m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_LightData->m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_LightData->m_Intensity; }
    // Clamped to 0..8.
    void SetIntensity(float intensity);
    float GetRange() const { return m_LightData->m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_LightData->m_SpotAngle; }
    void SetSpotAngle(float degrees);
    float GetCookieSize() const { return m_LightData->m_CookieSize; }
    void SetCookieSize(float size);
    uint32_t GetCullingMask() const { return m_LightData->m_CullingMask; }
    void SetCullingMask(uint32_t mask);
    int GetRenderMode() const { return m_LightData->m_RenderMode; }
    void SetRenderMode(int mode);
    int GetLightmapping() const { return m_LightData->m_Lightmapping; }
    void SetLightmapping(int mode);
    bool GetActuallyLightmapped() const { return m_LightData->m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool baked);
    bool GetDrawHalo() const { return m_LightData->m_DrawHalo; }
    void SetDrawHalo(bool draw);
    const ShadowSettings& GetShadows() const { return m_LightData->m_Shadows; }
    void SetShadows(const ShadowSettings& shadows);
    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    float GetBounceIntensity() const { return m_BounceIntensity; }
    void SetBounceIntensity(float value) { m_BounceIntensity = value; }

    LightListNode& GetListNode() { return m_ListNode; }
    bool IsInLightManager() const { return m_ListNode.IsLinked(); }

private:
    // Whether the light is enabled on an active GameObject with a Transform.
    const Transform* GetActiveTransform() const;
    bool IsEnabledAndActive() const;
    void RemoveHalo();
    void RemoveFlare();

    LightListNode m_ListNode;
    SharedLightData* m_LightData;
    float m_BounceIntensity = 1.0f;
    int m_HaloHandle = 0;
    int m_FlareHandle = -1;
};

// The colour the scripts read, and the one they set.
void EnterLightInternalCalls();
