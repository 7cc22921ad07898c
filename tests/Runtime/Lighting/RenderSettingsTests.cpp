/*
 * Checks RenderSettings from both ends: tests write its fields directly, make one call that
 * recomputes or publishes them, then read back shader builtins, fog keywords, the ambient probe or
 * serialized bytes. The tests use a guard object that installs fresh settings in the global
 * manager slot and removes them at scope end. Builtin vectors and the default pass context's
 * keywords are shared by the whole process and outlive the guard, so tests that turn fog keywords
 * on switch fog off again before returning.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Lighting/LightingBuiltins.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Runtime/Lighting/LightingTestEnvironment.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// A scene's settings installed in their manager slot for the test's length.
struct ActiveRenderSettings
{
    ActiveRenderSettings()
    {
        settings = dynamic_cast<RenderSettings*>(
            Object::Produce(kClassRenderSettings, 0, MemLabel::BaseObject, kCreateObjectDefault));
        // Reset puts the fields at their defaults, so a test needs to set only the values it
        // depends on.
        settings->Reset();
        SetGlobalManager(kRenderSettings, settings);
    }
    ~ActiveRenderSettings()
    {
        // The slot is cleared before the object is destroyed; in the other order the global
        // manager would for a moment point at a dead object.
        SetGlobalManager(kRenderSettings, nullptr);
        DestroySingleObject(settings);
    }
    // Owned by this guard: produced in the constructor, destroyed in the destructor. The manager
    // slot only refers to it.
    RenderSettings* settings;
};

Vector4f Builtin(int index)
{
    return BuiltinVector(index);
}
}

// The expected x is density / sqrt(ln 2) and y is density / ln 2: 0.01 / 0.832555 = 0.012011 and
// 0.01 / 0.693147 = 0.014427. Linear mode adds z = -1 / (end - start) and w = end / (end - start),
// so 0 to 300 gives -1/300 and 1. The last row has start equal to end, where both must come out as
// 0 instead of a division by zero.
TEST(RenderSettings, FogVectorsPerMode)
{
    ActiveRenderSettings active;
    RenderSettings& settings = *active.settings;
    const LightingBuiltins& b = GetLightingBuiltins();
    const struct
    {
        bool fog;
        int mode;
        float start, end, density;
        Vector4f params;
        int keyword; // -1: none
    } cases[] = {
        {false, kFogExp2, 0, 300, 0.01f, Vector4f(0, 0, 0, 0), -1},
        {true, kFogExp2, 0, 300, 0.01f, Vector4f(0.012011224f, 0.01442695f, 0, 0), kShaderKeywordFogExp2},
        {true, kFogExp, 0, 300, 0.01f, Vector4f(0.012011224f, 0.01442695f, 0, 0), kShaderKeywordFogExp},
        {true, kFogLinear, 0, 300, 0.01f, Vector4f(0.012011224f, 0.01442695f, -1 / 300.0f, 1), kShaderKeywordFogLinear},
        {true, kFogLinear, 10, 10, 0, Vector4f(0, 0, 0, 0), kShaderKeywordFogLinear},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode * 10 + c.fog);
        settings.m_FogMode = c.mode;
        settings.m_LinearFogStart = c.start;
        settings.m_LinearFogEnd = c.end;
        settings.m_FogDensity = c.density;
        // Called after the plain field writes, because the builtins read below must already
        // reflect the mode, range and density of this row.
        settings.SetFogEnabled(c.fog);
        const Vector4f params = Builtin(b.fogParams);
        EXPECT_NEAR(params.x, c.params.x, 1e-7f);
        EXPECT_NEAR(params.y, c.params.y, 1e-7f);
        EXPECT_NEAR(params.z, c.params.z, 1e-7f);
        EXPECT_NEAR(params.w, c.params.w, 1e-6f);
        // With fog off the row's own range must not reach the shaders: start and end become 10000
        // and 20000 and the density 0. Each value is read from a different component of its
        // vector: x, w and y.
        EXPECT_EQ(Builtin(b.fogStart).x, c.fog ? c.start : 10000.0f);
        EXPECT_EQ(Builtin(b.fogEnd).w, c.fog ? c.end : 20000.0f);
        EXPECT_EQ(Builtin(b.fogDensity).y, c.fog ? c.density : 0.0f);
        const ShaderKeywordSet& keywords = GetDefaultPassContext().keywords;
        // At most one fog keyword may be on. A row with -1 matches none of the three, so all must
        // be off.
        for (int k : {kShaderKeywordFogLinear, kShaderKeywordFogExp, kShaderKeywordFogExp2})
            EXPECT_EQ(keywords.IsEnabled(k), k == c.keyword) << k;
    }
    settings.SetFogEnabled(false);
}

TEST(RenderSettings, AmbientSphericalHarmonicsPerMode)
{
    ActiveRenderSettings active;
    RenderSettings& settings = *active.settings;
    // Flat grey 0.5: linear 0.21404114 in the constant term only.
    settings.m_AmbientMode = kAmbientFlat;
    settings.m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    settings.Apply();
    SphericalHarmonicsL2 flat;
    flat.AddAmbient(ColorRGBAf(0.21404114f, 0.21404114f, 0.21404114f, 1));
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(settings.GetAmbientProbe().sh[i], flat.sh[i], 1e-6f) << i;

    // Skybox mode without a skybox material acts as flat.
    settings.m_AmbientMode = kAmbientSkybox;
    // The sky colour is still the 0.5 grey set above, so the flat expectation is reused unchanged.
    settings.Apply();
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(settings.GetAmbientProbe().sh[i], flat.sh[i], 1e-6f) << i;

    // Three colours: the equator is the constant, sky and ground add directions.
    settings.m_AmbientMode = kAmbientTrilight;
    settings.m_AmbientEquatorColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    settings.m_AmbientSkyColor = ColorRGBAf(1, 1, 1, 1);
    settings.m_AmbientGroundColor = ColorRGBAf(0, 0, 0, 1);
    settings.Apply();
    SphericalHarmonicsL2 trilight;
    const float e = 0.21404114f;
    trilight.AddAmbient(ColorRGBAf(e, e, e, 1));
    // Each directional term carries the colour's linear difference from the equator: the white sky
    // gives 1 - 0.21404114 = 0.78595886 along +y, the black ground 0 - 0.21404114 along -y. The
    // negative light is intended, as it darkens the constant term from below.
    trilight.AddDirectional(Vector3f(0, 1, 0), ColorRGBAf(1 - e, 1 - e, 1 - e, 0));
    trilight.AddDirectional(Vector3f(0, -1, 0), ColorRGBAf(-e, -e, -e, 0));
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(settings.GetAmbientProbe().sh[i], trilight.sh[i], 1e-6f) << i;

    // A baked probe is used as stored.
    settings.m_AmbientMode = kAmbientCustomProbe;
    settings.m_AmbientProbe.SetZero();
    // A single non-zero coefficient outside the constant term makes any recomputation from the
    // colours show up in the exact comparison.
    settings.m_AmbientProbe.sh[4] = 0.75f;
    settings.Apply();
    EXPECT_EQ(settings.GetAmbientProbe(), settings.m_AmbientProbe);

    settings.m_AmbientIntensity = 2;
    settings.m_AmbientSkyColor = ColorRGBAf(0.25f, 0.5f, 0.1f, 1);
    settings.SetAmbientToDevice();
    // The intensity multiplies all four components, alpha included: (0.25, 0.5, 0.1, 1) times 2 is
    // (0.5, 1, 0.2, 2). The light model ambient below stays unscaled.
    EXPECT_EQ(BuiltinVector(GetLightingBuiltins().ambientSky), Vector4f(0.5f, 1, 0.2f, 2));
    EXPECT_EQ(BuiltinVector(GetLightingBuiltins().lightModelAmbient), Vector4f(0.25f, 0.5f, 0.1f, 1));
    EXPECT_EQ(settings.GetAmbientSkyColorScaled(), ColorRGBAf(0.5f, 1, 0.2f, 2));
}

TEST(RenderSettings, ConsistencyClamps)
{
    ActiveRenderSettings active;
    RenderSettings& settings = *active.settings;
    settings.m_ReflectionBounces = 9;
    settings.m_DefaultReflectionResolution = 1;
    settings.m_FogDensity = 2;
    settings.m_HaloStrength = -1;
    settings.m_LinearFogStart = 10;
    settings.m_LinearFogEnd = 10;
    settings.CheckConsistency();
    EXPECT_EQ(settings.m_ReflectionBounces, 5);
    EXPECT_EQ(settings.m_DefaultReflectionResolution, 2);
    EXPECT_EQ(settings.m_FogDensity, 1.0f);
    EXPECT_EQ(settings.m_HaloStrength, 0.0f);
    // An end equal to the start is moved 0.01 past it, which keeps the linear fog range from being
    // zero.
    EXPECT_FLOAT_EQ(settings.m_LinearFogEnd, 10.01f);
    settings.m_ReflectionBounces = 0;
    settings.CheckConsistency();
    EXPECT_EQ(settings.m_ReflectionBounces, 1);
    // The density is 1 here after clamping, so the 0 comes from fog being off.
    EXPECT_EQ(settings.GetFogDensityAt(100), 0.0f);
    settings.m_Fog = true;
    settings.m_FogDensity = 0.01f;
    // Density times distance is 0.01 * 100 = 1, where exponential and squared exponential fog
    // agree: 1 - 1/e, about 0.632.
    EXPECT_NEAR(settings.GetFogDensityAt(100), 1 - std::exp(-1.0f), 1e-6f);
    settings.m_Fog = false;
}

TEST(RenderSettings, StoredFormAndOlderVersions)
{
    ActiveRenderSettings active;
    RenderSettings& settings = *active.settings;
    settings.m_Fog = true;
    settings.m_FogMode = kFogLinear;
    settings.m_AmbientSkyColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1);
    settings.m_AmbientProbe.sh[26] = 3;
    settings.m_ReflectionIntensity = 0.5f;
    TypeTree tree;
    BuildTypeTree(settings, tree);
    EXPECT_EQ(tree.Root().GetNode().version, 6);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); child; child = child.Next())
        names.push_back(child.Name());
    // Order matters as well as names: this is the stored layout, so adding, renaming or moving a
    // serialized field changes this list.
    const std::vector<std::string> expected = {"m_Fog",
                                               "m_FogColor",
                                               "m_FogMode",
                                               "m_FogDensity",
                                               "m_LinearFogStart",
                                               "m_LinearFogEnd",
                                               "m_AmbientSkyColor",
                                               "m_AmbientEquatorColor",
                                               "m_AmbientGroundColor",
                                               "m_AmbientIntensity",
                                               "m_AmbientMode",
                                               "m_SkyboxMaterial",
                                               "m_HaloStrength",
                                               "m_FlareStrength",
                                               "m_FlareFadeSpeed",
                                               "m_HaloTexture",
                                               "m_SpotCookie",
                                               "m_DefaultReflectionMode",
                                               "m_DefaultReflectionResolution",
                                               "m_ReflectionBounces",
                                               "m_ReflectionIntensity",
                                               "m_CustomReflection",
                                               "m_AmbientProbe",
                                               "m_GeneratedSkyboxReflection",
                                               "m_Sun"};
    EXPECT_EQ(names, expected);
    const dynamic_array<uint8_t> bytes = WriteStream(settings);

    // This second object is never put in the manager slot, and the guard does not know it, so the
    // test destroys it itself at the end.
    RenderSettings* read = dynamic_cast<RenderSettings*>(
        Object::Produce(kClassRenderSettings, 0, MemLabel::BaseObject, kCreateObjectDefault));
    read->Reset();
    ReadStream(*read, bytes);
    EXPECT_TRUE(read->m_Fog);
    EXPECT_EQ(read->m_FogMode, kFogLinear);
    EXPECT_EQ(read->m_AmbientProbe.sh[26], 3.0f);
    // Writing the copy again and comparing bytes covers the fields not checked one by one above.
    EXPECT_EQ(ToVector(WriteStream(*read)), ToVector(bytes));

    // Version 4 with a flat ambient keeps the equator colour as the sky;
    // version 5 and older stored the reflection intensity in linear space.
    tree.GetNode(tree.Root().GetIndex()).version = 4;
    settings.m_AmbientMode = kAmbientFlat;
    settings.m_AmbientEquatorColor = ColorRGBAf(0.3f, 0.3f, 0.3f, 1);
    // Only the version number in the tree was changed, so the current layout is read as version 4
    // data and both upgrades run. The stored sky is 0.2 and the equator 0.3, so reading 0.3 proves
    // the copy. The intensity 0.5 goes from linear to gamma: 1.055 * 0.5^(1/2.4) - 0.055 =
    // 0.73536.
    SafeRead(*read, tree, WriteStream(settings));
    EXPECT_EQ(read->m_AmbientSkyColor, ColorRGBAf(0.3f, 0.3f, 0.3f, 1));
    EXPECT_NEAR(read->m_ReflectionIntensity, 0.7353569f, 1e-6f);
    DestroySingleObject(read);
}

TEST(RenderSettings, TheNewlyActiveScenesSettingsApply)
{
    ActiveRenderSettings active;
    active.settings->m_Fog = true;
    active.settings->m_FogMode = kFogExp;
    // The fields above were written directly, so the keyword checked below has to come from this
    // callback, which receives no settings object, just two numbers.
    GetGlobalCallbacks().activeSceneChanged.Invoke(0, 1);
    EXPECT_EQ(active.settings->GetActiveFogMode(), kFogExp);
    EXPECT_TRUE(GetDefaultPassContext().keywords.IsEnabled(kShaderKeywordFogExp));
    // Clears the fog keyword from the shared pass context so that later tests do not inherit it.
    active.settings->SetFogEnabled(false);
}
