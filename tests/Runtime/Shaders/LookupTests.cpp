/*
 * Checks where a shader value comes from. A lookup prefers the material's sheet to the global one
 * and can end at a built-in value or a default; it also reports a location code that holds the
 * source and an index. Other tests cover the built-in time vectors and the ordered list of shader
 * errors. The built-in values and the active colour space are shared by the whole process, so the
 * fixture resets them after each test, while the two sheets are new for each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Shaders/Prismel/ShaderErrors.h"
#include "Runtime/Shaders/DefaultTextures.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
class ShaderLookupTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        GetBuiltinShaderParamValues() = BuiltinShaderParamValues();
        SetActiveColorSpace(0);
    }
    ShaderPropertySheet material{MemLabel::Material};
    ShaderPropertySheet global{MemLabel::Shader};
};

TEST_F(ShaderLookupTest, LocationCodesNameTheSource)
{
    material.SetFloat(Name("_Both"), 1, false);
    global.SetFloat(Name("_Both"), 2, false);
    global.SetFloat(Name("_GlobalOnly"), 3, false);
    // Slot 70 is where the lookup finds _Time. Read as a float, a vector yields its x, here 0.5.
    GetBuiltinShaderParamValues().vectors[70] = Vector4f(0.5f, 10, 20, 30);

    struct Case
    {
        const char* name;
        float value;
        uint32_t source;
        int32_t index;
    };
    // For a sheet the index is the byte offset of the value. _GlobalOnly is at 4 because the
    // global sheet's own _Both takes the first 4 bytes. For a built-in it is the slot, and a miss
    // gives -1.
    const Case cases[] = {
        {"_Both", 1, kShaderValueFromMaterial, 0},
        {"_GlobalOnly", 3, kShaderValueFromGlobal, 4},
        {"_Time", 0.5f, kShaderValueFromBuiltin, 70},
        {"_Missing", 0, kShaderValueDefault, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShaderValueLocation location = kShaderValueLocationUnset;
        EXPECT_EQ(LookupFloatProperty(&material, &global, Name(c.name), &location), c.value);
        EXPECT_EQ(ShaderValueLocationSource(location), c.source);
        EXPECT_EQ(ShaderValueLocationIndex(location), c.index);
    }
    ShaderValueLocation location = kShaderValueLocationUnset;
    EXPECT_EQ(LookupVectorProperty(&material, &global, FastPropertyName(), &location)->x, 0);
    // A property without a name gets a source code of its own, distinct from a name that was not
    // found.
    EXPECT_EQ(location, MakeShaderValueLocation(kShaderValueNoName, -1));
    EXPECT_EQ(LookupMatrixProperty(nullptr, nullptr, Name("_NoMatrix"), &location)->m_Data[0], 1.0f);
    // With both sheets null the result has 1 as its first element and the location goes back to
    // unset, replacing the code left by the lookup before.
    EXPECT_EQ(location, kShaderValueLocationUnset);
}

TEST_F(ShaderLookupTest, TexturesFallThroughDefaultsAndDimensions)
{
    // The tables are indexed by texture dimension, and the distinct IDs show below which default
    // was chosen.
    const TextureID defaultIDs[kDefaultTextureDimensionCount] = {0, 901, 902, 903, 904, 902};
    const BuiltinTextureEntry defaultRecords[kDefaultTextureDimensionCount] = {
        {0, 0, 0, -1}, {901, 1, 1, -1}, {902, 2, 2, -1}, {903, 3, 3, -1}, {904, 4, 4, -1}, {0, 5, 5, -1}};
    SetBuiltinDefaultTextures(defaultIDs, defaultRecords);
    GetBuiltinShaderParamValues().textures[0] = BuiltinTextureEntry{55, 2, 5, -1};
    const ShaderTextureDeclaration white = {"white", 2};
    material.AddTextureProperty(Name("_MainTex"), &white);
    ShaderValueLocation location = kShaderValueLocationUnset;
    const BuiltinTextureEntry* entry = LookupTextureProperty(&material, &global, Name("_MainTex"), 5, &location);
    EXPECT_EQ(entry->texture, 55);
    // _MainTex has a declared default, "white", but no texture set, so the lookup ends at built-in
    // texture 0, which is ID 55 here.
    EXPECT_EQ(location, MakeShaderValueLocation(kShaderValueFromBuiltin, 0));

    material.SetTextureID(Name("_Bound2D"), 77, 2);
    global.SetTextureID(Name("_Bound2D"), 88, 3);
    entry = LookupTextureProperty(&material, &global, Name("_Bound2D"), 3, &location);
    // The material's texture has dimension 2 and the request is for 3, so it is passed over and
    // the global one, which fits, is taken.
    EXPECT_EQ(entry->texture, 88);
    EXPECT_EQ(ShaderValueLocationSource(location), kShaderValueFromGlobal);
    entry = LookupTextureProperty(&material, nullptr, Name("_Bound2D"), 3, &location);
    // With no global sheet nothing of dimension 3 is left, so the default for that dimension, 903,
    // is returned and the location stays unset.
    EXPECT_EQ(entry->texture, 903);
    EXPECT_EQ(location, kShaderValueLocationUnset);

    TextureBinding binding;
    ResolveTextureBinding(BuiltinTextureEntry{0, 4, 4, -1}, 1, 2, binding);
    // Texture 0 is replaced by the default for dimension 4, while the sampler unit is passed
    // through.
    EXPECT_EQ(binding.texture, 904);
    EXPECT_EQ(binding.samplerUnit, 2);
}

TEST_F(ShaderLookupTest, ABufferHandleOfZeroIsAbsent)
{
    const int materialOffset = material.AddNewProperty(Name("_Buf"), kShaderPropBuffer, 4, 0);
    const int globalOffset = global.AddNewProperty(Name("_Buf"), kShaderPropBuffer, 4, 0);
    const uint32_t handle = 1234;
    // Writes a handle into the global sheet alone. The material has the property too, but a handle
    // of 0 does not hide the global one.
    memcpy(global.GetValueBuffer() + globalOffset, &handle, 4);
    ShaderValueLocation location = kShaderValueLocationUnset;
    EXPECT_EQ(LookupBufferProperty(&material, &global, Name("_Buf"), &location), 1234u);
    EXPECT_EQ(location, MakeShaderValueLocation(kShaderValueFromGlobal, globalOffset));
    (void)materialOffset;
}

TEST_F(ShaderLookupTest, TimeParametersAndTheirClamps)
{
    BuiltinTimeClocks clocks;
    clocks.deltaTime = 0;
    clocks.smoothDeltaTime = 1;
    SetBuiltinTimeParams(10, clocks);
    // Points into the shared values, so it also shows the results of the second
    // SetBuiltinTimeParams call below.
    const Vector4f* v = GetBuiltinShaderParamValues().vectors;
    EXPECT_FLOAT_EQ(v[70].x, 0.5f);
    EXPECT_FLOAT_EQ(v[70].w, 30);
    EXPECT_FLOAT_EQ(v[73].x, fmodf(10.0f, 3.1415927f));
    // 10 - 3 * 3.1415927 is about 0.5752.
    EXPECT_NEAR(v[73].x, 0.57522178f, 1e-6f);
    EXPECT_FLOAT_EQ(v[71].w, sinf(10));
    // A delta of 0 is raised to 0.005, which keeps its reciprocal finite at 200. The smoothed
    // delta of 1 is lowered to 0.2, with reciprocal 5.
    EXPECT_FLOAT_EQ(v[74].x, 0.005f);
    EXPECT_FLOAT_EQ(v[74].y, 200);
    EXPECT_FLOAT_EQ(v[74].z, 0.2f);
    EXPECT_FLOAT_EQ(v[74].w, 5);
    EXPECT_EQ(v[84].x, 0.5f);

    clocks.timeSinceLevelLoad = 2;
    SetActiveColorSpace(1);
    SetBuiltinTimeParams(-1, clocks);
    // A negative time selects timeSinceLevelLoad, so y is 2 and not -1.
    EXPECT_FLOAT_EQ(v[70].y, 2);
    uint32_t bits;
    memcpy(&bits, &v[97].x, 4);
    // Compares the bits because EXPECT_FLOAT_EQ would let a difference in the last places pass.
    EXPECT_EQ(bits, 0x3D23D706u);
    EXPECT_FLOAT_EQ(v[85].x, 4.594794f);
}

TEST(ShaderErrors, OrderedAndFreeOfDuplicates)
{
    ShaderErrors errors;
    errors.AddShaderError("same warning", 3, true);
    errors.AddShaderError("same warning", 3, true);
    // The same message, line and severity are stored once, and a warning alone does not count as
    // an error.
    EXPECT_EQ(errors.Size(), 1u);
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("Parse error: syntax error", 9, false);
    errors.AddShaderError("kept", 1, false, true);
    EXPECT_TRUE(errors.HasErrors());
    ASSERT_EQ(errors.Size(), 3u);
    EXPECT_EQ(errors.GetEntries().begin()->message, "kept");
    errors.ClearTransient();
    ASSERT_EQ(errors.Size(), 1u);
    EXPECT_EQ(errors.GetEntries().begin()->message, "kept");
}
}
