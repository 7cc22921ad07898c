// Built-in parameter names, the initial value block and vertex channels.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/GfxDevice/GpuProgram.h"

TEST(BuiltinParams, NamesAndAliasesFindTheirIndex)
{
    // Each finder numbers its own table, so the same index can stand for different parameters. Two
    // names may share an entry, as both spellings of the shadow matrix give 5, and letter case
    // counts: "_Time" is 70 while "_time" is not found.
    const struct
    {
        bool (*find)(const char*, int*);
        const char* name;
        int index; // -1: not found
    } cases[] = {
        {FindBuiltinMatrix, "kovex_World2Shadow0", 5},
        {FindBuiltinMatrix, "_World2Shadow", 5},
        {FindBuiltinMatrix, "glstate_matrix_projection", 1},
        {FindBuiltinVector, "glstate_light2_position", 10},
        {FindBuiltinVector, "_Time", 70},
        {FindBuiltinVector, "_time", -1},
        {FindBuiltinTexture, "kovex_SpecCube1", 20},
        {FindBuiltinInstanceMatrix, "glstate_matrix_mvp", 0},
        {FindBuiltinInstanceMatrix, "_Object2World", 2},
        {FindBuiltinInstanceMatrix, "_object2world", -1},
    };
    for (const auto& c : cases)
    {
        // -7 is neither a valid index nor the -1 used for a miss, so a finder that returns true
        // without writing the index fails the comparison below.
        int index = -7;
        EXPECT_EQ(c.find(c.name, &index), c.index >= 0) << c.name;
        if (c.index >= 0)
        {
            EXPECT_EQ(index, c.index) << c.name;
        }
    }
    // The reverse lookup gives one name per index. Index 5, reached above by two names, comes back
    // as "_World2Shadow".
    EXPECT_STREQ(GetBuiltinMatrixName(5), "_World2Shadow");
    EXPECT_STREQ(GetBuiltinInstanceMatrixName(5), "glstate_matrix_invtrans_modelview0");
    EXPECT_STREQ(GetBuiltinVectorName(60), "kovex_LODFade");
}

TEST(BuiltinParams, FreshBlockHoldsTheInitialValues)
{
    BuiltinShaderParamValues block;
    EXPECT_EQ(block.vectors[38].x, 0.0f); // _ProjectionParams
    // Vectors 8 to 15 start with x at 1 and y at 0, unlike the matrices below, which start as all
    // zeros rather than identity.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(block.vectors[8 + i].x, 1.0f);
        EXPECT_EQ(block.vectors[8 + i].y, 0.0f);
    }
    for (const Matrix4x4f& m : block.matrices)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], 0.0f);
    EXPECT_EQ(block.textures[23].declaredDimension, 5);
    EXPECT_EQ(block.textures[23].defaultTexture, -1);
}

TEST(BuiltinParams, ChannelNamesAndAssigns)
{
    const struct
    {
        const char* name;
        int channel;
    } names[] = {{"VERTEX", 0}, {"texcoord2", 5}, {"Tangent", 7}, {"TEXCOORD4", -1}, {"", -1}};
    // Names match in upper, lower or mixed case here. An unknown name and the empty string both
    // give -1.
    for (const auto& n : names)
        EXPECT_EQ(GetShaderChannelFromName(n.name), n.channel) << n.name;

    ChannelAssigns assigns;
    EXPECT_EQ(assigns.targetMap, 0u);
    // A target of -1 records source 2 as used without touching the target map.
    assigns.Bind(2, -1);
    EXPECT_EQ(assigns.sourceMap, 1u << 2);
    EXPECT_EQ(assigns.targetMap, 0u);
    // Binding adds to the maps instead of replacing them: the source map goes from 4 to 12, and
    // the target map from 0 to 16.
    assigns.Bind(3, 4);
    EXPECT_EQ(assigns.GetSourceForTarget(4), 3);
    EXPECT_EQ(assigns.targetMap, 1u << 4);
    EXPECT_EQ(assigns.sourceMap, (1u << 2) | (1u << 3));
}
