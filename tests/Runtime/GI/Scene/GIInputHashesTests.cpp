// The realtime-GI input hashes: what changes them and what must not, worked
// against chains of SpookyHash steps built here; the GI lights collected by
// mode; the live-object lookups by exact class.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/Scene/GIInputHashes.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
class GIInputHashTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        settings = dynamic_cast<RenderSettings*>(
            Object::Produce(kClassRenderSettings, 0, MemLabel::BaseObject, kCreateObjectDefault));
        settings->Reset();
        previous = GetGlobalManager(kRenderSettings);
        SetGlobalManager(kRenderSettings, settings);
    }
    void TearDown() override
    {
        RenderLoopTest::TearDown();
        SetGlobalManager(kRenderSettings, previous);
        DestroySingleObject(settings);
        SetGfxDevice(nullptr);
    }
    Light* MakeLight(int type, const Vector3f& position)
    {
        Light* light = Get<Light>(MakeGameObject({"Light"}));
        light->SetType(type);
        SetPosition(*light, position);
        return light;
    }
    Transform& TransformOf(Light& light) { return *dynamic_cast<Transform*>(light.GetGameObject().GetTransform()); }

    RecordingGfxDevice device;
    RenderSettings* settings = nullptr;
    GameManager* previous = nullptr;
};

Quaternionf TurnAboutAxis(const Vector3f& axis, float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    return Quaternionf(axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h), std::cos(h));
}

void Step(Hash128& state, const void* bytes, size_t length)
{
    SpookyHash::Hash128(bytes, length, &state.hashData.u64[0], &state.hashData.u64[1]);
}
} // namespace

TEST_F(GIInputHashTest, NoAmbientLightGivesTheZeroHash)
{
    for (int mode : {kAmbientSkybox, kAmbientTrilight, kAmbientFlat})
    {
        settings->m_AmbientMode = mode;
        settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.2f, 0.1f, 1);
        settings->m_AmbientIntensity = 0.0f;
        EXPECT_EQ(ComputeGIEnvironmentHash(), Hash128()) << mode;
        settings->m_AmbientIntensity = 1.0f;
        EXPECT_NE(ComputeGIEnvironmentHash(), Hash128()) << mode;
    }
}

TEST_F(GIInputHashTest, TheGradientHashesAllThreeColours)
{
    settings->m_AmbientMode = kAmbientTrilight;
    const Hash128 base = ComputeGIEnvironmentHash();
    settings->m_AmbientEquatorColor = ColorRGBAf(0.9f, 0.1f, 0.1f, 1);
    const Hash128 equator = ComputeGIEnvironmentHash();
    settings->m_AmbientGroundColor = ColorRGBAf(0.1f, 0.9f, 0.1f, 1);
    const Hash128 ground = ComputeGIEnvironmentHash();
    EXPECT_NE(base, equator);
    EXPECT_NE(equator, ground);
    // The flat mode looks at the sky colour alone.
    settings->m_AmbientMode = kAmbientFlat;
    const Hash128 flat = ComputeGIEnvironmentHash();
    settings->m_AmbientEquatorColor = ColorRGBAf(0.3f, 0.3f, 0.3f, 1);
    EXPECT_EQ(ComputeGIEnvironmentHash(), flat);
}

// A black sky in flat mode: only the intensity and the constant are hashed,
// from the zero state.
TEST_F(GIInputHashTest, AFlatBlackSkyHashesOnlyTheIntensityAndTheConstant)
{
    settings->m_AmbientMode = kAmbientFlat;
    settings->m_AmbientSkyColor = ColorRGBAf(0, 0, 0, 1);
    settings->m_AmbientIntensity = 1.25f;
    Hash128 expected;
    const float intensity = 1.25f;
    const uint32_t constant = 0x0C02C18Au;
    Step(expected, &intensity, 4);
    Step(expected, &constant, 4);
    EXPECT_EQ(ComputeGIEnvironmentHash(), expected);
    settings->m_AmbientGroundColor = ColorRGBAf(1, 1, 1, 1);
    EXPECT_EQ(ComputeGIEnvironmentHash(), expected);
}

TEST_F(GIInputHashTest, AmbientColoursAreScaledAndTakenToLinearSpace)
{
    settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.02f, 1.0f, 0.5f);
    settings->m_AmbientIntensity = 1.0f;
    const ColorRGBAf plain = GetAmbientSkyColor();
    EXPECT_FLOAT_EQ(plain.r, 0.5f);
    const ColorRGBAf linear = GetAmbientSkyColorLinear();
    EXPECT_NEAR(linear.r, std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 1e-6f);
    EXPECT_NEAR(linear.g, 0.02f / 12.92f, 1e-7f);
    EXPECT_FLOAT_EQ(linear.b, 1.0f);
    EXPECT_FLOAT_EQ(linear.a, 0.5f);
    settings->m_AmbientIntensity = 2.0f;
    EXPECT_NEAR(GetAmbientSkyColorLinear().b, std::pow(2.0f, 2.2f), 1e-5f);
}

TEST_F(GIInputHashTest, MaterialHashesFollowTilingsAndValuesButNotTextures)
{
    Shader* shader = MakeShader("Shader \"Test/Sky\" { SubShader { Pass { } } }");
    const FastPropertyName tint(FastPropertyName::GetID("_Tint")), exposure(FastPropertyName::GetID("_Exposure")),
        main(FastPropertyName::GetID("_MainTex"));
    const ColorRGBAf texel[1] = {ColorRGBAf(1, 1, 1, 1)};
    Texture2D* first = MakePointTexture(1, 1, texel);
    Texture2D* second = MakePointTexture(1, 1, texel);
    // The saved properties as a loaded material holds them, filled in a
    // different order for the two.
    Kovex::Material* a = MakeMaterial(*shader);
    KovexPropertySheet& savedA = a->GetSavedProperties();
    savedA.m_Colors[tint] = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    savedA.m_Floats[exposure] = 1.3f;
    savedA.m_TexEnvs[main].m_Texture.SetInstanceID(first->GetInstanceID());
    Kovex::Material* b = MakeMaterial(*shader);
    KovexPropertySheet& savedB = b->GetSavedProperties();
    savedB.m_TexEnvs[main].m_Texture.SetInstanceID(second->GetInstanceID());
    savedB.m_Floats[exposure] = 1.3f;
    savedB.m_Colors[tint] = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    EXPECT_EQ(ComputeMaterialPropertyHash(a), ComputeMaterialPropertyHash(b)) << "the textures themselves do not count";
    savedB.m_TexEnvs[main].m_Scale = Vector2f(2, 1);
    EXPECT_NE(ComputeMaterialPropertyHash(a), ComputeMaterialPropertyHash(b));
    savedA.m_TexEnvs[main].m_Scale = Vector2f(2, 1);
    EXPECT_EQ(ComputeMaterialPropertyHash(a), ComputeMaterialPropertyHash(b));
    savedA.m_Floats[exposure] = 1.31f;
    EXPECT_NE(ComputeMaterialPropertyHash(a), ComputeMaterialPropertyHash(b));
    savedA.m_Floats[exposure] = 1.3f;
    a->SetLightmapFlags(a->GetLightmapFlags() ^ 1);
    EXPECT_NE(ComputeMaterialPropertyHash(a), ComputeMaterialPropertyHash(b));
    a->SetLightmapFlags(b->GetLightmapFlags());
    a->SetShaderKeywords("_SUNDISK_HIGH");
    EXPECT_NE(ComputeMaterialPropertyHash(a), ComputeMaterialPropertyHash(b));
    a->SetShaderKeywords("");
    // A float and a colour of the same name are different entries.
    savedA.m_Colors.erase(tint);
    savedA.m_Floats[tint] = 0.5f;
    EXPECT_NE(ComputeMaterialPropertyHash(a), ComputeMaterialPropertyHash(b));
    EXPECT_EQ(ComputeMaterialPropertyHash(nullptr), Hash128());

    // The skybox hash takes the material and the sun's direction.
    settings->m_SkyboxMaterial.SetInstanceID(b->GetInstanceID());
    settings->m_AmbientMode = kAmbientSkybox;
    const Hash128 sky = ComputeGIEnvironmentHash();
    EXPECT_EQ(sky, ComputeGIEnvironmentHash());
    Light* sun = MakeDirectionalLight(TurnAboutAxis(Vector3f(1, 0, 0), 40));
    settings->m_Sun.SetInstanceID(sun->GetInstanceID());
    const Hash128 lit = ComputeGIEnvironmentHash();
    EXPECT_NE(lit, sky);
    TransformOf(*sun).SetPosition(Vector3f(5, 5, 5));
    EXPECT_EQ(ComputeGIEnvironmentHash(), lit) << "the sun's place does not matter";
    TransformOf(*sun).SetRotation(TurnAboutAxis(Vector3f(1, 0, 0), 60));
    EXPECT_NE(ComputeGIEnvironmentHash(), lit);
}

TEST_F(GIInputHashTest, LightHashesFollowWhatLightsTheScene)
{
    Light* point = MakeLight(kLightPoint, Vector3f(1, 2, 3));
    const Hash128 placed = ComputeLightHash(*point);
    TransformOf(*point).SetPosition(Vector3f(1, 2, 3.0001f));
    EXPECT_EQ(ComputeLightHash(*point), placed) << "the same to the thousandth";
    TransformOf(*point).SetPosition(Vector3f(1, 2, 3.5f));
    EXPECT_NE(ComputeLightHash(*point), placed);
    const Hash128 moved = ComputeLightHash(*point);
    point->SetRange(7.0f);
    EXPECT_NE(ComputeLightHash(*point), moved);

    Light* sun = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
    const Hash128 sunHash = ComputeLightHash(*sun);
    TransformOf(*sun).SetPosition(Vector3f(40, -3, 2));
    EXPECT_EQ(ComputeLightHash(*sun), sunHash) << "a directional light's place does not matter";
    TransformOf(*sun).SetRotation(TurnAboutAxis(Vector3f(0, 1, 0), 30));
    EXPECT_NE(ComputeLightHash(*sun), sunHash);
    const Hash128 turned = ComputeLightHash(*sun);
    sun->SetBounceIntensity(2.0f);
    EXPECT_NE(ComputeLightHash(*sun), turned);
}

TEST_F(GIInputHashTest, GILightsAreCollectedByTheirMode)
{
    Light* baked = MakeLight(kLightPoint, Vector3f(0, 0, 0));
    baked->SetLightmapping(1);
    Light* realtime = MakeLight(kLightPoint, Vector3f(0, 0, 0));
    realtime->SetLightmapping(4);
    Light* area = MakeLight(kLightArea, Vector3f(0, 0, 0));
    area->SetLightmapping(4);
    Light* disabled = MakeLight(kLightPoint, Vector3f(0, 0, 0));
    disabled->SetLightmapping(4);
    disabled->SetEnabled(false);
    Light* inactive = MakeLight(kLightPoint, Vector3f(0, 0, 0));
    inactive->SetLightmapping(4);
    inactive->GetGameObject().SetActive(false);

    dynamic_array<Light*> lights(MemLabel::TempAlloc);
    EXPECT_EQ(CollectGILights(lights, 2, false), 1);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0], area) << "an area light counts as mode 2 whatever it says";
    lights.clear();
    EXPECT_EQ(CollectGILights(lights, 4 | 2, false), 2);
    lights.clear();
    EXPECT_EQ(CollectGILights(lights, 0, true), 3);

    EXPECT_EQ(FindLiveLight(area->GetInstanceID()), area);
    EXPECT_EQ(FindLiveMeshRenderer(area->GetInstanceID()), nullptr);
    EXPECT_EQ(FindLiveTerrain(area->GetInstanceID()), nullptr);
    EXPECT_EQ(FindLiveObject(0), nullptr);
}
