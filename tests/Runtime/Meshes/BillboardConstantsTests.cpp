/*
 * Checks the vectors worked out from a view matrix and a camera position, and the scope that swaps
 * them into a shared keyword set and parameter block. The scope test closes each block before it
 * looks at the state left behind, since the destructor does the restoring.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/Meshes/BillboardConstants.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
TEST(BillboardConstants, IdentityViewFacesAlongZ)
{
    const BillboardVectors v = ComputeBillboardVectors(Matrix4x4f(), Vector3f(1, 2, 3));
    EXPECT_EQ(v.tangent.x, -1);
    EXPECT_EQ(v.tangent.z, 0);
    EXPECT_FLOAT_EQ(v.normal.z, 1);
    EXPECT_FLOAT_EQ(v.cameraParams.w, 1.5707964f);
    EXPECT_EQ(v.cameraParams.x, 1);
    EXPECT_EQ(v.cameraParams.z, 3);
}

TEST(BillboardConstants, LookingStraightUpUsesTheFirstRowUnnormalised)
{
    Matrix4x4f view;
    // Third row (0, 1, 0); first row (2, 0, 0).
    view.Get(0, 0) = 2;
    view.Get(2, 1) = 1;
    // Get takes row then column, so clearing (2, 2) leaves the third row purely vertical.
    view.Get(2, 2) = 0;
    view.Get(1, 1) = 0;
    view.Get(1, 2) = 1;
    const BillboardVectors v = ComputeBillboardVectors(view, Vector3f(0, 0, 0));
    EXPECT_EQ(v.tangent.x, 2);
    EXPECT_EQ(v.tangent.y, 0);
    EXPECT_GE(v.cameraParams.w, 0);
}

TEST(BillboardConstants, AScopeRestoresOnlyWhatItSet)
{
    ShaderKeywordSet keywords;
    BuiltinShaderParamValues params;
    const int keyword = GetBillboardFaceCameraPosKeyword();
    {
        // Set is not called here, so the destructor must leave both edits made inside the block
        // alone.
        BillboardShaderStateScope untouched(keywords, params);
        keywords.Enable(keyword);
        params.vectors[kBuiltinVectorCount - 1] = Vector4f(5, 5, 5, 5);
    }
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(params.vectors[kBuiltinVectorCount - 1].x, 5);
    {
        BillboardShaderStateScope scope(keywords, params);
        // Overwrites the 5 with 9 and turns the keyword off; both must come back.
        scope.Set(false, Matrix4x4f(), Vector3f(9, 9, 9));
        EXPECT_FALSE(keywords.IsEnabled(keyword));
        EXPECT_EQ(params.vectors[kBuiltinVectorCount - 1].x, 9);
    }
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(params.vectors[kBuiltinVectorCount - 1].x, 5);
}
}
