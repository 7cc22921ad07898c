/*
 * Checks how a light becomes shader input: its colour and geometry record, its attenuation curve,
 * its keywords, and the colour, texture and matrix set up for a pass. MakeLight fills a
 * SharedLightData by hand and derives its record with ComputeLightShaderData, so a test that
 * changes a field afterwards must derive the record again before reading it. Keywords and textures
 * are read back from the ShaderPassContext, vectors from the lighting builtins. Those builtins and
 * the colour-space source are global, so what one test leaves there is visible to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightShaderSetup.h"
#include "Runtime/Lighting/LightingBuiltins.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// The texture bound to "_LightTexture0", 0 for none.
TextureID BoundLightTexture(const ShaderPassContext& context)
{
    FastPropertyName name;
    name.Init("_LightTexture0");
    // A negative offset means the property was never bound in this context, which is reported as
    // texture 0.
    const int offset = context.properties.FindTextureProperty(name);
    return offset < 0 ? TextureID(0) : context.properties.GetTextureRecordAt(offset).texture;
}

SharedLightData MakeLight(int type, float range = 10, bool hasCookie = false)
{
    SharedLightData light;
    light.Reset();
    light.m_Type = type;
    light.m_Range = range;
    light.m_HasCookie = hasCookie;
    // Comes last because the record is derived from the fields set above; its destination is a
    // member of the same light.
    ComputeLightShaderData(light, light.m_ShaderData);
    return light;
}

// Colour-space source that answers 1, which makes ComputeLightShaderData decode colours as linear
// space requires.
int32_t LinearColorSpace()
{
    return 1;
}
}

// In linear colour space the record's r, g and b are decoded from gamma
// (0.5 x 1 -> 0.21404, 2 x 0.8 = 1.6 -> 1.6^2.2), alpha only scaled. A type
// beyond the four is reported and keeps the record's geometry, while the
// colour and range still follow the light.
TEST(LightShaderSetup, ShaderDataInLinearSpaceAndOfAnUnknownType)
{
    SetActiveColorSpaceSource(&LinearColorSpace);
    SharedLightData light = MakeLight(kLightPoint, 4);
    light.m_Color = ColorRGBAf(1, 0.8f, 0.01f, 0.5f);
    light.m_Intensity = 0.5f;
    ComputeLightShaderData(light, light.m_ShaderData);
    EXPECT_NEAR(light.m_ShaderData.color.r, 0.21404f, 1e-5f);
    // Intensity is multiplied in before decoding. Green is 0.8 x 0.5 = 0.4, on the power part of
    // the sRGB curve; blue is 0.01 x 0.5 = 0.005, on its straight foot, which only divides by
    // 12.92.
    EXPECT_NEAR(light.m_ShaderData.color.g, std::pow((0.4f + 0.055f) / 1.055f, 2.4f), 1e-6f);
    EXPECT_NEAR(light.m_ShaderData.color.b, 0.005f / 12.92f, 1e-7f);
    EXPECT_FLOAT_EQ(light.m_ShaderData.color.a, 0.25f);
    light.m_Intensity = 2;
    ComputeLightShaderData(light, light.m_ShaderData);
    EXPECT_NEAR(light.m_ShaderData.color.g, std::pow(1.6f, 2.2f), 1e-5f);

    // A copy, since the next call writes into the same record. Its geometry belongs to a point
    // light of range 4.
    const LightShaderData before = light.m_ShaderData;
    light.m_Type = 7;
    light.m_Range = 6;
    light.m_Color = ColorRGBAf(1, 1, 1, 1);
    light.m_Intensity = 1;
    LogCapture capture;
    ComputeLightShaderData(light, light.m_ShaderData);
    // The source is global, and later colour checks count on plain products without decoding, so
    // it is put back before this test ends.
    SetActiveColorSpaceSource(nullptr);
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"Unsupported light type"});
    EXPECT_EQ(light.m_ShaderData.positionOrDirection, before.positionOrDirection);
    EXPECT_EQ(light.m_ShaderData.spotDirection, before.spotDirection);
    EXPECT_EQ(light.m_ShaderData.rangeFactor, before.rangeFactor);
    EXPECT_EQ(light.m_ShaderData.spotAngle, before.spotAngle);
    EXPECT_EQ(light.m_ShaderData.range, 6.0f);
    EXPECT_EQ(light.m_ShaderData.color, ColorRGBAf(1, 1, 1, 1));
}

TEST(LightFalloff, AttenuationAndEffect)
{
    // x is the squared distance over the squared range, and the curve is 1 / (1 + 25x): 0.5 gives
    // 1 / 13.5 and 0.3 gives 1 / 8.5. That formula alone would still be about 0.038 at 0.999, so a
    // fade near the end has to bring it down to zero.
    const struct
    {
        float x, expected;
    } attenuation[] = {{0, 1}, {0.5f, 1 / 13.5f}, {1, 0}, {1.5f, 0}, {0.3f, 1 / 8.5f}};
    for (const auto& c : attenuation)
        EXPECT_FLOAT_EQ(LightAttenuation(c.x), c.expected) << c.x;
    // The fade reaches zero continuously at 1.
    EXPECT_LT(LightAttenuation(0.999f), 0.001f);
    // 4 / 10^2 = 0.04, and 1 + 25 x 0.04 = 2.
    EXPECT_FLOAT_EQ(LightAttenuationAtSquaredDistance(4, 10), 1 / 2.0f);

    SharedLightData point = MakeLight(kLightPoint, 1e-9f);
    EXPECT_FALSE(LightHasEffect(point));
    SharedLightData spot = MakeLight(kLightSpot, 1);
    spot.m_SpotAngle = 0.0005f;
    EXPECT_FALSE(LightHasEffect(spot));
    // A directional light reaches everywhere, so a range of 0 does not switch it off.
    EXPECT_TRUE(LightHasEffect(MakeLight(kLightDirectional, 0)));
}

TEST(LightShaderSetup, KeywordsPerTypeAndCookie)
{
    const struct
    {
        int type;
        bool cookie;
        int keyword; // -1: none
    } cases[] = {{kLightSpot, false, 0},       {kLightSpot, true, 0},   {kLightDirectional, false, 1},
                 {kLightDirectional, true, 2}, {kLightPoint, false, 3}, {kLightPoint, true, 4},
                 {kLightArea, false, -1}};
    for (const auto& c : cases)
    {
        ShaderPassContext context;
        // All five type bits start enabled, so the test also proves that bits left by an earlier
        // light are cleared. The vertex-light bit is outside that group and must survive.
        for (int k = 0; k < 5; ++k)
            context.keywords.Enable(k);
        context.keywords.Enable(kLightKeywordVertexLightOn);
        SetLightKeywords(MakeLight(c.type, 10, c.cookie), context);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(context.keywords.IsEnabled(k), k == c.keyword) << c.type << " " << c.cookie << " bit " << k;
        EXPECT_TRUE(context.keywords.IsEnabled(kLightKeywordVertexLightOn));
    }
}

TEST(LightShaderSetup, ColourTextureAndMatrixPerType)
{
    RenderSettings* settings = GetRenderSettingsPtr();
    ASSERT_EQ(settings, nullptr) << "no scene is loaded in these tests";
    // A point light without cookie binds the falloff texture; a directional
    // one binds nothing and keeps the matrix as it was.
    ShaderPassContext context;
    SharedLightData point = MakeLight(kLightPoint, 4);
    point.m_Color = ColorRGBAf(1, 0.5f, 0.25f, 1);
    point.m_Intensity = 2;
    ComputeLightShaderData(point, point.m_ShaderData);
    // Intensity 2 and fade 0.5 cancel out, so the builtin equals the light's own colour.
    SetupLightColorAndTexture(point, context, 0.5f);
    EXPECT_EQ(BuiltinVector(GetLightingBuiltins().lightColor0), Vector4f(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(BoundLightTexture(context), GetBuiltinAttenuationTexture()->GetTextureID());

    ShaderPassContext other;
    SetupLightColorAndTexture(MakeLight(kLightDirectional), other, 1);
    EXPECT_EQ(BoundLightTexture(other), TextureID(0));
    Matrix4x4f matrix;
    // A scale of 3 is easy to recognise: when ComputeLightMatrix returns false it must not have
    // touched its output.
    matrix.SetScale(Vector3f(3, 3, 3));
    const Matrix4x4f before = matrix;
    EXPECT_FALSE(ComputeLightMatrix(MakeLight(kLightDirectional), matrix));
    EXPECT_EQ(matrix.GetPtr()[0], before.GetPtr()[0]);

    // A point at the range along x maps to 1; a spot light's w is 2 tan(half angle) x depth.
    point.m_LocalToWorld.SetTranslate(Vector3f(1, 2, 3));
    // The two matrices are inverses and are set as a pair, because nothing here derives one from
    // the other. (5, 2, 3) is then 4 units from the light along x, exactly its range, and maps to
    // 1.
    point.m_WorldToLocal.SetTranslate(Vector3f(-1, -2, -3));
    ASSERT_TRUE(ComputeLightMatrix(point, matrix));
    EXPECT_EQ(matrix.MultiplyPoint3(Vector3f(5, 2, 3)), Vector3f(1, 0, 0));
    SharedLightData spot = MakeLight(kLightSpot, 10);
    spot.m_SpotAngle = 90;
    // Refreshes the values derived from the angle, which a direct write to m_SpotAngle leaves
    // stale.
    spot.Precalc();
    ASSERT_TRUE(ComputeLightMatrix(spot, matrix));
    // The bottom row times the point (0, 0, 5, 1). Depth 5 of range 10 is 0.5 and tan 45 degrees
    // is 1, so w is 1.
    const float w = matrix.Get(3, 0) * 0 + matrix.Get(3, 1) * 0 + matrix.Get(3, 2) * 5 + matrix.Get(3, 3);
    EXPECT_NEAR(w, 2 * 1.0f * 0.5f, 1e-6f);
}

TEST(LightShaderSetup, VertexLitTakesEightLightsAndTreatsAZeroAngleAsNoSpot)
{
    std::vector<SharedLightData> data;
    data.reserve(9);
    for (int i = 0; i < 9; ++i)
        data.push_back(MakeLight(i == 0 ? kLightSpot : kLightPoint, 2));
    data[0].m_SpotAngle = 0;
    ComputeLightShaderData(data[0], data[0].m_ShaderData);
    // Forces the angle in the record itself to zero, whatever the call above derived.
    data[0].m_ShaderData.spotAngle = 0;
    std::vector<ActiveLight> active(9);
    std::vector<const ActiveLight*> pointers;
    for (int i = 0; i < 9; ++i)
    {
        // Points into data, which must not grow from here on.
        active[i].SetLight(&data[i]);
        active[i].fade = i == 1 ? 0.5f : 1.0f;
        pointers.push_back(&active[i]);
    }
    ShaderPassContext context;
    SetupVertexLitLights(9, pointers.data(), context);
    const LightingBuiltins& b = GetLightingBuiltins();
    // x is the number of lights taken: nine are offered and eight fit.
    EXPECT_EQ(BuiltinVector(b.vertexLightParams), Vector4f(8, 0, 1, 0));
    // A pair of -1 and 1 stands for no cone, which avoids deriving cone factors from an angle of
    // zero. The spot keyword is still switched on below, as it follows the light's type.
    EXPECT_EQ(BuiltinVector(b.lightAtten[0]).x, -1.0f);
    EXPECT_EQ(BuiltinVector(b.lightAtten[0]).y, 1.0f);
    // 25 / range^2 with a range of 2.
    EXPECT_FLOAT_EQ(BuiltinVector(b.lightAtten[1]).z, 25.0f / 4);
    // The fade of 0.5 scales the colour but leaves w at 1.
    EXPECT_FLOAT_EQ(BuiltinVector(b.lightColor[1]).x, 0.5f);
    EXPECT_EQ(BuiltinVector(b.lightColor[1]).w, 1.0f);
    EXPECT_TRUE(context.keywords.IsEnabled(kLightKeywordSpot));

    // No lights clear every slot.
    SetupVertexLitLights(0, nullptr, context);
    // The slots still hold the eight lights from the first call, so these defaults must be written
    // and not merely assumed.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(BuiltinVector(b.lightColor[i]), Vector4f(0, 0, 0, 0));
        EXPECT_EQ(BuiltinVector(b.lightPosition[i]), Vector4f(0, 0, 1, 0));
    }
    EXPECT_EQ(BuiltinVector(b.vertexLightParams).x, 0.0f);
    EXPECT_FALSE(context.keywords.IsEnabled(kLightKeywordSpot));
    // The ActiveLights let go of the shared data before the vector that owns it is destroyed.
    for (ActiveLight& a : active)
        a.SetLight(nullptr);
}
