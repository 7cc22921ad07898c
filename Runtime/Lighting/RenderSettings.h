// The per-scene look: fog, ambient light (three colours, an intensity and a
// baked probe), the skybox material and its sun, the default reflection and
// the halo and flare strengths. The active scene's settings push fog,
// ambient and textures into the device's built-in shader state.
#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class Cubemap;
class Light;
class Texture2D;
namespace Kovex
{
class Material;
}

enum AmbientMode : int
{
    kAmbientSkybox = 0,
    kAmbientTrilight = 1,
    kAmbientFlat = 3,
    kAmbientCustomProbe = 4,
};

enum FogMode : int
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
};

class RenderSettings final : public LevelGameManager
{
public:
    static constexpr int kClassID = kClassRenderSettings;
    explicit RenderSettings(MemLabel label);
    ~RenderSettings() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "RenderSettings"; }
    static const char* GetTypeString() { return "RenderSettings"; }

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Fog, ambient and textures to the device; every light's derived data;
    // the default reflection to its handler.
    void Apply();
    void SetFogEnabled(bool enabled);
    bool GetFog() const { return m_Fog; }
    // The mode in force after the last fog step (0 while fog is off).
    int GetActiveFogMode() const { return m_ActiveFogMode; }
    void SetAmbientToDevice() const;
    ColorRGBAf GetAmbientSkyColorScaled() const;
    float GetFogDensityAt(float distance) const;
    Texture2D* GetDefaultSpotCookie() const;
    Light* GetSunLight() const;
    Kovex::Material* GetSkyboxMaterial() const;
    // The ambient spherical harmonics the shaders use, rebuilt by Apply.
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_RuntimeAmbientProbe; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }

    // Plain field access for the data writer, scripts' settings and tests.
    bool m_Fog = false;
    ColorRGBAf m_FogColor;
    int m_FogMode = kFogExp2;
    float m_FogDensity = 0.01f;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    float m_AmbientIntensity = 1.0f;
    int m_AmbientMode = kAmbientSkybox;
    PPtr<Kovex::Material> m_SkyboxMaterial;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    int m_DefaultReflectionMode = 0;
    int m_DefaultReflectionResolution = 128;
    int m_ReflectionBounces = 1;
    float m_ReflectionIntensity = 1.0f;
    PPtr<Cubemap> m_CustomReflection;
    SphericalHarmonicsL2 m_AmbientProbe;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;

private:
    void RebuildRuntimeAmbientProbe();
    void ApplyFog();

    SphericalHarmonicsL2 m_RuntimeAmbientProbe;
    int m_ActiveFogMode = kFogDisabled;
};

// The active scene's settings (manager slot 24); null when there are none.
RenderSettings* GetRenderSettingsPtr();

// Where Apply hands the default reflection (the sky's generated cubemap, or
// the custom one, with the reflection intensity); the reflection probes
// install it. Null hands it nowhere.
using DefaultReflectionHandler = void (*)(Cubemap* cubemap, float intensity);
void SetDefaultReflectionHandler(DefaultReflectionHandler handler);

// Class set-up: the light manager and Apply on each change of the active
// scene (the built-in textures come with the graphics start-up). Answers
// false when the callback list is full.
bool InitializeRenderSettingsClass();
void CleanupRenderSettingsClass();
