// A system's albedo drawn through the OpenGL ES device on llvmpipe: a quad
// whose Meta pass places it by its baked lightmap UVs, scaled into the lower
// left quarter of the system, read back into RGBA bytes and dilated by one
// texel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Runtime/GI/Scene/GIAlbedoRendering.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopGLESTest.h"

namespace
{
constexpr int kSize = 8;

// The Meta pass: the vertex at its UV1 inside the system's UV space, the
// colour where albedo is asked for.
const char* const kMetaProgram = "#version 300 es\n"
                                 "uniform highp mat4 glstate_matrix_mvp;\n"
                                 "uniform highp vec4 kovex_LightmapST;\n"
                                 "uniform highp vec4 kovex_MetaFragmentControl;\n"
                                 "#ifdef VERTEX\n"
                                 "in highp vec4 in_POSITION0;\n"
                                 "in highp vec2 in_TEXCOORD1;\n"
                                 "void main() {\n"
                                 "  highp vec2 uv = in_TEXCOORD1 * kovex_LightmapST.xy + kovex_LightmapST.zw;\n"
                                 "  gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);\n"
                                 "}\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "uniform mediump vec4 _Color;\n"
                                 "out mediump vec4 fragColor;\n"
                                 "void main() { fragColor = vec4(_Color.rgb * kovex_MetaFragmentControl.x, 1.0); }\n"
                                 "#endif\n";

class GIAlbedoGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override { ASSERT_TRUE(OpenScene({.releaseRenderTextures = true})); }
};

bool Near(const uint8_t* texel, int r, int g, int b, int a)
{
    return std::abs(texel[0] - r) <= 2 && std::abs(texel[1] - g) <= 2 && std::abs(texel[2] - b) <= 2 && texel[3] == a;
}
} // namespace

TEST_F(GIAlbedoGLESTest, AQuadLaidOutByItsLightmapUVsFillsItsPartOfTheSystem)
{
    const ShaderAssetBuilder programs =
        BuildTestPrograms({{kMetaProgram, {"_Color", "kovex_LightmapST", "kovex_MetaFragmentControl"}, {}}});
    Kovex::Material* material =
        MakeMaterial(*MakeShader(TestShaderText("Test/Meta", "Geometry", "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n",
                                                TestPassText(0, "Meta", "  Cull Off\n")),
                                 &programs));
    material->SetColor(FastPropertyName(FastPropertyName::GetID("_Color")), ColorRGBAf(0.8f, 0.4f, 0.2f, 1));
    Mesh* quad = MakeQuad();
    const std::vector<float> uv1{0, 0, 1, 0, 1, 1, 0, 1};
    quad->SetUv(1, uv1.data(), 2, 4);
    MeshRenderer* renderer = MakeMeshRenderer(*quad, *material, Vector3f(3, 4, 5));
    const GIAlbedoRequest entry{renderer->GetInstanceID(), Vector4f(0.5f, 0.5f, 0, 0), Vector4f()};

    std::vector<uint8_t> image(size_t(kSize) * kSize * 4, 0xee);
    ASSERT_TRUE(RenderGIAlbedo(kSize, kSize, &entry, 1, image.data(), 0, 0, kGIRenderAlbedo | kGIRenderUseBakedUVs,
                               false, nullptr));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* texel = &image[(size_t(y) * kSize + x) * 4];
            if (x < 4 && y < 4)
                EXPECT_TRUE(Near(texel, 204, 102, 51, 255)) << x << "," << y << ": " << int(texel[0]);
            else
                EXPECT_TRUE(Near(texel, 0, 0, 0, 0)) << x << "," << y << ": " << int(texel[3]);
        }

    // One dilation pass grows it by a texel; two halvings leave one texel
    // of the quarter's share.
    ASSERT_TRUE(RenderGIAlbedo(kSize, kSize, &entry, 1, image.data(), 0, 1, kGIRenderAlbedo | kGIRenderUseBakedUVs,
                               true, nullptr));
    EXPECT_TRUE(Near(&image[(size_t(2) * kSize + 4) * 4], 204, 102, 51, 255));
    EXPECT_TRUE(Near(&image[(size_t(4) * kSize + 4) * 4], 204, 102, 51, 255));
    EXPECT_TRUE(Near(&image[(size_t(2) * kSize + 5) * 4], 0, 0, 0, 0));
    ASSERT_TRUE(RenderGIAlbedo(kSize, kSize, &entry, 1, image.data(), 2, 0, kGIRenderAlbedo | kGIRenderUseBakedUVs,
                               true, nullptr));
    EXPECT_TRUE(Near(&image[0], 204, 102, 51, 255));
    EXPECT_TRUE(Near(&image[4], 0, 0, 0, 0));
}
