/*
 * Checks how a short list of lights with importances is split for one object into a main light,
 * per-pixel lights, vertex lights and spherical harmonics, and what the base and additive passes
 * then send to the shader. LightSet builds the lights and entries from a string, Find appends the
 * chosen block to a byte buffer, and Pixel and Vertex turn the block's pointers back into indices.
 * The pass test hands such a block to the setup calls and reads keywords and built-in vectors
 * back. Those built-ins and the pass context carry over from one setup call to the next, so the
 * order of calls within that test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/CullLights.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightShaderSetup.h"
#include "Runtime/Lighting/LightingBuiltins.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"

namespace
{
// A small scene of active lights, described by letters: 'p' auto point,
// 'P' important point, 'v' not-important point, 'd' directional, 'c'
// directional with cookie; the importances go with them.
struct LightSet
{
    // The importance list needs at least as many values as there are letters, because it is
    // indexed without a check. Entries are stored in the order given and are not sorted here; the
    // cases pass them from most to least important.
    LightSet(const std::string& kinds, std::vector<float> importance, bool mainLight = false)
    {
        // Reserving the full size keeps emplace_back from relocating lights that were already set
        // up.
        data.reserve(kinds.size());
        for (char k : kinds)
        {
            SharedLightData& light = data.emplace_back();
            light.Reset();
            light.m_Type = (k == 'd' || k == 'c') ? kLightDirectional : kLightPoint;
            light.m_RenderMode = k == 'P' ? kLightRenderModeImportant : (k == 'v' ? kLightRenderModeNotImportant : 0);
            light.Precalc();
            light.m_HasCookie = k == 'c';
        }
        // A second loop, so that the pointers into data are taken once the vector has its final
        // size; growing it afterwards would leave them dangling.
        for (size_t i = 0; i < kinds.size(); ++i)
        {
            // The array may move its elements when it grows, so this pointer is used only until
            // the next emplace_back.
            ActiveLight* a = active.lights.emplace_back();
            a->SetLight(&data[i]);
            a->type = data[i].m_Type;
            a->renderMode = data[i].m_RenderMode;
            a->hasCookie = data[i].m_HasCookie;
            // All layer bits are set, so the mask excludes no layer.
            a->cullingMask = 0xFFFFFFFFu;
            entries.push_back(LightIndexEntry{static_cast<int32_t>(i), importance[i]});
        }
        active.hasMainLight = mainLight;
        node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    }
    // Drops the entries that point into data while data is still alive.
    ~LightSet() { active.lights.clear(); }

    // The returned reference points into the shared buffer. Another Find on the same set adds a
    // block and may move the storage, so finish with one block before asking for the next.
    const ForwardLightsBlock& Find(uint32_t flags, int limit, const SphericalHarmonicsL2* ambient = nullptr)
    {
        ForwardLightInputs inputs;
        inputs.flags = flags;
        inputs.pixelLightLimit = limit;
        inputs.ambientSH = ambient;
        const size_t offset =
            FindForwardLightsForObject(buffer, entries.data(), static_cast<int>(entries.size()), active, node, inputs);
        return GetForwardLightsBlock(buffer, offset);
    }
    // Indices of the block's lights in the active list.
    std::vector<int> Pixel(const ForwardLightsBlock& b) const
    {
        // Subtracting the array's start gives an index because the block points straight at
        // elements of active.lights. That list must therefore stay unchanged between Find and this
        // call.
        std::vector<int> out;
        for (int i = 0; i < b.pixelLightCount; ++i)
            out.push_back(static_cast<int>(b.GetPixelLight(i) - active.lights.data()));
        return out;
    }
    std::vector<int> Vertex(const ForwardLightsBlock& b) const
    {
        std::vector<int> out;
        for (int i = 0; i < b.vertexLightCount; ++i)
            out.push_back(static_cast<int>(b.GetVertexLight(i) - active.lights.data()));
        return out;
    }

    std::vector<SharedLightData> data;
    ActiveLights active;
    std::vector<LightIndexEntry> entries;
    VisibleNode node;
    dynamic_array<uint8_t> buffer;
};
}

// Each row runs on a fresh LightSet, so no buffer content or node flag leaks from one case to the
// next.
TEST(ForwardLights, SelectionAndFadesAtTheBudgetBoundaries)
{
    const struct
    {
        const char* name;
        std::string kinds;
        std::vector<float> importance;
        bool mainLight;
        uint32_t flags;
        int limit;
        int expectedMain; // -1: none
        // Indices in the expected order. A light may stand in both lists: with five auto points
        // and a limit of 4, light 3 is the last pixel light and also the first vertex light.
        std::vector<int> pixel, vertex;
        // A fade of 1 means full strength. With importances 3, 2, 1 around the boundary, the
        // expected 1 / 2.001 equals (2 - 1) / (3 - 1 + 0.001); the small term also keeps the
        // divisor above zero when the importances are equal.
        float pixelFade, vertexFade;
    } cases[] = {
        {"five auto points, limit 4: the fourth fades and is also the first vertex light",
         "ppppp",
         {5, 4, 3, 2, 1},
         false,
         0,
         4,
         -1,
         {0, 1, 2, 3},
         {3, 4},
         1 / 2.001f,
         1},
        {"a gap of 1000 or more gives no fade", "Ppp", {1002, 2, 1}, false, 0, 2, -1, {0, 1}, {2}, 1, 1},
        {"limit 0: important lights stay per pixel", "Pppp", {1003, 3, 2, 1}, false, 0, 0, -1, {0}, {1, 2, 3}, 1, 1},
        {"no additive pass: nothing per pixel",
         "Pp",
         {1002, 2},
         false,
         kForwardLightsNoAddPass,
         4,
         -1,
         {},
         {0, 1},
         1,
         1},
        {"a directional light with a cookie is never the main light", "c", {1}, false, 0, 4, -1, {0}, {}, 1, 1},
        {"the camera's main light leads and is not repeated", "dpp", {2, 1.5f, 1}, true, 0, 4, 0, {1, 2}, {}, 1, 1},
        // The vertex fade reads the importances around entry pixel + vertex - 1.
        {"the first other directional light becomes the main one",
         "pdv",
         {3, 2, 1},
         false,
         0,
         4,
         1,
         {0},
         {2},
         1,
         1 / 2.001f},
        {"lightmapped: no vertex lights", "Ppp", {1003, 2, 1}, false, kForwardLightsLightmapped, 0, -1, {0}, {}, 1, 1},
        {"vertex lit: the first eight, in order",
         "ppppppppp",
         {9, 8, 7, 6, 5, 4, 3, 2, 1},
         false,
         kForwardLightsVertexLit,
         4,
         -1,
         {},
         {0, 1, 2, 3, 4, 5, 6, 7},
         1,
         1},
        {"more than four vertex lights fold into harmonics; the fourth fades",
         "vvvvvv",
         {6, 5, 4, 3, 2, 1},
         false,
         0,
         4,
         -1,
         {},
         {0, 1, 2, 3},
         1,
         1 / 2.001f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightSet set(c.kinds, c.importance, c.mainLight);
        const ForwardLightsBlock& block = set.Find(c.flags, c.limit);
        // A null main light is mapped to -1 first, since subtracting the array's start from a null
        // pointer has no meaning.
        EXPECT_EQ(block.mainLight == nullptr ? -1 : static_cast<int>(block.mainLight - set.active.lights.data()),
                  c.expectedMain);
        EXPECT_EQ(set.Pixel(block), c.pixel);
        EXPECT_EQ(set.Vertex(block), c.vertex);
        EXPECT_FLOAT_EQ(block.pixelFade, c.pixelFade);
        EXPECT_FLOAT_EQ(block.vertexFade, c.vertexFade);
    }
}

TEST(ForwardLights, HarmonicsGetAmbientAndFoldedLights)
{
    SphericalHarmonicsL2 ambient;
    ambient.AddAmbient(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    {
        // A lightmapped object keeps only the ambient.
        LightSet set("pppp", {4, 3, 2, 1});
        // With a limit of 0 none of the four points goes per pixel, and the lightmapped flag also
        // keeps them out of the vertex lights and the harmonics.
        const ForwardLightsBlock& block = set.Find(kForwardLightsLightmapped, 0, &ambient);
        EXPECT_EQ(block.sh, ambient);
        EXPECT_EQ(block.vertexLightCount, 0);
    }
    {
        // A second directional light is folded with weight 1; vertex-lit objects get no harmonics.
        LightSet set("dd", {2, 1});
        const ForwardLightsBlock& block = set.Find(0, 0, &ambient);
        SphericalHarmonicsL2 expected = ambient;
        // Light 0 becomes the main light, which leaves light 1 to fold. The expected value starts
        // from the ambient and folds with the same function, so it can be compared exactly.
        FoldLightIntoSH(set.node, set.data[1], expected, 1.0f);
        EXPECT_EQ(block.sh, expected);
        // Guards against a fold that adds nothing, which would let the comparison above pass
        // trivially.
        EXPECT_NE(block.sh, ambient);
        EXPECT_EQ(set.Find(kForwardLightsVertexLit, 4, &ambient).sh, SphericalHarmonicsL2());
    }
    // Bounds wider than the range: attenuation 1 / (1 + 25 e / r^2) x r^2 / e.
    SharedLightData point;
    point.Reset();
    point.m_Range = 1;
    point.m_LocalToWorld.SetTranslate(Vector3f(0, 3, 0));
    point.Precalc();
    VisibleNode node;
    node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    SphericalHarmonicsL2 folded;
    FoldLightIntoSH(node, point, folded, 0.5f);
    // Here e is the squared length of the box's extent, 4 + 4 + 4 = 12. It exceeds the light's
    // squared distance of 9, which does not enter the result. With r = 1 the attenuation is 1 /
    // 301 / 12, about 0.000277, and the weight of 0.5 halves it.
    const float e = 12, attenuation = 1 / (1 + 25 * e) / e;
    SphericalHarmonicsL2 expected;
    expected.AddDirectional(Vector3f(0, 1, 0),
                            ColorRGBAf(0.5f * attenuation, 0.5f * attenuation, 0.5f * attenuation, 0.5f * attenuation));
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(folded.sh[i], expected.sh[i], 1e-9f) << i;
}

TEST(ForwardLights, RectlessLightsAreDroppedOnlyForNodesThatHaveThem)
{
    LightSet set("ppp", {3, 2, 1});
    set.active.lights[1].rectless = true;
    EXPECT_EQ(set.Pixel(set.Find(0, 4)), (std::vector<int>{0, 1, 2}));
    // The light's own flag had no effect above; the node's flag is what turns the filter on.
    set.node.hasRectlessLights = true;
    EXPECT_EQ(set.Pixel(set.Find(0, 4)), (std::vector<int>{0, 2}));
    // Blocks follow each other in one buffer, each aligned for its pointers.
    EXPECT_EQ(set.buffer.size() % alignof(ForwardLightsBlock), 0u);
}

TEST(ForwardLights, BaseAndAdditivePassState)
{
    // Light 0 is the main light, 1 to 4 are per pixel, and 4 and 5 are vertex lights, so light 4
    // is the boundary light that both passes share.
    LightSet set("dppppp", {10, 5, 4, 3, 2, 1}, true);
    for (size_t i = 1; i < set.data.size(); ++i)
    {
        set.data[i].m_LocalToWorld.SetTranslate(Vector3f(float(i), 0, 0));
        set.data[i].m_Range = 2;
        // Range and transform changed after the constructor's Precalc, so the derived values have
        // to be computed again.
        set.data[i].Precalc();
    }
    const ForwardLightsBlock& block = set.Find(0, 4);
    ASSERT_EQ(block.pixelLightCount, 4);
    ASSERT_EQ(block.vertexLightCount, 2);
    ShaderPassContext context;
    SetupForwardBaseLights(block, context);
    const LightingBuiltins& b = GetLightingBuiltins();
    EXPECT_TRUE(context.keywords.IsEnabled(kLightKeywordVertexLightOn));
    EXPECT_TRUE(context.keywords.IsEnabled(kLightKeywordDirectional));
    // The boundary light carries 1 - the pixel fade; unused slots are zero with attenuation 1.
    EXPECT_FLOAT_EQ(BuiltinVector(b.lightColor[0]).x, 1 - block.pixelFade);
    EXPECT_FLOAT_EQ(BuiltinVector(b.lightColor[1]).x, block.vertexFade);
    EXPECT_EQ(BuiltinVector(b.lightColor[2]), Vector4f(0, 0, 0, 0));
    // The x positions of vertex lights 4 and 5. Their range of 2 gives the attenuation factor 25 /
    // 2^2 = 6.25 checked next.
    EXPECT_EQ(BuiltinVector(b.lightPosX4), Vector4f(4, 5, 0, 0));
    EXPECT_EQ(BuiltinVector(b.lightAtten4), Vector4f(6.25f, 6.25f, 1, 1));
    EXPECT_EQ(BuiltinVector(b.worldSpaceLightPos0), Vector4f(0, 0, -1, 0));
    // The last of the four pixel lights gets the fade here while its vertex slot got 1 minus it,
    // so the two shares add up to the full light.
    EXPECT_EQ(GetForwardAddLightFade(block, 3), block.pixelFade);
    EXPECT_EQ(GetForwardAddLightFade(block, 0), 1.0f);

    SetupForwardAddLight(set.data[2], context, 0.5f);
    // A w of 1 marks a position; the directional light above had a w of 0 and a direction pointing
    // back towards it.
    EXPECT_EQ(BuiltinVector(b.worldSpaceLightPos0), Vector4f(2, 0, 0, 1));
    EXPECT_EQ(BuiltinVector(b.lightColor0), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(context.keywords.IsEnabled(kLightKeywordPoint));
    EXPECT_FALSE(context.keywords.IsEnabled(kLightKeywordDirectional));

    LightSet empty("", {});
    // The built-in colour still holds 0.5 from the additive call, so a block without a main light
    // has to write zero rather than leave the old value.
    SetupForwardBaseLights(empty.Find(0, 4), context);
    EXPECT_FALSE(context.keywords.IsEnabled(kLightKeywordVertexLightOn));
    EXPECT_EQ(BuiltinVector(b.lightColor0), Vector4f(0, 0, 0, 0));
}
