/*
 * Keeps one scene's fog, ambient, halo and reflection values and pushes them into the shader state
 * that all draws share. Apply does the main work: it runs on a change of active scene and when the
 * active settings finish loading with mode 0, and it rebuilds the ambient probe, then sets fog,
 * textures and the default reflection. The fields are public and plain, so writing one changes
 * nothing on screen until Apply or SetFogEnabled runs. The ambient colours reach the device by a
 * separate call, SetAmbientToDevice. The class set-up and clean-up functions own the scene
 * callback and must be paired.
 */
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SkyboxMeshes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightingBuiltins.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
const int kRenderSettingsMetaFlag = 0x800;

// Interned before start-up; the registry fills in the statics in place.
struct InternedSettingsName : FastPropertyName
{
    explicit InternedSettingsName(const char* text) { Init(text); }
};
const InternedSettingsName kLightTextureB0("_LightTextureB0");
const InternedSettingsName kHaloFalloff("_HaloFalloff");

// The intensity multiplies before the conversion, so it acts in gamma space: a channel of 1 at
// intensity 0.5 becomes GammaToLinearSpace(0.5), about 0.21, and not 0.5. Alpha is scaled but
// stays unconverted.
ColorRGBAf LinearRGB(const ColorRGBAf& c, float intensity)
{
    return ColorRGBAf(GammaToLinearSpace(intensity * c.r), GammaToLinearSpace(intensity * c.g),
                      GammaToLinearSpace(intensity * c.b), intensity * c.a);
}

// Channels may come out negative, and the ambient probe relies on that to darken one side.
ColorRGBAf Difference(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}

Vector4f ToVector(const ColorRGBAf& c)
{
    return Vector4f(c.r, c.g, c.b, c.a);
}

// The two arguments are ignored: the settings are looked up afresh, and a scene without any leaves
// the shader state as it was.
void ApplyActiveSceneSettings(int, int)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->Apply();
}

// Remembers a successful registration, so that repeated set-up adds no second callback and
// clean-up removes only what was added.
bool g_ApplyRegistered = false;
DefaultReflectionHandler g_DefaultReflectionHandler = nullptr;
}

RenderSettings::RenderSettings(MemLabel label) : LevelGameManager(label)
{
    // Both probes start black, so GetAmbientProbe gives a defined result before the first Apply.
    m_AmbientProbe.SetZero();
    m_RuntimeAmbientProbe.SetZero();
}

RenderSettings::~RenderSettings() = default;

// Restores defaults in the fields only; nothing reaches the device before an Apply. The skybox
// material, the sun, the stored ambient probe and the generated reflection keep their values.
void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = kFogExp2;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    // Cleared first, so the cookie is null when the lookup below can't run or finds no Texture2D;
    // Apply then tries again.
    m_SpotCookie = PPtr<Texture2D>();
    // A texture needs a graphics device: an engine started without graphics
    // has no cookie to use and makes none.
    if (IsBuiltinResourceManagerInitialized() && IsGfxDevice())
        m_SpotCookie = PPtr<Texture2D>(
            dynamic_cast<Texture2D*>(GetBuiltinResourceManager().GetResource(kClassTexture2D, "Soft.psd")));
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_CustomReflection = PPtr<Cubemap>();
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = std::max(m_DefaultReflectionResolution, 2);
    // Keeps the linear fog span above zero, since ApplyFog divides by it: a start of 300 with an
    // end of 100 becomes 300 and 300.01. At very large starts the 0.01 is lost to float rounding,
    // so ApplyFog tests the span as well.
    m_LinearFogEnd = std::max(m_LinearFogEnd, m_LinearFogStart + 0.01f);
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

// Settings of a scene that is not active must not overwrite the shared shader state; theirs are
// applied by the scene callback once that scene becomes active.
void RenderSettings::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    if (mode == 0 && GetRenderSettingsPtr() == this)
        Apply();
}

// The calls run in stored order, so moving a field or dropping an Align shifts what follows in a
// stream read by position. The upgrade steps at the end add up: version 1 data passes through all
// three, in this order.
template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Fog, "m_Fog", kRenderSettingsMetaFlag);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kRenderSettingsMetaFlag);
    transfer.Transfer(m_FogMode, "m_FogMode", kRenderSettingsMetaFlag);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kRenderSettingsMetaFlag);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kRenderSettingsMetaFlag);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kRenderSettingsMetaFlag);
    TRANSFER(m_AmbientSkyColor);
    TRANSFER(m_AmbientEquatorColor);
    TRANSFER(m_AmbientGroundColor);
    TRANSFER(m_AmbientIntensity);
    TRANSFER(m_AmbientMode);
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kRenderSettingsMetaFlag);
    TRANSFER(m_HaloStrength);
    TRANSFER(m_FlareStrength);
    TRANSFER(m_FlareFadeSpeed);
    TRANSFER(m_HaloTexture);
    TRANSFER(m_SpotCookie);
    TRANSFER(m_DefaultReflectionMode);
    TRANSFER(m_DefaultReflectionResolution);
    TRANSFER(m_ReflectionBounces);
    TRANSFER(m_ReflectionIntensity);
    transfer.Transfer(m_CustomReflection, "m_CustomReflection", kRenderSettingsMetaFlag);
    TRANSFER(m_AmbientProbe);
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", kRenderSettingsMetaFlag);
    TRANSFER(m_Sun);

    // Older scenes: one ambient colour, sky colour kept as the flat one,
    // and intensities stored before they were kept in gamma space.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Seeded with the sky colour just read, which stands if the transfer leaves the variable
        // untouched.
        ColorRGBAf ambient = m_AmbientSkyColor;
        transfer.Transfer(ambient, "m_AmbientLight");
        m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = ambient;
        m_AmbientMode = kAmbientFlat;
    }
    // Flat mode reads the sky field, as RebuildRuntimeAmbientProbe shows, so a flat colour held in
    // the equator field has to move. For version 1 data the two are already equal.
    if (transfer.IsVersionSmallerOrEqual(4) && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        // The ambient intensity is converted only under linear colour space, so the result depends
        // on the space active at load; the reflection intensity is converted in both. A stored 0.5
        // becomes about 0.74, while 0 and 1 stay put.
        if (m_AmbientMode != kAmbientTrilight && GetActiveColorSpace() == 1)
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

void RenderSettings::RebuildRuntimeAmbientProbe()
{
    // The stored probe is copied as it is, without m_AmbientIntensity. Skybox mode with no
    // material has no sky to stand for, so it falls through to the colours below.
    if (m_AmbientMode == kAmbientCustomProbe || (m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr))
    {
        m_RuntimeAmbientProbe = m_AmbientProbe;
        return;
    }
    const ColorRGBAf sky = LinearRGB(m_AmbientSkyColor, m_AmbientIntensity);
    ColorRGBAf equator = LinearRGB(m_AmbientEquatorColor, m_AmbientIntensity);
    ColorRGBAf ground = LinearRGB(m_AmbientGroundColor, m_AmbientIntensity);
    // With three equal colours both differences below are zero, which leaves a uniform probe.
    if (m_AmbientMode == kAmbientSkybox || m_AmbientMode == kAmbientFlat)
        equator = ground = sky;
    SphericalHarmonicsL2& sh = m_RuntimeAmbientProbe;
    sh.SetZero();
    // The equator colour is the even base, and sky and ground are added as what they differ from
    // it. With linear values of 0.5, 0.2 and 0.1 for sky, equator and ground, the light from above
    // is +0.3 and the light from below -0.1.
    sh.AddAmbient(equator);
    sh.AddDirectional(Vector3f(0, 1, 0), Difference(sky, equator));
    sh.AddDirectional(Vector3f(0, -1, 0), Difference(ground, equator));
}

void RenderSettings::ApplyFog()
{
    const LightingBuiltins& b = GetLightingBuiltins();
    const int mode = m_Fog ? m_FogMode : kFogDisabled;
    m_ActiveFogMode = mode;
    // These stand while fog is off. They are still written to the device, so that values from an
    // earlier scene don't linger.
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    Vector4f factors(0, 0, 0, 0);
    if (mode != kFogDisabled)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        factors.x = density * 1.2011224f;
        factors.y = density * 1.442695f;
        // Distance times z plus w falls from 1 at the start to 0 at the end: for 0 and 300, z is
        // -1/300 and w is 1, which gives 0.5 at 150. A span near zero leaves both at zero instead
        // of dividing by it.
        const float span = end - start;
        if (mode == kFogLinear && std::fabs(span) > 1e-4f)
        {
            factors.z = -1.0f / span;
            factors.w = end / span;
        }
    }
    BuiltinVector(b.fogStart) = Vector4f(start, start, start, start);
    BuiltinVector(b.fogEnd) = Vector4f(end, end, end, end);
    BuiltinVector(b.fogDensity) = Vector4f(density, density, density, density);
    ColorRGBAf color = m_FogColor;
    if (GetActiveColorSpace() == 1)
        color =
            ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
    BuiltinVector(b.fogColor) = ToVector(color);
    BuiltinVector(b.fogParams) = factors;

    ShaderKeywordSet& keywords = GetDefaultPassContext().keywords;
    // The keyword set outlives this call, so the old mode is switched off first; otherwise going
    // from linear to exp2 would leave both enabled.
    keywords.Disable(kShaderKeywordFogLinear);
    keywords.Disable(kShaderKeywordFogExp);
    keywords.Disable(kShaderKeywordFogExp2);
    if (mode == kFogLinear)
        keywords.Enable(kShaderKeywordFogLinear);
    else if (mode == kFogExp)
        keywords.Enable(kShaderKeywordFogExp);
    else if (mode == kFogExp2)
        keywords.Enable(kShaderKeywordFogExp2);
}

void RenderSettings::Apply()
{
    ShaderPropertySheet& global = GetDefaultPassContext().properties;
    if (Texture2D* attenuation = GetBuiltinAttenuationTexture())
        global.SetTexture(kLightTextureB0, attenuation);
    // Covers settings whose cookie was empty or could not be found earlier, such as a Reset before
    // the resource manager was up. The result goes into the serialized field, so a later save
    // includes it.
    if (static_cast<Texture2D*>(m_SpotCookie) == nullptr)
    {
        Object* soft = IsBuiltinResourceManagerInitialized() && IsGfxDevice()
                           ? GetBuiltinResourceManager().GetResource(kClassTexture2D, "Soft.psd")
                           : nullptr;
        m_SpotCookie = PPtr<Texture2D>(dynamic_cast<Texture2D*>(soft));
    }
    RebuildRuntimeAmbientProbe();
    ApplyFog();
    // Unlike the cookie, the fallback halo is not stored: m_HaloTexture stays empty and the
    // built-in one is fetched on each Apply.
    Texture2D* halo = m_HaloTexture;
    if (halo == nullptr)
        halo = GetBuiltinHaloTexture();
    if (halo != nullptr)
        global.SetTexture(kHaloFalloff, halo);
    // Mode 0 takes the generated sky cubemap and any other value the custom one. The handler is
    // called even when the chosen reference is empty.
    if (g_DefaultReflectionHandler != nullptr)
        g_DefaultReflectionHandler(m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection,
                                   m_ReflectionIntensity);
}

// Installing a handler does not call it; it first hears of a reflection at the next Apply.
void SetDefaultReflectionHandler(DefaultReflectionHandler handler)
{
    g_DefaultReflectionHandler = handler;
}

// Runs just the fog step. That step writes shared state without asking whether these settings are
// the active ones, so call it on the active scene's.
void RenderSettings::SetFogEnabled(bool enabled)
{
    m_Fog = enabled;
    ApplyFog();
}

// The mode is not consulted: the three colours go out as stored, even in flat mode. A channel of
// 0.25 at intensity 2 is sent as 0.5 in gamma space, or about 0.21 in linear.
void RenderSettings::SetAmbientToDevice() const
{
    const LightingBuiltins& b = GetLightingBuiltins();
    const float i = m_AmbientIntensity;
    const bool linear = GetActiveColorSpace() == 1;
    auto scaled = [&](const ColorRGBAf& c)
    {
        if (linear)
            return Vector4f(GammaToLinearSpace(i * c.r), GammaToLinearSpace(i * c.g), GammaToLinearSpace(i * c.b),
                            i * c.a);
        return Vector4f(i * c.r, i * c.g, i * c.b, i * c.a);
    };
    const Vector4f sky = scaled(m_AmbientSkyColor);
    BuiltinVector(b.ambientSky) = sky;
    BuiltinVector(b.ambientEquator) = scaled(m_AmbientEquatorColor);
    BuiltinVector(b.ambientGround) = scaled(m_AmbientGroundColor);
    // Halved after the conversion, so in linear space this is half the light and not half the
    // gamma value.
    BuiltinVector(b.lightModelAmbient) = Vector4f(sky.x * 0.5f, sky.y * 0.5f, sky.z * 0.5f, sky.w * 0.5f);
}

// No colour space conversion here: the result is in the space of the stored colour, and alpha is
// scaled too.
ColorRGBAf RenderSettings::GetAmbientSkyColorScaled() const
{
    const float i = m_AmbientIntensity;
    const ColorRGBAf& c = m_AmbientSkyColor;
    return ColorRGBAf(i * c.r, i * c.g, i * c.b, i * c.a);
}

// Follows the squared exponential curve whichever mode m_FogMode names. A density of 0.01 at
// distance 100 gives x = 1 and a result of about 0.63.
float RenderSettings::GetFogDensityAt(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    const float x = m_FogDensity * distance;
    return 1.0f - std::exp(-(x * x));
}

Texture2D* RenderSettings::GetDefaultSpotCookie() const
{
    return m_SpotCookie;
}

// A sun set on the scene wins; an empty reference falls back to the search.
Light* RenderSettings::GetSunLight() const
{
    if (Light* sun = m_Sun)
        return sun;
    return FindBrightestDirectionalLight();
}

Kovex::Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

RenderSettings* GetRenderSettingsPtr()
{
    return dynamic_cast<RenderSettings*>(GetGlobalManager(kRenderSettings));
}

// May be called again: after a failed registration the flag is still false, so the next call
// retries.
bool InitializeRenderSettingsClass()
{
    CreateLightManager();
    if (!g_ApplyRegistered)
        g_ApplyRegistered = GetGlobalCallbacks().activeSceneChanged.Register(&ApplyActiveSceneSettings);
    return g_ApplyRegistered;
}

void CleanupRenderSettingsClass()
{
    // The callback goes before the light manager, so no scene change can reach Apply during the
    // rest of the teardown.
    if (g_ApplyRegistered)
        GetGlobalCallbacks().activeSceneChanged.Unregister(&ApplyActiveSceneSettings);
    g_ApplyRegistered = false;
    DestroyLightManager();
    // The skybox's vertex buffers are the device's: they go while it is there.
    ReleaseSkyboxMeshes();
}
